// Game text as HTML: every CP437 byte becomes its Unicode glyph (UTF-8) and
// is escaped, so no data byte can become markup; colour-coded text becomes
// styled spans.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "platform/machine.hpp"
#include "platform/text_screen.hpp"

namespace vosk::voskdata {

// Appends the glyph of each byte, escaped for an HTML text or an attribute
// value in double or single quotes.
void AppendEscaped(std::string& out, std::string_view cp437);
std::string Escaped(std::string_view cp437);

// The colour classes of the page's style sheet for a PC text attribute:
// "fN" for a foreground other than light grey (N in hex), "gN" for a
// background other than black, "k" for blink.  Empty for grey on black.
std::string AttrClasses(uint8_t attr);

// Colour-coded text through the screen writer that the editors draw with:
// back-quote codes and ANSI sequences set the colours exactly as on their
// screens.  Each text starts afresh in light grey on black.  The characters
// come out in the order written; cursor moves and screen clears are not
// followed (a page has no cursor), a line end is a line break, and every
// other byte written, control glyphs included, is shown as its glyph.
class ColourText {
 public:
  ColourText();
  ColourText(const ColourText&) = delete;
  ColourText& operator=(const ColourText&) = delete;

  // The text as HTML.  Text that shows in light grey on black throughout is
  // escaped plain text; anything else is a <span class="t"> (the screen's
  // black) holding one span per run of one colour.
  std::string Html(std::string_view text);
  void AppendHtml(std::string& out, std::string_view text);
  // The characters the text shows, escaped, without colours.
  std::string Plain(std::string_view text);

 private:
  struct Glyph {
    uint8_t ch;
    uint8_t attr;
    bool lineEnd;
  };
  const std::vector<Glyph>& Run(std::string_view text);

  class NoMachine : public Machine {
   public:
    uint8_t ReadKey() override { return 0; }
    bool KeyWaiting() override { return false; }
    void Delay(int) override {}
    int64_t MonotonicMs() override { return 0; }
    TimeOfDay Now() override { return {}; }
  };
  NoMachine machine_;
  TextScreen screen_;
  Console con_;
  std::vector<Glyph> glyphs_;
};

}  // namespace vosk::voskdata
