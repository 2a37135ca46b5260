#include "platform/terminal.hpp"

#include <algorithm>
#include <charconv>

#include "platform/charset.hpp"

namespace vosk {
namespace {

constexpr int kCols = TextScreen::kCols;
constexpr int kRows = TextScreen::kRows;
// A screen that rang a hundred times between two frames still beeps only a
// few times.
constexpr unsigned kMaxBellsPerFrame = 8;

// PC colour number (0-7) to ANSI colour number: red and blue swap places,
// and so do cyan and brown/yellow.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int FgCode(uint8_t attr) {
  int fg = attr & 0x0F;
  return fg < 8 ? 30 + kAnsiColor[fg] : 90 + kAnsiColor[fg - 8];
}
int BgCode(uint8_t attr) { return 40 + kAnsiColor[(attr >> 4) & 7]; }
bool Blink(uint8_t attr) { return attr & 0x80; }
int Bg(uint8_t attr) { return (attr >> 4) & 7; }

// A blank shows only its background.
bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0; }

bool SameLook(const Cell& a, const Cell& b) {
  if (IsBlank(a.ch) && IsBlank(b.ch)) return Bg(a.attr) == Bg(b.attr);
  return a == b;
}

void AppendInt(std::string& s, int n) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  s.append(buf, r.ptr);
}

}  // namespace

std::string SgrSequence(uint8_t attr) {
  std::string s = "\x1b[0;";
  AppendInt(s, FgCode(attr));
  s += ';';
  AppendInt(s, BgCode(attr));
  if (Blink(attr)) s += ";5";
  s += 'm';
  return s;
}

TerminalRenderer::TerminalRenderer(const TextScreen& screen, ByteSink sink)
    : TerminalRenderer(screen, std::move(sink), Options{}) {}

TerminalRenderer::TerminalRenderer(const TextScreen& screen, ByteSink sink, Options options)
    : screen_(screen), sink_(std::move(sink)), options_(options), bells_(screen.Bells()) {
  out_.reserve(8192);
}

void TerminalRenderer::SetSize(int cols, int rows) {
  if (cols <= 0 || rows <= 0) {
    cols = kCols;
    rows = kRows;
  }
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  Invalidate();
  tooSmallShown_ = false;
}

void TerminalRenderer::Invalidate() {
  valid_ = false;
  curX_ = curY_ = -1;
  sgr_ = -1;
  visible_ = -1;
  shape_ = -1;
}

void TerminalRenderer::AppendNumber(int n) { AppendInt(out_, n); }

void TerminalRenderer::Render() {
  out_.clear();
  if (TooSmall()) {
    if (!tooSmallShown_) DrawTooSmall();
  } else {
    if (tooSmallShown_) {
      tooSmallShown_ = false;
      Invalidate();
    }
    if (!valid_) {
      FullFrame();
    } else {
      for (int y = 1; y <= kRows; ++y) {
        const Cell* shown = &shown_[(y - 1) * kCols];
        int first = 0, last = -1;
        for (int x = 1; x <= kCols; ++x) {
          if (!SameLook(shown[x - 1], screen_.At(x, y))) {
            if (first == 0) first = x;
            last = x;
          }
        }
        if (first != 0) DrawRow(y, first, last);
      }
    }
    PlaceCursor();
  }
  unsigned bells = screen_.Bells();
  unsigned newBells = std::min(bells - bells_, kMaxBellsPerFrame);
  bells_ = bells;
  out_.append(newBells, '\a');
  if (!out_.empty()) sink_(out_);
}

void TerminalRenderer::FullFrame() {
  // Autowrap off, colours reset, terminal cleared; then every cell.
  Append("\x1b[?7l\x1b[0m\x1b[H\x1b[2J");
  entered_ = true;
  sgr_ = -1;
  curX_ = curY_ = 1;
  for (int y = 1; y <= kRows; ++y) DrawRow(y, 1, kCols);
  valid_ = true;
}

void TerminalRenderer::DrawRow(int y, int from, int to) {
  Cell* shown = &shown_[(y - 1) * kCols];
  for (int x = from; x <= to; ++x) {
    const Cell& c = screen_.At(x, y);
    if (valid_ && SameLook(shown[x - 1], c)) continue;
    MoveTo(x, y);
    SetAttr(c.attr, IsBlank(c.ch));
    DrawCell(c);
    shown[x - 1] = c;
    // Past the last column the terminal's cursor stays there (autowrap off)
    // or moves on (a wider terminal): either way we no longer know it.
    curX_ = x < kCols ? x + 1 : -1;
  }
}

void TerminalRenderer::DrawCell(const Cell& c) { Append(GlyphBytes(options_.charset, c.ch)); }

