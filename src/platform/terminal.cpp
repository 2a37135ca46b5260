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

int FgCode(uint8_t attr, bool brightAsBold) {
  int fg = attr & 0x0F;
  return fg < 8 || brightAsBold ? 30 + kAnsiColor[fg & 7] : 90 + kAnsiColor[fg - 8];
}
bool Bright(uint8_t attr) { return attr & 0x08; }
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

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// "ESC [ n <final>", with n left out when it is 1 (the default).
void AppendCsi(std::string& s, int n, char final) {
  s += "\x1b[";
  if (n != 1) AppendInt(s, n);
  s += final;
}

// Cells that can be sent again as one byte each to step over them.
bool Ascii(uint8_t ch) { return ch >= ' ' && ch < 127; }

}  // namespace

bool TerminalHasBce(std::string_view term) {
  constexpr std::string_view kFamilies[] = {"xterm",   "linux", "rxvt",      "putty", "vte",
                                            "gnome",   "konsole", "alacritty", "foot",  "st-"};
  if (term == "st") return true;
  for (std::string_view f : kFamilies)
    if (term.substr(0, f.size()) == f) return true;
  return false;
}

TerminalDialect DialectOf(std::string_view term) {
  if (term == "ansi-bbs") return TerminalDialect::AnsiSys;
  if (term == "syncterm" || term.rfind("syncterm-", 0) == 0) return TerminalDialect::SyncTerm;
  return TerminalDialect::Xterm;
}

std::string SgrSequence(uint8_t attr, bool brightAsBold) {
  std::string s = "\x1b[0;";
  if (brightAsBold && Bright(attr)) s += "1;";
  AppendInt(s, FgCode(attr, brightAsBold));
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
  scratch_.reserve(64);
}

