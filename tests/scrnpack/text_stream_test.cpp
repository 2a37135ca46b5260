// The stream of lines that scrnpack writes to standard output.
#include "scrnpack/text_stream.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/screen_writer.hpp"
#include "scrnpack/scrnpack.hpp"
#include "support/console_fixture.hpp"

namespace vosk::scrnpack {
namespace {

TEST(TextStreamSgr, TurnsPcColoursIntoAnsiColours) {
  const std::pair<uint8_t, std::string> cases[] = {
      {0x07, "\x1b[0;37m"},     // light grey on the terminal's own background
      {0x01, "\x1b[0;34m"},     // PC blue is ANSI 4
      {0x04, "\x1b[0;31m"},     // PC red is ANSI 1
      {0x06, "\x1b[0;33m"},     // brown
      {0x0B, "\x1b[0;96m"},     // light cyan: bright as 90-97, never bold
      {0x0C, "\x1b[0;91m"},     // light red
      {0x1F, "\x1b[0;97;44m"},  // white on blue
      {0x84, "\x1b[0;31;5m"},   // blinking red
      {0x08, "\x1b[0;90m"},
  };
  for (const auto& [attr, sgr] : cases) EXPECT_EQ(TextStream::Sgr(attr), sgr) << int(attr);
}

// BBS terminals (ansi-bbs, syncterm) know no SGR 90-97: a bright foreground
// is bold with its colour 30-37; the other colours are as before.
TEST(TextStreamSgr, BrightAsBoldForBbsTerminals) {
  EXPECT_EQ(TextStream::Sgr(0x0B, true), "\x1b[0;1;36m");
  EXPECT_EQ(TextStream::Sgr(0x1F, true), "\x1b[0;1;37;44m");
  EXPECT_EQ(TextStream::Sgr(0x04, true), "\x1b[0;31m");
  std::string out;
  TextStream ts([&](std::string_view p) { out += p; }, true, true);
  ts.Byte('A', 0x0E);
  ts.Finish();
  EXPECT_EQ(out, "\x1b[0;1;33mA\x1b[0m");
}

struct Streamed {
  std::string text;
  std::vector<std::string> pieces;
};

Streamed Stream(bool color, const std::vector<std::pair<uint8_t, uint8_t>>& bytes) {
  Streamed s;
  TextStream ts([&](std::string_view p) { s.pieces.emplace_back(p); s.text += p; }, color);
  for (auto [ch, attr] : bytes) ts.Byte(ch, attr);
  ts.Finish();
  return s;
}

TEST(TextStream, PlainTextHasGlyphsAndLineEndsOnly) {
  auto s = Stream(false, {{'A', 0x0F}, {1, 0x0F}, {27, 0x1F}, {0, 7}, {'\r', 7}, {'\n', 7}, {7, 7}, {8, 7},
                          {0xB0, 0x84}, {'\n', 7}});
  EXPECT_EQ(s.text, "A\xe2\x98\xba\xe2\x86\x90 \n\xe2\x96\x91\n");
  EXPECT_EQ(s.pieces.size(), 2u);  // a line at a time
}

TEST(TextStream, ColourChangesAndResets) {
  auto s = Stream(true, {{'a', 0x0F}, {'b', 0x0F}, {'c', 0x1F}, {'\n', 0x1F}, {'d', 0x1F}, {'e', 0x07}});
  EXPECT_EQ(s.text,
            "\x1b[0;97mab\x1b[0;97;44mc\x1b[0m\n"  // reset before a line end with a background
            "\x1b[0;97;44md\x1b[0;37me\x1b[0m");
  EXPECT_EQ(Stream(true, {}).text, "");  // nothing written, nothing reset
}

TEST(TextStream, FollowsTheScreenWriter) {
  testing::ConsoleWorld w;
  std::string out;
  TextStream ts([&](std::string_view p) { out += p; }, true);
  w.screen.echo = [&](uint8_t ch, uint8_t attr) { ts.Byte(ch, attr); };
  ColorWriteLn(w.con, "`r0  `9Hi `%there\x1b[2J`r1 x");
  ts.Finish();
  EXPECT_EQ(out, "\x1b[0;37m  \x1b[0;94mHi \x1b[0;97mthere\x1b[0;97;44m x\x1b[0m\n");
}

}  // namespace
}  // namespace vosk::scrnpack
