#include "console/input_field.hpp"

#include <algorithm>
#include <functional>
#include <string>

#include "console/chooser.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"

namespace vosk {
namespace {

constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kEscapeKey = 27;
constexpr uint8_t kBackspaceKey = 8;

constexpr uint8_t kHomeScan = 71;
constexpr uint8_t kPageUpScan = 73;
constexpr uint8_t kLeftScan = 75;
constexpr uint8_t kRightScan = 77;
constexpr uint8_t kEndScan = 79;
constexpr uint8_t kPageDownScan = 81;
constexpr uint8_t kInsertScan = 82;
constexpr uint8_t kDeleteScan = 83;

// One character of a field as a glyph at the cursor.  The text screen acts on
// CR, LF, BS and BEL; inside a field those bytes are text like any other (a
// bell in a stored text must take one column, not ring and leave the cursor
// behind), so they are put into their cell directly.
void WriteGlyph(TextScreen& scr, uint8_t ch) {
  if (ch != 7 && ch != 8 && ch != 10 && ch != 13) {
    scr.Write(ch);
    return;
  }
  const int x = scr.CursorX();
  int y = scr.CursorY();
  const bool scrolls = x == scr.WinRight() && y == scr.WinBottom();
  scr.Write(' ');  // moves the cursor exactly as a glyph would
  if (scrolls) --y;
  if (y >= 1) scr.At(x, y) = Cell{ch, scr.Attr()};
}

// The window-relative column of the window's right edge.
int RightEdge(const TextScreen& scr) { return scr.WinRight() - scr.WinLeft() + 1; }

// A field cell at the cursor.  In the window's last column the cell is set
// and the cursor stays: writing there would move the cursor to the next row
// (scrolling the window at its bottom), and a field that reaches the edge
// must neither spill onto the next row nor lose its cursor.
void PutGlyph(TextScreen& scr, uint8_t ch) {
  if (scr.CursorX() == scr.WinRight()) {
    scr.At(scr.CursorX(), scr.CursorY()) = Cell{ch, scr.Attr()};
    return;
  }
  WriteGlyph(scr, ch);
}

// Text from the cursor as field cells, as much as fits up to the window's
// right edge.  (One call per run of cells: at the edge the cursor stays on
// the last cell written.)
void PutGlyphs(TextScreen& scr, std::string_view text) {
  const size_t room = static_cast<size_t>(std::max(0, RightEdge(scr) - scr.WhereX() + 1));
  for (char c : text.substr(0, std::min(room, text.size()))) PutGlyph(scr, static_cast<uint8_t>(c));
}

// A text followed by n blanks (none when n < 0).
std::string WithBlanks(std::string_view text, int n) {
  std::string cells(text);
  cells.append(static_cast<size_t>(std::max(0, n)), ' ');
  return cells;
}

void ShapeForMode(Console& con) {
  if (con.insertMode)
    CursorNormal(con);
  else
    CursorBlock(con);
}

// The editing loop both fields share.  `numeric` limits the extended keys to
// Delete, Insert, Home, Left and Right; the characters of `refused` are
// dropped as control characters are.  Returns the text as it stands when
// Enter or Escape ends the edit (Escape gives `saved`), not yet trimmed.
// `edited` tells whether the text returned is an edit: some key changed it (a
// typed character, even one that puts back the character it replaces, or a
// Backspace or Delete that took one away) and the edit did not end with
// Escape.  Moving the cursor and toggling Insert are not edits.
//
// A field that reaches the window's right edge (80 wide at column 1) has no
// column for its closing blank: the cursor after its last character is then
// the field's last cell, where the next character replaces the last one, as
// it does after a full field anywhere else.
std::string EditField(Console& con, int x, int y, int maxLen, std::string text, const std::string& saved,
                      bool numeric, std::string_view refused, bool& edited) {
  TextScreen& scr = con.screen;
  const int lastColumn = std::min(x + maxLen, RightEdge(scr));

  // The text, then blanks until one has been written in column x + maxLen
  // (or the window's edge).
  auto drawField = [&] {
    scr.GotoXY(x, y);
    PutGlyphs(scr, WithBlanks(text, maxLen - static_cast<int>(text.size()) + 1));
  };
  // The cursor's column as the editing rules see it.  It can be x + maxLen
  // where the screen has no such column; the screen cursor then stands on
  // the last cell, and every key acts as in a field with room for it.
  int logical = x;
  auto cursorTo = [&](int column) {
    logical = column;
    scr.GotoXY(std::min(column, lastColumn), y);
  };

  drawField();
  cursorTo(x);
  ShapeForMode(con);

  edited = false;
  bool first = true;
  for (;;) {
    const int pos = logical;
    const uint8_t key = con.machine.ReadKey();
    if (key != kEnterKey && key != kEscapeKey && key != kBackspaceKey && key != 0 &&
        (!IsFieldCharacter(key) || refused.find(static_cast<char>(key)) != std::string_view::npos))
      continue;  // not text: dropped as if not typed

    if (first && key != kEnterKey && key != kEscapeKey && key != 0) {
      first = false;
      edited = true;
      // The first typed key replaces the value shown.  Backspace as the
      // first key replaces it with nothing: the field is emptied.
      text.assign(static_cast<size_t>(maxLen), ' ');
      if (key != kBackspaceKey && maxLen > 0) text[0] = static_cast<char>(key);
      drawField();
      cursorTo(key == kBackspaceKey ? x : x + 1);
      continue;
    }
    first = false;

    if (key == kEnterKey) return text;
    if (key == kEscapeKey) {
      edited = false;
      return saved;
    }

    const int at = pos - x;  // text index under the cursor
    if (key == kBackspaceKey) {
      if (pos == x) continue;
      if (at - 1 < static_cast<int>(text.size())) {
        text.erase(static_cast<size_t>(at - 1), 1);
        edited = true;
      }
      drawField();
      cursorTo(pos - 1);
      continue;
    }

    if (key == 0) {
      const uint8_t scan = con.machine.ReadKey();
      switch (scan) {
        case kDeleteScan:
          if (at >= 0 && at < static_cast<int>(text.size())) {
            text.erase(static_cast<size_t>(at), 1);
            edited = true;
          }
          drawField();
          cursorTo(pos);
          break;
        case kInsertScan:
          con.insertMode = !con.insertMode;
          ShapeForMode(con);
          break;
        case kHomeScan:
          cursorTo(x);
          break;
        case kPageUpScan:
          if (!numeric) cursorTo(x);
          break;
        case kEndScan:
        case kPageDownScan:
          if (!numeric) cursorTo(x + static_cast<int>(text.size()));
          break;
        case kLeftScan:
          if (pos > x) cursorTo(pos - 1);
          break;
        case kRightScan:
          if (at < static_cast<int>(text.size())) cursorTo(pos + 1);
          break;
        default:
          break;
      }
      continue;
    }

    // Any other key is text.  Past the end of a full field it goes into the
    // last position.
    int p = pos;
    if (p >= x + maxLen) {
      p = x + maxLen - 1;
      if (p < x) continue;  // a field of no characters takes none
      cursorTo(p);
    }
    const size_t idx = static_cast<size_t>(p - x);
    edited = true;
    if (con.insertMode) {
      text.insert(std::min(idx, text.size()), 1, static_cast<char>(key));
      if (static_cast<int>(text.size()) > maxLen) text.resize(static_cast<size_t>(maxLen));
      drawField();
      cursorTo(p + 1);
    } else {
      if (idx >= text.size())
        text.push_back(static_cast<char>(key));
      else
        text[idx] = static_cast<char>(key);
      PutGlyph(scr, key);
      cursorTo(p + 1);
    }
  }
}

int ClampLength(int maxLen) { return std::clamp(maxLen, 0, static_cast<int>(kMaxText)); }

// Positions the cursor and sets the field's colours; returns the origin.
std::pair<int, int> StartField(Console& con, int column, int row, int background, int foreground) {
  TextScreen& scr = con.screen;
  if (column > 0 && row > 0) scr.GotoXY(column, row);
  if (background > 0) {
    scr.SetTextBackground(background);
    scr.SetTextColor(foreground);
  }
  return {scr.WhereX(), scr.WhereY()};
}

// Digits only, read as a decimal number; beyond the 32-bit range reads as 0.
bool DigitsValue(const std::string& text, int32_t& result) {
  int64_t v = 0;
  bool overflow = false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    if (!overflow) {
      v = v * 10 + (c - '0');
      if (v > INT32_MAX) overflow = true;
    }
  }
  result = overflow ? 0 : static_cast<int32_t>(v);
  return true;
}

}  // namespace

