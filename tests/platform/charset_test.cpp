/*
 * Tests how a character set is chosen from environment variables and how each of the 256 screen
 * bytes is rendered in UTF-8, CP437 and plain ASCII. The first test feeds `ChooseCharset` rows of
 * environment values. The middle tests check `GlyphBytes` cell by cell and across the whole byte
 * range. The last test writes raw bytes into a `TextScreen` and checks that `TerminalRenderer`
 * emits them in the set it was built with.
 */
#include "platform/charset.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.hpp"
#include "platform/terminal.hpp"

namespace vosk {
namespace {

TEST(Charset, ChosenFromTheEnvironment) {
  struct Case {
    const char* vosk;
    const char* term;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    Charset expected;
  };
  // Each row gives, in order, the charset override variable, `TERM`, `LC_ALL`, `LC_CTYPE` and
  // `LANG`, with nullptr meaning unset. Together the rows show that the override is matched
  // without regard to case, a `TERM` starting with syncterm (in any case) or equal to "ansi-bbs"
  // selects CP437 while plain "ansi" does not, and a locale selects UTF-8 only when its codeset
  // reads UTF-8 or utf8, even with an @ modifier after it.
  const Case cases[] = {
      {nullptr, "xterm-256color", nullptr, nullptr, "en_US.UTF-8", Charset::Utf8},
      {nullptr, "xterm", nullptr, nullptr, "C.utf8", Charset::Utf8},
      {nullptr, "xterm", nullptr, nullptr, "de_DE.UTF-8@euro", Charset::Utf8},
      {nullptr, "xterm", nullptr, nullptr, "C", Charset::Ascii},
      {nullptr, "xterm", nullptr, nullptr, "POSIX", Charset::Ascii},
      {nullptr, "xterm", nullptr, nullptr, "en_US.ISO-8859-1", Charset::Ascii},
      {nullptr, "xterm", nullptr, nullptr, nullptr, Charset::Ascii},
      // LC_ALL before LC_CTYPE before LANG; an empty one counts as unset.
      {nullptr, "xterm", "C", nullptr, "en_US.UTF-8", Charset::Ascii},
      {nullptr, "xterm", "", "C.UTF-8", "C", Charset::Utf8},
      {nullptr, "xterm", nullptr, "C", "C.UTF-8", Charset::Ascii},
      // CP437 terminals, whatever the locale says.
      {nullptr, "syncterm", nullptr, nullptr, "C.UTF-8", Charset::Cp437},
      {nullptr, "SyncTERM-256color", nullptr, nullptr, "C", Charset::Cp437},
      {nullptr, "ansi-bbs", nullptr, nullptr, nullptr, Charset::Cp437},
      {nullptr, "ansi", nullptr, nullptr, "C", Charset::Ascii},
      // VOSK_CHARSET first of all; an unknown value is ignored.
      {"cp437", "xterm", nullptr, nullptr, "C.UTF-8", Charset::Cp437},
      {"CP437", "xterm", nullptr, nullptr, "C", Charset::Cp437},
      {"utf-8", "syncterm", nullptr, nullptr, "C", Charset::Utf8},
      {"ascii", "xterm", nullptr, nullptr, "C.UTF-8", Charset::Ascii},
      {"latin1", "xterm", nullptr, nullptr, "C.UTF-8", Charset::Utf8},
      {"", "syncterm", nullptr, nullptr, "C.UTF-8", Charset::Cp437},
  };
  for (const Case& c : cases) {
    // `CharsetEnvironment` is built positionally, so the field order here must match the order of
    // its members.
    CharsetEnvironment env{c.vosk, c.term, c.lcAll, c.lcCtype, c.lang};
    // Unset values print as "-" so that a failing row can be picked out from the message.
    EXPECT_EQ(ChooseCharset(env), c.expected)
        << (c.vosk ? c.vosk : "-") << " " << (c.term ? c.term : "-") << " " << (c.lcAll ? c.lcAll : "-")
        << " " << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
  }
}

// Each row is one screen byte and its expected output in the three sets. CP437 passes its graphic
// bytes through unchanged but substitutes printable ASCII for bytes in the control range (0x00,
// 0x07, 0x0D, 0x1B, 0x7F). ASCII replaces every upper-half byte with a rough look-alike, for
// example 0xFF becomes a space.
TEST(Charset, GlyphsInEachSet) {
  struct Case {
    uint8_t byte;
    const char* utf8;
    const char* cp437;
    const char* ascii;
  };
  const Case cases[] = {
      {0xC9, "\u2554", "\xC9", "+"},  // double box corner
      {0xDA, "\u250C", "\xDA", "+"},  // single box corner
      {0xCD, "\u2550", "\xCD", "-"},  {0xC4, "\u2500", "\xC4", "-"},
      {0xBA, "\u2551", "\xBA", "|"},  {0xB3, "\u2502", "\xB3", "|"},
      {0xFB, "\u221A", "\xFB", "*"},  // the check mark
      {0xB0, "\u2591", "\xB0", "#"},  {0xB1, "\u2592", "\xB1", "#"},  {0xB2, "\u2593", "\xB2", "#"},
      {0xDB, "\u2588", "\xDB", "#"},  {0x82, "\u00E9", "\x82", "e"},  {0x1B, "\u2190", "<", "<"},
      {0x07, "\u2022", "*", "*"},     {0x0D, "\u266A", "?", "?"},     {0x00, " ", " ", " "},
      {0x7F, "\u2302", "?", "?"},     {'A', "A", "A", "A"},           {0xFF, "\u00A0", "\xFF", " "},
  };
  for (const Case& c : cases) {
    // `uint8_t` would stream as a character, so the byte is cast to `int` to print as a number.
    EXPECT_EQ(GlyphBytes(Charset::Utf8, c.byte), c.utf8) << int(c.byte);
    EXPECT_EQ(GlyphBytes(Charset::Cp437, c.byte), c.cp437) << int(c.byte);
    EXPECT_EQ(GlyphBytes(Charset::Ascii, c.byte), c.ascii) << int(c.byte);
  }
}

// Scans all 256 bytes in all three sets. A glyph must never be empty or contain a byte below 0x20
// or 0x7F, because such bytes would act on the terminal instead of drawing.
TEST(Charset, NoScreenByteIsEverAControlByte) {
  for (Charset set : {Charset::Utf8, Charset::Cp437, Charset::Ascii}) {
    for (int b = 0; b < 256; ++b) {
      const std::string_view g = GlyphBytes(set, uint8_t(b));
      ASSERT_FALSE(g.empty());
      for (char c : g) {
        const auto u = static_cast<uint8_t>(c);
        EXPECT_TRUE(u >= 0x20 && u != 0x7F) << CharsetName(set) << " byte " << b;
        // The ASCII set must also stay below 0x80.
        if (set == Charset::Ascii) {
          EXPECT_LT(u, 0x80) << "byte " << b;
        }
      }
      // CP437 and ASCII must use exactly one byte per cell so that output width matches cell
      // count. UTF-8 glyphs may span several bytes.
      if (set != Charset::Utf8) {
        EXPECT_EQ(g.size(), 1u) << "one byte per cell";
      }
    }
  }
}

// The renderer sends each cell in the set it was given.
TEST(Charset, TheRendererDrawsInItsSet) {
  struct Case {
    Charset set;
    std::string row;
  };
  const Case cases[] = {
      {Charset::Utf8, "X\u2554\u2550\u221A\u2190X"},
      {Charset::Cp437, "X\xC9\xCD\xFB<X"},
      {Charset::Ascii, "X+-*<X"},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.GotoXY(1, 1);
    // The same raw bytes go in for every set. They include 0x1B, which must be stored as a cell
    // and drawn as an arrow or "<" rather than reaching the terminal as an escape.
    screen.Write(std::string_view("X\xC9\xCD\xFB\x1BX"));
    std::string out;
    // The sink lambda collects everything the renderer sends into `out`. The options select the
    // charset under test.
    TerminalRenderer r(screen, [&](std::string_view b) { out.append(b); }, {.cursorShape = true, .charset = c.set});
    r.Render();
    // Only checks that the row appears somewhere in the output, leaving the rest of what the
    // renderer emits unconstrained. The X on each side makes sure the middle cells arrive
    // contiguous.
    EXPECT_NE(out.find(c.row), std::string::npos) << CharsetName(c.set);
  }
}

}  // namespace
}  // namespace vosk
