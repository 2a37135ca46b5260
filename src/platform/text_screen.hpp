// The 80 x 25 PC text screen that every program screen draws on.
//
// Cells hold a code page 437 character and a PC attribute (foreground bits
// 0-3, background bits 4-6, blink bit 7).  Writing follows the console rules
// of the old machine: CR to the window's first column, LF down a row (scrolling
// the window at its bottom), BS one column left, BEL rings, every other byte is
// a glyph.  Writing in the window's last column moves the cursor straight to
// the first column of the next row; there is no pending wrap.
//
// Positions are 1-based.  GotoXY/WhereX/WhereY are relative to the output
// window, like the console unit the programs were written for; At() and
// CursorX/CursorY are absolute screen positions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vosk {

enum class CursorShape : uint8_t { Hidden, Underline, Block };

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;
  static constexpr int kImageBytes = kCols * kRows * 2;
  using Image = std::array<uint8_t, kImageBytes>;

  TextScreen();

  // Text attribute.
  uint8_t Attr() const { return attr_; }
  void SetAttr(uint8_t a) { attr_ = a; }
  // c >= 16: foreground c mod 16 with blink on; otherwise foreground c, blink off.
  void SetTextColor(int c);
  // Background c mod 8; foreground and blink unchanged.
  void SetTextBackground(int c);

  // Output window, absolute 1-based inclusive corners.
  void SetWindow(int x1, int y1, int x2, int y2);
  void FullWindow() { SetWindow(1, 1, kCols, kRows); }
  int WinLeft() const { return winX1_; }
  int WinTop() const { return winY1_; }
  int WinRight() const { return winX2_; }
  int WinBottom() const { return winY2_; }

  // Window-relative cursor; a position outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return curX_ - winX1_ + 1; }
  int WhereY() const { return curY_ - winY1_ + 1; }
  // Absolute cursor.
  int CursorX() const { return curX_; }
  int CursorY() const { return curY_; }

  void ClrScr();  // clears the window in the current attribute, cursor home
  void ClrEol();  // cursor to the window's right edge, current attribute

  void Write(uint8_t ch);
  void Write(std::string_view text);

  // Absolute cell access (1-based).
  Cell& At(int x, int y) { return cells_[(y - 1) * kCols + (x - 1)]; }
  const Cell& At(int x, int y) const { return cells_[(y - 1) * kCols + (x - 1)]; }

  // The 4000-byte character/attribute image, row by row.
  Image SaveImage() const;
  void LoadImage(const Image& image);

  CursorShape Shape() const { return shape_; }
  void SetShape(CursorShape s) { shape_ = s; }

  // Every BEL written adds one; the terminal rings once per new bell.
  unsigned Bells() const { return bells_; }
  void Bell() { ++bells_; }

  // Called with every byte written through Write() and the attribute it is
  // written in, control bytes included; scrnpack uses it to stream its lines.
  std::function<void(uint8_t ch, uint8_t attr)> echo;

  // Test and debugging views.
  std::string RowText(int y) const;  // the 80 character bytes of row y
  std::string RowTrimmed(int y) const;  // RowText without trailing blanks

 private:
  void LineFeed();
  void ScrollUp();

  std::array<Cell, kCols * kRows> cells_{};
  uint8_t attr_ = 7;
  int winX1_ = 1, winY1_ = 1, winX2_ = kCols, winY2_ = kRows;
  int curX_ = 1, curY_ = 1;
  CursorShape shape_ = CursorShape::Underline;
  unsigned bells_ = 0;
};

}  // namespace vosk
