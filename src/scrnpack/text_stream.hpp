// Turns what the screen writer writes on the text screen into a stream of
// lines for standard output: scrnpack is a command-line tool, so its lines
// scroll by like any other program's instead of being drawn on a full screen.
//
// Fed from TextScreen::echo with every byte written and its attribute:
//   - LF ends the line ("\n"); CR, BS and BEL move or ring on the screen and
//     give nothing here;
//   - every other byte is shown as the UTF-8 form of its code page 437 glyph,
//     so no byte of a name or a file ever reaches the terminal as itself;
//   - in colour mode an attribute change becomes one SGR sequence (PC colour
//     order turned into ANSI order, foreground 8-15 as 90-97, background 0
//     left to the terminal's own, blink as 5); colours are reset before a line
//     end that has a background colour (so a scrolling terminal does not paint
//     the new line) and at the end.
// Output goes to the sink a line at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vosk::scrnpack {

class TextStream {
 public:
  // `brightAsBold`: a foreground 8-15 is sent as bold with its colour 30-37,
  // for BBS terminals that know no SGR 90-97 (TERM ansi-bbs, syncterm).
  TextStream(std::function<void(std::string_view)> sink, bool color, bool brightAsBold = false);

  void Byte(uint8_t ch, uint8_t attr);
  // Resets colours when any were set and hands out what is left.
  void Finish();

  // The SGR sequence for a PC attribute, as this stream writes it.
  static std::string Sgr(uint8_t attr, bool brightAsBold = false);

 private:
  void Reset();
  void Send();

  std::function<void(std::string_view)> sink_;
  bool color_;
  bool brightAsBold_;
  int shown_ = -1;  // the attribute the terminal is in; -1 its defaults
  std::string pending_;
};

}  // namespace vosk::scrnpack
