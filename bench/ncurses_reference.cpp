/*
 * Draws a TextScreen with ncurses on a terminal set up to match it. The constructor starts an 80 x
 * 25 screen and makes one colour pair for each foreground and background. Draw writes every cell
 * as a wide character in its pair and then places the cursor. End, or else the destructor, ends
 * ncurses once.
 */
#include "bench/ncurses_reference.hpp"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdlib>
#include <stdexcept>

#include "platform/cp437.hpp"

namespace vosk::bench {
namespace {

constexpr short kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour to ANSI colour

// Colour pair for an attribute: the low nibble is the foreground, bits 4-6 the background, and the
// blink bit is dropped, so 0x1F gives 1 + 15 + 16 = 32.
short PairOf(uint8_t attr) { return static_cast<short>(1 + (attr & 0x0F) + 16 * ((attr >> 4) & 7)); }

}  // namespace

NcursesReference::NcursesReference(std::FILE* out, std::FILE* in, const char* term) {
  std::setlocale(LC_ALL, "C.UTF-8");
  // Set before newterm so that ncurses takes the screen size from them.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  screen_ = newterm(term, out, in);
  if (screen_ == nullptr) throw std::runtime_error("ncurses: newterm failed");
  set_term(screen_);
  raw();
  noecho();
  start_color();
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg)
      init_pair(static_cast<short>(1 + fg + 16 * bg), static_cast<short>(fg < 8 ? kAnsi[fg] : 8 + kAnsi[fg - 8]),
                kAnsi[bg]);
}

NcursesReference::~NcursesReference() {
  End();
  delscreen(screen_);
}

void NcursesReference::End() {
  // The destructor calls End too, so after an explicit End it only frees.
  if (ended_) return;
  ended_ = true;
  endwin();
}

void NcursesReference::Draw(const TextScreen& s) {
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    for (int x = 1; x <= TextScreen::kCols; ++x) {
      const Cell& c = s.At(x, y);
      wchar_t glyph[2] = {static_cast<wchar_t>(kCp437ToUnicode[c.ch]), 0};
      cchar_t cc;
      setcchar(&cc, glyph, (c.attr & 0x80) ? A_BLINK : A_NORMAL, PairOf(c.attr), nullptr);
      mvwadd_wch(stdscr, y - 1, x - 1, &cc);  // the last cell returns ERR, but is drawn
    }
  }
  if (s.Shape() == CursorShape::Hidden) {
    curs_set(0);
  } else {
    curs_set(s.Shape() == CursorShape::Block ? 2 : 1);
    move(s.CursorY() - 1, s.CursorX() - 1);
  }
  refresh();
}

void NcursesReference::WaitKey() { getch(); }

}  // namespace vosk::bench
