/*
 * Keeps the 80 x 25 cell grid with one current attribute, an output window and a cursor inside it.
 * Write() acts on CR, LF, BS and BEL, stores every other byte in the current attribute and moves
 * the cursor on, scrolling the window at its bottom. The image calls turn the grid into
 * interleaved character and attribute bytes and back.
 */
#include "platform/text_screen.hpp"

#include <algorithm>

namespace vosk {

TextScreen::TextScreen() { cells_.fill(Cell{}); }

void TextScreen::SetTextColor(int c) {
  if (c >= 16)
    attr_ = static_cast<uint8_t>((attr_ & 0x70) | (c % 16) | 0x80);
  else
    attr_ = static_cast<uint8_t>((attr_ & 0x70) | (c & 0x0F));
}

void TextScreen::SetTextBackground(int c) {
  // Mask 0x8F keeps foreground and blink; c = 9 gives background 1.
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((c % 8) << 4));
}

void TextScreen::SetWindow(int x1, int y1, int x2, int y2) {
  // An invalid window is ignored whole: the old window and cursor stay.
  if (x1 < 1 || y1 < 1 || x2 > kCols || y2 > kRows || x1 > x2 || y1 > y2) return;
  winX1_ = x1;
  winY1_ = y1;
  winX2_ = x2;
  winY2_ = y2;
  curX_ = x1;
  curY_ = y1;
}

void TextScreen::GotoXY(int x, int y) {
  int ax = winX1_ + x - 1;
  int ay = winY1_ + y - 1;
  // In window columns 10 to 20, GotoXY(12, 1) gives ax = 21, past the edge, so the cursor stays
  // put.
  if (x < 1 || y < 1 || ax > winX2_ || ay > winY2_) return;
  curX_ = ax;
  curY_ = ay;
}

void TextScreen::ClrScr() {
  for (int y = winY1_; y <= winY2_; ++y)
    for (int x = winX1_; x <= winX2_; ++x) At(x, y) = Cell{' ', attr_};
  curX_ = winX1_;
  curY_ = winY1_;
}

void TextScreen::ClrEol() {
  for (int x = curX_; x <= winX2_; ++x) At(x, curY_) = Cell{' ', attr_};
}

void TextScreen::ScrollUp() {
  for (int y = winY1_; y < winY2_; ++y)
    for (int x = winX1_; x <= winX2_; ++x) At(x, y) = At(x, y + 1);
  for (int x = winX1_; x <= winX2_; ++x) At(x, winY2_) = Cell{' ', attr_};
}

void TextScreen::LineFeed() {
  if (curY_ < winY2_)
    ++curY_;
  else
    ScrollUp();
}

void TextScreen::Write(uint8_t ch) {
  // The echo sees each byte, control bytes included, before it acts.
  if (echo) echo(ch, attr_);
  switch (ch) {
    case 13:
      curX_ = winX1_;
      return;
    case 10:
      LineFeed();
      return;
    case 8:
      if (curX_ > winX1_) --curX_;
      return;
    case 7:
      Bell();
      return;
    default:
      break;
  }
  At(curX_, curY_) = Cell{ch, attr_};
  // There is no pending wrap: the last column moves the cursor straight to the next row, scrolling
  // at the window's bottom.
  if (curX_ < winX2_) {
    ++curX_;
  } else {
    curX_ = winX1_;
    LineFeed();
  }
}

void TextScreen::Write(std::string_view text) {
  for (char c : text) Write(static_cast<uint8_t>(c));
}

TextScreen::Image TextScreen::SaveImage() const {
  Image img{};
  for (size_t i = 0; i < cells_.size(); ++i) {
    // Cell i, that is (y - 1) * 80 + (x - 1), sits at bytes 2i and 2i + 1.
    img[2 * i] = cells_[i].ch;
    img[2 * i + 1] = cells_[i].attr;
  }
  return img;
}

void TextScreen::LoadImage(const Image& img) {
  for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = Cell{img[2 * i], img[2 * i + 1]};
}

std::string TextScreen::RowText(int y) const {
  std::string s(kCols, ' ');
  for (int x = 1; x <= kCols; ++x) s[x - 1] = static_cast<char>(At(x, y).ch);
  return s;
}

std::string TextScreen::RowTrimmed(int y) const {
  std::string s = RowText(y);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace vosk