void TerminalRenderer::SetSize(int cols, int rows) {
  if (cols <= 0 || rows <= 0) {
    cols = kCols;
    rows = kRows;
  }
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

void TerminalRenderer::Forget() {
  entered_ = false;
  tooSmallShown_ = false;
  shapeSent_ = false;
  Invalidate();
}

void TerminalRenderer::AppendNumber(int n) { AppendInt(out_, n); }

void TerminalRenderer::AppendBells() {
  unsigned bells = screen_.Bells();
  unsigned newBells = std::min(bells - bells_, kMaxBellsPerFrame);
  bells_ = bells;
  out_.append(newBells, '\a');
}

void TerminalRenderer::DrawScreenOrNotice(bool placeCursor) {
  out_.clear();
  if (TooSmall()) {
    if (!tooSmallShown_) DrawTooSmall();
  } else {
    if (tooSmallShown_) {
      tooSmallShown_ = false;
      Invalidate();
    }
    DrawFrame();
    if (placeCursor) PlaceCursor();
  }
  AppendBells();
}

void TerminalRenderer::Render() {
  DrawScreenOrNotice(true);
  if (!out_.empty()) sink_(out_);
}

void TerminalRenderer::DrawFrame() {
  if (!valid_) FullFrame();
  for (int y = 1; y <= kRows; ++y) DrawRow(y);
  drawAll_ = false;
}

void TerminalRenderer::FullFrame() {
  if (!AnsiSys()) Append("\x1b[?7l");
  entered_ = true;
  curX_ = curY_ = -1;  // erasing does not move the cursor, wherever it is
  valid_ = true;
  if (!options_.backColorErase) {
    // The erase leaves default colours, which no cell has: draw them all.
    Append("\x1b[2J");
    drawAll_ = true;
    return;
  }
  // Erase under the background most blank cells have, in the colours of the
  // first glyph on that background, so that it needs no SGR of its own.
  int blanks[8] = {};
  for (int y = 1; y <= kRows; ++y)
    for (int x = 1; x <= kCols; ++x)
      if (const Cell& c = screen_.At(x, y); IsBlank(c.ch)) ++blanks[Bg(c.attr)];
  const int bg = static_cast<int>(std::max_element(blanks, blanks + 8) - blanks);
  uint8_t attr = static_cast<uint8_t>(bg << 4 | 7);
  for (int y = 1, found = 0; y <= kRows && !found; ++y)
    for (int x = 1; x <= kCols && !found; ++x)
      if (const Cell& c = screen_.At(x, y); !IsBlank(c.ch) && Bg(c.attr) == bg) {
        attr = c.attr;
        found = 1;
      }
  Append(SgrSequence(attr, BrightAsBold()));
  sgr_ = attr;
  Append("\x1b[2J");
  shown_.fill(Cell{' ', attr});
}

void TerminalRenderer::DrawRow(int y) {
  Cell* shown = &shown_[(y - 1) * kCols];
  const Cell* want = &screen_.At(1, y);
  if (!drawAll_ && std::equal(want, want + kCols, shown)) return;
  auto changed = [&](int x) { return drawAll_ || !SameLook(shown[x - 1], want[x - 1]); };
  for (int x = 1; x <= kCols;) {
    if (!changed(x)) {
      ++x;
      continue;
    }
    const Cell& c = want[x - 1];
    if (AnsiSys() && x == kCols && y == kRows) {
      // Drawing here would scroll a terminal that wraps at once.
      shown[x - 1] = c;
      ++x;
      continue;
    }
    if (options_.backColorErase && IsBlank(c.ch)) {
      // A run of blanks of one background: draw it, or erase it (EL when
      // it reaches the end of the row, else ECH), whichever is shorter
      // counting the way on to the next change.
      const int bg = Bg(c.attr);
      int end = x, last = x;
      while (end < kCols && IsBlank(want[end].ch) && Bg(want[end].attr) == bg)
        if (changed(++end)) last = end;
      const int n = last - x + 1;
      int next = last + 1;
      while (next <= kCols && !changed(next)) ++next;
      int drawCost = n, eraseCost = end == kCols ? 3 : n == 1 ? 3 : 3 + Digits(n);
      if (AnsiSys() && end != kCols) eraseCost = kCols * kRows;  // no ECH
      if (next <= kCols) {
        drawCost += MoveCost(last + 1, y, next, y);
        eraseCost += MoveCost(x, y, next, y);
      }
      if (eraseCost < drawCost) {
        MoveTo(x, y);
        SetAttr(x, y);
        if (end == kCols) {
          Append("\x1b[K");
          last = kCols;
        } else {
          AppendCsi(out_, n, 'X');
        }
        std::copy(want + x - 1, want + last, shown + x - 1);
        x = last + 1;
        continue;
      }
    }
    MoveTo(x, y);
    SetAttr(x, y);
    DrawCell(c);
    shown[x - 1] = c;
    // Past the last column the terminal's cursor stays there (autowrap off)
    // or moves on (a wider terminal): either way we no longer know it.
    curX_ = x < kCols ? x + 1 : -1;
    // ANSI.SYS wraps at once after the last column: the row is not known
    // either.
    if (x == kCols && AnsiSys()) curY_ = -1;
    ++x;
  }
}

void TerminalRenderer::DrawCell(const Cell& c) { Append(GlyphBytes(options_.charset, c.ch)); }

void TerminalRenderer::AppendMove(std::string& s, int fromX, int fromY, int x, int y,
                                  bool redraw) const {
  // Stepping over cells by sending them again: one-byte glyphs on the
  // target row that look right in the current colours.
  auto redrawable = [&](int from, int to) {
    if (!redraw || sgr_ < 0 || drawAll_ || to - from > 4) return false;
    const Cell* row = &shown_[(y - 1) * kCols];
    const auto cur = static_cast<uint8_t>(sgr_);
    for (int i = from; i < to; ++i) {
      const Cell& c = row[i - 1];
      if (!Ascii(c.ch) || (IsBlank(c.ch) ? Bg(c.attr) != Bg(cur) : c.attr != cur)) return false;
    }
    return true;
  };
  auto appendRedraw = [&](std::string& t, int from, int to) {
    for (int i = from; i < to; ++i) t += static_cast<char>(shown_[(y - 1) * kCols + i - 1].ch);
  };
  // Within the target row, from column `from` (0: not known) to x.
  auto horizontal = [&](std::string& t, int from) {
    if (from == x) return;
    std::string best;
    if (AnsiSys()) {
      best = "\x1b[";  // CUP: ANSI.SYS has no CHA
      AppendInt(best, y);
      best += ';';
      AppendInt(best, x);
      best += 'H';
    } else {
      AppendCsi(best, x, 'G');
    }
    auto consider = [&](const std::string& c) {
      if (c.size() < best.size()) best = c;
    };
    if (from > 0 && x > from) {
      std::string c;
      if (redrawable(from, x)) {
        appendRedraw(c, from, x);
        consider(c);
      }
      c.clear();
      AppendCsi(c, x - from, 'C');
      consider(c);
    } else if (from > 0 && x < from) {
      std::string c = from - x <= 3 ? std::string(from - x, '\b') : std::string();
      if (c.empty()) AppendCsi(c, from - x, 'D');
      consider(c);
    }
    t += best;
  };

  std::string best = "\x1b[";  // CUP, from anywhere
  if (y != 1 || x != 1) AppendInt(best, y);
  if (x != 1) {
    best += ';';
    AppendInt(best, x);
  }
  best += 'H';
  if (fromY > 0) {
    std::string vertical;
    const int dy = y - fromY;
    if (dy > 0 && dy <= 3)
      vertical.assign(dy, '\n');  // no scrolling: y is on the screen
    else if (dy > 0)
      AppendCsi(vertical, dy, 'B');
    else if (dy < 0)
      AppendCsi(vertical, -dy, 'A');
    // Down (or up) in the same column, then along the row.
    std::string c = vertical;
    horizontal(c, fromX);
    if (c.size() < best.size()) best = c;
    // Carriage return first, then down, then along from column 1.
    c = "\r" + vertical;
    if (x > 1) {
      if (redrawable(1, x)) {
        appendRedraw(c, 1, x);
      } else {
        AppendCsi(c, x - 1, 'C');
      }
    }
    if (c.size() < best.size()) best = c;
  }
  s += best;
}

int TerminalRenderer::MoveCost(int fromX, int fromY, int x, int y) const {
  if (fromX > kCols) fromX = 0;
  if (fromX == x && fromY == y) return 0;
  scratch_.clear();
  AppendMove(scratch_, fromX, fromY, x, y, true);
  return static_cast<int>(scratch_.size());
}

void TerminalRenderer::MoveTo(int x, int y) {
  if (curY_ == y && curX_ == x) return;
  AppendMove(out_, std::max(curX_, 0), std::max(curY_, 0), x, y, true);
  curX_ = x;
  curY_ = y;
}

void TerminalRenderer::SetAttr(int x, int y) {
  const Cell* row = &screen_.At(1, y);
  const Cell* shown = &shown_[(y - 1) * kCols];
  const Cell& c = row[x - 1];
  uint8_t attr = c.attr;
  bool blank = IsBlank(c.ch);
  if (blank) {
    if (sgr_ >= 0 && Bg(uint8_t(sgr_)) == Bg(attr)) return;
    // The colours of the next glyph to draw on this background ride along.
    for (int k = x; k < kCols; ++k) {
      const Cell& n = row[k];
      if (IsBlank(n.ch)) {
        if (Bg(n.attr) != Bg(attr)) break;
        continue;
      }
      if (Bg(n.attr) == Bg(attr) && (drawAll_ || !SameLook(shown[k], n))) {
        attr = n.attr;
        blank = false;
      }
      break;
    }
  }
  SetSgr(attr, blank);
}

void TerminalRenderer::SetSgr(uint8_t attr, bool blank) {
  const bool bold = BrightAsBold();
  auto cur = static_cast<uint8_t>(sgr_);
  // Bold and blink are turned off only by a reset where bright is bold (SGR
  // 22 and 25 are not everywhere).
  if (sgr_ < 0 || (bold && !blank && ((Bright(cur) && !Bright(attr)) || (Blink(cur) && !Blink(attr))))) {
    Append(SgrSequence(attr, bold));
    sgr_ = attr;
    return;
  }
  if (attr == cur) return;
  size_t start = out_.size();
  auto param = [&](int code) {
    Append(out_.size() == start ? "\x1b[" : ";");
    AppendNumber(code);
  };
  if (!blank && bold && Bright(attr) && !Bright(cur)) param(1);
  if (!blank && (attr & 0x0F) != (cur & 0x0F)) param(FgCode(attr, bold));
  if (Bg(attr) != Bg(cur)) param(BgCode(attr));
  if (!blank && Blink(attr) != Blink(cur)) param(Blink(attr) ? 5 : 25);
  if (out_.size() != start) Append("m");
  if (!blank && out_.size() - start > SgrSequence(attr, bold).size()) {
    out_.resize(start);
    Append(SgrSequence(attr, bold));
  }
  // A blank leaves the foreground and blink as they were.
  sgr_ = blank ? (cur & 0x8F) | (attr & 0x70) : attr;
}

void TerminalRenderer::PlaceCursor() {
  CursorShape want = screen_.Shape();
  if (AnsiSys()) {
    // No hiding, no shapes: a hidden cursor stays where drawing ended.
    if (want != CursorShape::Hidden)
      MoveTo(std::clamp(screen_.CursorX(), 1, kCols), std::clamp(screen_.CursorY(), 1, kRows));
    return;
  }
  if (want == CursorShape::Hidden) {
    if (visible_ != 0) Append("\x1b[?25l");
    visible_ = 0;
    return;
  }
  MoveTo(std::clamp(screen_.CursorX(), 1, kCols), std::clamp(screen_.CursorY(), 1, kRows));
  int shape = static_cast<int>(want);
  if (ShapesCursor() && shape_ != shape) {
    Append(want == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q");
    shapeSent_ = true;
  }
  shape_ = shape;
  if (visible_ != 1) Append("\x1b[?25h");
  visible_ = 1;
}

void TerminalRenderer::DrawTooSmall() {
  // Plain text with wrapping on, so that it reads in any size.
  Append(AnsiSys() ? "\x1b[0m\x1b[2J\x1b[H" : "\x1b[?7h\x1b[0m\x1b[H\x1b[2J\x1b[?25h");
  Append("This screen needs a terminal of at least ");
  AppendNumber(kCols);
  Append(" x ");
  AppendNumber(kRows);
  Append(" characters.\r\nThis terminal is ");
  AppendNumber(cols_);
  Append(" x ");
  AppendNumber(rows_);
  Append(". Please make it larger.\r\nKeys typed until then are ignored.\r\n");
  Append("Ctrl-C ends the program here without saving.\r\n");
  entered_ = true;
  tooSmallShown_ = true;
  Invalidate();
  visible_ = 1;
}

std::string TerminalRenderer::LeaveSequence() const {
  std::string s = AnsiSys() ? "\x1b[0m" : "\x1b[m";
  if (ShapesCursor() && shapeSent_) s += "\x1b[0 q";
  if (!AnsiSys()) {
    if (visible_ != 1) s += "\x1b[?25h";
    s += "\x1b[?7h";
  }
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
  // Line feeds here never scroll: the rows lie on the screen.  A cursor past
  // the last column is not known (autowrap was off, so nothing wrapped).
  const int fromX = curX_ > 0 ? curX_ : 0, fromY = curY_ > 0 ? curY_ : 0;
  const int row = std::clamp(screen_.CursorY(), 1, kRows);
  const int target = screen_.CursorX() == 1 ? row : row + 1;
  if (target <= rows_) {
    if (fromX != 1 || fromY != target) AppendMove(s, fromX, fromY, 1, target, false);
  } else {
    if (fromX != 1 || fromY != row) AppendMove(s, fromX, fromY, 1, row, false);
    s += "\r\n";  // scrolls the terminal up a line
  }
  if (!AnsiSys()) {
    s += "\x1b[J";
    return s;
  }
  // ANSI.SYS erases below only row by row, and then comes back up.
  const int here = std::min(target, rows_);
  s += "\x1b[K";
  for (int y = here + 1; y <= std::min(rows_, kRows); ++y) s += "\n\x1b[K";
  if (std::min(rows_, kRows) > here) {
    s += "\x1b[";
    AppendInt(s, here);
    s += "H";
  }
  return s;
}

void TerminalRenderer::Leave() {
  if (!entered_) return;
  sink_(LeaveSequence());
  Forget();
}

void TerminalRenderer::Finish() {
  DrawScreenOrNotice(false);
  if (entered_) {
    out_ += LeaveSequence();
    Forget();
  }
  if (!out_.empty()) sink_(out_);
}

}  // namespace vosk