void TerminalRenderer::MoveTo(int x, int y) {
  if (curY_ == y && curX_ == x) return;
  if (curY_ == y && curX_ > 0 && x > curX_) {
    int gap = x - curX_;
    // A short gap of unchanged one-byte glyphs in the current colours is
    // cheaper to draw again than to step over.
    if (gap <= 3) {
      const Cell* shown = &shown_[(y - 1) * kCols];
      bool redraw = sgr_ >= 0;
      for (int i = curX_; redraw && i < x; ++i) {
        const Cell& c = shown[i - 1];
        redraw = c.ch >= ' ' && c.ch < 127 &&
                 (IsBlank(c.ch) ? Bg(c.attr) == Bg(uint8_t(sgr_)) : c.attr == sgr_);
      }
      if (redraw) {
        for (int i = curX_; i < x; ++i) out_ += static_cast<char>(shown[i - 1].ch);
        curX_ = x;
        return;
      }
    }
    Append("\x1b[");
    if (gap > 1) AppendNumber(gap);
    Append("C");
    curX_ = x;
    return;
  }
  if (x == 1 && curY_ > 0 && (y == curY_ || y == curY_ + 1)) {
    Append(y == curY_ ? "\r" : "\r\n");
  } else {
    Append("\x1b[");
    if (y != 1 || x != 1) AppendNumber(y);
    if (x != 1) {
      Append(";");
      AppendNumber(x);
    }
    Append("H");
  }
  curX_ = x;
  curY_ = y;
}

void TerminalRenderer::SetAttr(uint8_t attr, bool blank) {
  if (sgr_ < 0) {
    Append(SgrSequence(attr));
    sgr_ = attr;
    return;
  }
  auto cur = static_cast<uint8_t>(sgr_);
  if (attr == cur) return;
  size_t start = out_.size();
  auto param = [&](int code) {
    Append(out_.size() == start ? "\x1b[" : ";");
    AppendNumber(code);
  };
  if (!blank && (attr & 0x0F) != (cur & 0x0F)) param(FgCode(attr));
  if (Bg(attr) != Bg(cur)) param(BgCode(attr));
  if (!blank && Blink(attr) != Blink(cur)) param(Blink(attr) ? 5 : 25);
  if (out_.size() != start) Append("m");
  // A blank leaves the foreground and blink as they were.
  sgr_ = blank ? (cur & 0x8F) | (attr & 0x70) : attr;
}

void TerminalRenderer::PlaceCursor() {
  CursorShape want = screen_.Shape();
  if (want == CursorShape::Hidden) {
    if (visible_ != 0) Append("\x1b[?25l");
    visible_ = 0;
    return;
  }
  MoveTo(std::clamp(screen_.CursorX(), 1, kCols), std::clamp(screen_.CursorY(), 1, kRows));
  int shape = static_cast<int>(want);
  if (options_.cursorShape && shape_ != shape)
    Append(want == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q");
  shape_ = shape;
  if (visible_ != 1) Append("\x1b[?25h");
  visible_ = 1;
}

void TerminalRenderer::DrawTooSmall() {
  // Plain text with wrapping on, so that it reads in any size.
  Append("\x1b[?7h\x1b[0m\x1b[H\x1b[2J\x1b[?25h");
  Append("This screen needs a terminal of at least ");
  AppendNumber(kCols);
  Append(" x ");
  AppendNumber(kRows);
  Append(" characters.\r\nThis terminal is ");
  AppendNumber(cols_);
  Append(" x ");
  AppendNumber(rows_);
  Append(". Please make it larger.\r\nKeys typed until then are ignored.\r\n");
  entered_ = true;
  tooSmallShown_ = true;
  Invalidate();
}

std::string TerminalRenderer::LeaveSequence() const {
  std::string s = "\x1b[0m";
  if (options_.cursorShape) s += "\x1b[0 q";
  s += "\x1b[?25h\x1b[?7h";
  if (tooSmallShown_) {
    // The screen was never shown: print its text.
    s += "\x1b[H\x1b[2J";
    int first = 1, last = kRows;
    while (first <= kRows && screen_.RowTrimmed(first).empty()) ++first;
    while (last >= first && screen_.RowTrimmed(last).empty()) --last;
    for (int y = first; y <= last; ++y) {
      for (char ch : screen_.RowTrimmed(y)) s += GlyphBytes(options_.charset, static_cast<uint8_t>(ch));
      s += "\r\n";
    }
    return s;
  }
  int row = std::clamp(screen_.CursorY(), 1, kRows);
  int target = screen_.CursorX() == 1 ? row : row + 1;
  s += "\x1b[";
  if (target <= rows_) {
    AppendInt(s, target);
    s += "H";
  } else {
    AppendInt(s, row);
    s += "H\r\n";  // scrolls the terminal up a line
  }
  s += "\x1b[J";
  return s;
}

void TerminalRenderer::Leave() {
  if (!entered_) return;
  sink_(LeaveSequence());
  entered_ = false;
  tooSmallShown_ = false;
  Invalidate();
}

}  // namespace vosk
