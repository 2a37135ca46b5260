/*
 * Draws and removes nested pop-up boxes on the text screen. OpenBox first copies every cell that
 * frame and shadow can touch into a BoxSave pushed on con.boxes. It then animates and clears the
 * inside, writes the frame straight into screen cells, darkens the shadow and prints the title.
 * CloseBox copies the newest saved area back and pops it, so boxes must be closed in the reverse
 * order of opening.
 */
#include "console/pop_box.hpp"

#include <algorithm>
#include <new>

#include "console/exit_handler.hpp"
#include "console/screen_writer.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr uint8_t kCornerTopLeft = 218, kCornerTopRight = 191;
constexpr uint8_t kCornerBottomLeft = 192, kCornerBottomRight = 217;
constexpr uint8_t kLineAcross = 196, kLineDown = 179;
constexpr int kNarrowBox = 20;
constexpr int kGrowPauseMs = 20;

bool OnScreen(int x, int y) { return x >= 1 && x <= TextScreen::kCols && y >= 1 && y <= TextScreen::kRows; }

// Cells are written straight into the screen: a frame corner in the last
// column of the last row must not scroll anything.
void Put(TextScreen& scr, int x, int y, uint8_t ch) {
  if (OnScreen(x, y)) scr.At(x, y) = Cell{ch, scr.Attr()};
}

void Shade(TextScreen& scr, int x, int y) {
  // Keeps only the low three bits of the cell's attribute and leaves its character, darkening the
  // cell in place.
  if (OnScreen(x, y)) scr.At(x, y).attr &= 0x07;
}

void SaveArea(Console& con, int x, int y, int height, int width) {
  try {
    BoxSave save;
    // The saved rectangle starts at the frame's top-left corner and reaches one column and one row
    // past it for the shadow: for x 10 and width 20 it is columns 8 to 32, that is 25 columns.
    save.left = x - 2;
    save.top = y - 1;
    save.rows = height + 3;
    save.cols = width + 5;
    save.cells.reserve(static_cast<size_t>(save.rows) * static_cast<size_t>(save.cols));
    for (int r = 0; r < save.rows; ++r)
      for (int c = 0; c < save.cols; ++c) {
        const int sx = save.left + c, sy = save.top + r;
        // Off-screen positions are stored as default cells so the grid stays rows by cols;
        // CloseBox skips them again.
        save.cells.push_back(OnScreen(sx, sy) ? con.screen.At(sx, sy) : Cell{});
      }
    con.boxes.push_back(std::move(save));
  } catch (const std::bad_alloc&) {
    PlainWriteLn(con);
    PlainReportLine(con, "Program out of memory");
    throw ProgramStop{0};
  }
}

}  // namespace

void OpenBox(Console& con, int x, int y, int height, int width, int foreground, int background,
             std::string_view title, bool noShadow) {
  TextScreen& scr = con.screen;
  const int w = width, h = height;
  SaveArea(con, x, y, h, w);

  scr.SetTextColor(foreground);
  // A background of 0 is animated on colour 7; the real background is set once the growth is done.
  scr.SetTextBackground(background == 0 ? 7 : background);

  // Grow from a 2 x 2 rectangle in the middle until it covers the inside.
  int left = x + w / 2, top = y + h / 2;
  int right = left + 1, bottom = top + 1;
  // For x 10, width 20, the left edge starts at 20 and the right at 21; each pass widens by one on
  // each side until the rectangle spans 20 columns and 10 rows, and the last size reached is
  // cleared by the step after the loop.
  for (;;) {
    scr.SetWindow(left, top, right, bottom);
    scr.ClrScr();
    if (w < kNarrowBox) con.machine.Delay(kGrowPauseMs);
    if (left > x) --left;
    if (right < x + w) ++right;
    if (top > y) --top;
    if (bottom < y + h) ++bottom;
    if (right - left >= w && bottom - top >= h) break;
  }

  // The inside spans x - 1 to x + w, one column left of where text starts.
  scr.SetWindow(x - 1, y, x + w, y + h);
  scr.SetTextBackground(background);
  scr.ClrScr();
  scr.SetTextColor(foreground);

  // Put and Shade write cells directly and ignore this window, so the frame can still reach the
  // last row.
  scr.SetWindow(1, 1, TextScreen::kCols, TextScreen::kRows - 1);
  Put(scr, x - 2, y - 1, kCornerTopLeft);
  for (int c = x - 1; c <= x + w; ++c) Put(scr, c, y - 1, kLineAcross);
  Put(scr, x + w + 1, y - 1, kCornerTopRight);
  for (int r = y; r < y + h; ++r) {
    Put(scr, x - 2, r, kLineDown);
    Put(scr, x + w + 1, r, kLineDown);
  }
  Put(scr, x - 2, y + h, kCornerBottomLeft);
  for (int c = x - 1; c <= x + w; ++c) Put(scr, c, y + h, kLineAcross);
  Put(scr, x + w + 1, y + h, kCornerBottomRight);

  if (!noShadow) {
    for (int r = y; r <= y + h + 1; ++r) Shade(scr, x + w + 2, r);
    for (int c = x - 1; c <= x + w + 1; ++c) Shade(scr, c, y + h + 1);
  }

  if (!title.empty()) {
    const std::string_view shown = title.substr(0, kBoxTitleMax);
    scr.SetTextColor(foreground);
    // A title wider than the box has no place of its own; it starts at the
    // left corner then.
    const int at = std::max(x - 2, x + (w - static_cast<int>(shown.size())) / 2 - 1);
    scr.GotoXY(at, y - 1);
    scr.Write(' ');
    scr.Write(shown);
    scr.Write(' ');
  }

  scr.FullWindow();
}

void CloseBox(Console& con) {
  if (con.boxes.empty()) return;
  const BoxSave& save = con.boxes.back();
  for (int r = 0; r < save.rows; ++r)
    for (int c = 0; c < save.cols; ++c) {
      const int sx = save.left + c, sy = save.top + r;
      // r * cols + c matches the row-by-row order in which SaveArea pushed the cells.
      if (OnScreen(sx, sy)) con.screen.At(sx, sy) = save.cells[static_cast<size_t>(r * save.cols + c)];
    }
  con.boxes.pop_back();
}

}  // namespace vosk
