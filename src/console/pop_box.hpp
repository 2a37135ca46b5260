// Pop-up boxes: a framed rectangle with a title in its top edge and a drop
// shadow, drawn over the screen with a short growing animation.  The cells
// under frame and shadow are saved when a box opens and put back when it
// closes; boxes nest and close newest first (Console::boxes is the stack).
//
// Geometry of a box at column x, row y, height h, width w:
//   frame   rows y - 1 and y + h, columns x - 2 to x + w + 1
//   inside  columns x - 1 to x + w, rows y to y + h - 1 (text from column x)
//   shadow  column x + w + 2, rows y to y + h + 1, and row y + h + 1,
//           columns x - 1 to x + w + 1
//   saved   columns x - 2 to x + w + 2, rows y - 1 to y + h + 1
#pragma once

#include <string_view>

#include "console/console.hpp"

namespace vosk {

// The colours every box of voskset uses.
inline constexpr int kBoxForeground = 10;
inline constexpr int kBoxBackground = 1;
inline constexpr size_t kBoxTitleMax = 30;

// Saves the area, draws the box and leaves the window at the full screen
// (cursor at column 1, row 1).  The title is cut to 30 characters and centred
// in the top edge between two blanks.  Boxes narrower than 20 columns grow
// visibly (a 20 ms pause per step).  When the saved area cannot be allocated
// the program writes "Program out of memory" and stops with code 0.
void OpenBox(Console& con, int x, int y, int height, int width, int foreground, int background,
             std::string_view title, bool noShadow = false);

// Restores the cells under the newest box and forgets it.  Cursor and colours
// are left as they are.  Does nothing when no box is open.
void CloseBox(Console& con);

}  // namespace vosk