bool IsFieldCharacter(uint8_t key) { return key >= 0x20 && key != 0x7F; }

std::string InputLine(Console& con, int column, int row, int maxLen, int background, int foreground,
                      std::string_view initial, bool& kept, std::string_view refused) {
  TextScreen& scr = con.screen;
  maxLen = ClampLength(maxLen);
  const std::string saved = Cut255(std::string(initial));
  std::string text = saved.substr(0, static_cast<size_t>(maxLen));

  const auto [x, y] = StartField(con, column, row, background, foreground);
  bool edited = false;
  text = EditField(con, x, y, maxLen, std::move(text), saved, false, refused, edited);
  kept = !edited;

  TrimRight(text);
  CursorHide(con);
  scr.GotoXY(x, y);
  scr.SetTextBackground(0);
  ColorWrite(con, text);  // now its colour codes take effect
  // The rest of the field is cleared, on its own row only: a text that
  // filled the row to the window's edge has already left it.
  if (scr.WhereY() == y) PutGlyphs(scr, WithBlanks("", maxLen - static_cast<int>(StripCodes(text).size()) + 1));
  // A text no key changed goes back whole: the field showed only what fits,
  // and leaving it with Enter must not lose the rest.
  if (kept) return TrimmedRight(saved);
  return text;
}

std::string InputLine(Console& con, int column, int row, int maxLen, int background, int foreground,
                      std::string_view initial, bool& kept) {
  return InputLine(con, column, row, maxLen, background, foreground, initial, kept, {});
}

std::string InputLine(Console& con, int column, int row, int maxLen, int background,
                      int foreground, std::string_view initial) {
  bool kept = false;
  return InputLine(con, column, row, maxLen, background, foreground, initial, kept, {});
}

int32_t InputNumber(Console& con, int column, int row, int maxLen, int background, int foreground,
                    int32_t value, const std::function<int32_t(int32_t)>& fit) {
  TextScreen& scr = con.screen;
  maxLen = ClampLength(maxLen);
  const int savedBackground = (scr.Attr() >> 4) & 7;
  const std::string saved = LongToStr(value);
  std::string text = saved.substr(0, static_cast<size_t>(maxLen));

  const auto [x, y] = StartField(con, column, row, background, foreground);
  bool edited = false;
  text = EditField(con, x, y, maxLen, std::move(text), saved, true, {}, edited);

  // A field left with no edit keeps the whole value, even one wider than
  // the field showed; an edit is read from what the field holds.
  int32_t result = value;
  if (edited) {
    TrimRight(text);
    if (text.empty()) text.push_back('0');
    if (int32_t typed; DigitsValue(text, typed)) result = fit ? fit(typed) : typed;
  }

  // The field shows the value the caller gets, not what was typed.
  CursorHide(con);
  scr.GotoXY(x, y);
  scr.SetTextBackground(savedBackground);
  const std::string shown = LongToStr(result);
  PutGlyphs(scr, WithBlanks(shown, maxLen - static_cast<int>(shown.size()) + 1));
  return result;
}

int32_t InputNumber(Console& con, int column, int row, int maxLen, int background, int foreground,
                    int32_t value) {
  return InputNumber(con, column, row, maxLen, background, foreground, value, nullptr);
}

}  // namespace vosk
