/*
 * Tests the key decoder by feeding it byte chunks stamped with arrival times and draining every
 * key that is ready at a chosen time. Each Case lists its chunks and that drain time. RunCases
 * gives each case a fresh decoder, feeds the chunks in order, then drains once. Results are
 * compared as lists of decimal byte values, so control and high bytes show up readably when a case
 * fails. Timing cases check that a lone ESC or an unfinished sequence is held until the escape
 * delay has passed since it arrived.
 */
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.hpp"
#include "support/fake_machine.hpp"

namespace vosk {
namespace {

using testing::Ext;

// Chunks of input, each with the time it arrived; then every key ready at `at`.
struct Case {
  // Printed with a failing expectation; it is nullptr in the control-glyph cases, which build
  // their own message.
  const char* name;
  std::vector<std::pair<int64_t, std::string>> input;
  // The time passed to Next while draining; it decides whether a held ESC, partial sequence or
  // partial UTF-8 character has settled.
  int64_t at;
  std::string keys;
};

// Calls Next until it yields no key and appends each key as one byte; anything still held, such as
// a lone ESC before its delay, stays in the decoder.
std::string Drain(KeyDecoder& d, int64_t at) {
  std::string keys;
  while (auto k = d.Next(at)) keys += static_cast<char>(*k);
  return keys;
}

// Writes each byte as its unsigned value followed by a space; for example, "\x1b[" becomes "27 91
// ".
std::string Printable(const std::string& keys) {
  std::string s;
  for (unsigned char c : keys) s += std::to_string(c) + " ";
  return s;
}

// No state carries over between cases because each one gets its own decoder. The timing cases show
// that the default delay is 25 ms: an ESC fed at 0 is not out at 24 but is out at 25.
void RunCases(const std::vector<Case>& cases, int escDelay = KeyDecoder::kDefaultEscDelayMs) {
  for (const Case& c : cases) {
    KeyDecoder d(escDelay);
    for (const auto& [t, bytes] : c.input) d.Feed(bytes, t);
    EXPECT_EQ(Printable(Drain(d, c.at)), Printable(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  RunCases({
      {"up", {{0, "\x1b[A"}}, 0, Ext(72)},
      {"down", {{0, "\x1b[B"}}, 0, Ext(80)},
      {"right", {{0, "\x1b[C"}}, 0, Ext(77)},
      {"left", {{0, "\x1b[D"}}, 0, Ext(75)},
      {"up, application mode", {{0, "\x1bOA"}}, 0, Ext(72)},
      {"down, application mode", {{0, "\x1bOB"}}, 0, Ext(80)},
      {"right, application mode", {{0, "\x1bOC"}}, 0, Ext(77)},
      {"left, application mode", {{0, "\x1bOD"}}, 0, Ext(75)},
      {"home CSI H", {{0, "\x1b[H"}}, 0, Ext(71)},
      {"home SS3 H", {{0, "\x1bOH"}}, 0, Ext(71)},
      {"home 1~", {{0, "\x1b[1~"}}, 0, Ext(71)},
      {"home 7~", {{0, "\x1b[7~"}}, 0, Ext(71)},
      {"end CSI F", {{0, "\x1b[F"}}, 0, Ext(79)},
      {"end SS3 F", {{0, "\x1bOF"}}, 0, Ext(79)},
      {"end 4~", {{0, "\x1b[4~"}}, 0, Ext(79)},
      {"end 8~", {{0, "\x1b[8~"}}, 0, Ext(79)},
      {"insert", {{0, "\x1b[2~"}}, 0, Ext(82)},
      {"delete", {{0, "\x1b[3~"}}, 0, Ext(83)},
      {"page up", {{0, "\x1b[5~"}}, 0, Ext(73)},
      {"page down", {{0, "\x1b[6~"}}, 0, Ext(81)},
      {"shift tab", {{0, "\x1b[Z"}}, 0, Ext(15)},
      {"several in one read", {{0, "\x1b[A\x1b[B" "a\x1b[6~"}}, 0, Ext(72) + Ext(80) + "a" + Ext(81)},
  });
}

TEST(KeyDecoder, FunctionKeysInEveryDialect) {
  std::vector<Case> cases;
  const char* ss3[] = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS"};
  const char* vt220[] = {"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~", "\x1b[15~",
                         "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  const char* linuxConsole[] = {"\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E"};
  // F1 upward map onto consecutive extended codes from 59; ESC O S (i = 3) is F4 and expects
  // Ext(62).
  for (int i = 0; i < 4; ++i) cases.push_back({ss3[i], {{0, ss3[i]}}, 0, Ext(uint8_t(59 + i))});
  // The VT220 numbers skip 16, so index 5 (ESC [17~) is F6 and expects Ext(64).
  for (int i = 0; i < 10; ++i) cases.push_back({vt220[i], {{0, vt220[i]}}, 0, Ext(uint8_t(59 + i))});
  for (int i = 0; i < 5; ++i)
    cases.push_back({linuxConsole[i], {{0, linuxConsole[i]}}, 0, Ext(uint8_t(59 + i))});
  // F11 and F12 were not keys of the old BIOS keyboard service.
  cases.push_back({"F11 swallowed", {{0, "\x1b[23~x"}}, 0, "x"});
  RunCases(cases);
}

TEST(KeyDecoder, ModifiedKeysCountAsThePlainKey) {
  RunCases({
      {"ctrl up, xterm", {{0, "\x1b[1;5A"}}, 0, Ext(72)},
      {"shift end, xterm", {{0, "\x1b[1;2F"}}, 0, Ext(79)},
      {"ctrl delete, xterm", {{0, "\x1b[3;5~"}}, 0, Ext(83)},
      {"shift F1, xterm", {{0, "\x1b[1;2P"}}, 0, Ext(59)},
      {"ctrl F5, xterm", {{0, "\x1b[15;5~"}}, 0, Ext(63)},
      {"ctrl delete, rxvt", {{0, "\x1b[3^"}}, 0, Ext(83)},
      {"shift page up, rxvt", {{0, "\x1b[5$"}}, 0, Ext(73)},
      {"shift up, rxvt", {{0, "\x1b[a"}}, 0, Ext(72)},
      {"ctrl left, rxvt", {{0, "\x1bOd"}}, 0, Ext(75)},
  });
}

TEST(KeyDecoder, PlainBytes) {
  // CR and LF each become Enter (13). A CR directly followed by LF, even in a later read, is one
  // Enter. LF then CR, or a byte between them, gives two.
  RunCases({
      {"letters and digits", {{0, "aZ9 "}}, 0, "aZ9 "},
      {"DEL is backspace", {{0, "\x7f"}}, 0, "\b"},
      {"BS stays backspace", {{0, "\b"}}, 0, "\b"},
      {"ctrl-c is key 3", {{0, "\x03"}}, 0, "\x03"},
      {"tab", {{0, "\t"}}, 0, "\t"},
      {"NUL is the extended key 3", {{0, std::string(1, '\0') + "a"}}, 0, Ext(3) + "a"},
      {"CR", {{0, "\r"}}, 0, "\r"},
      {"LF", {{0, "\n"}}, 0, "\r"},
      {"CR LF is one Enter", {{0, "a\r\nb"}}, 0, "a\rb"},
      {"CR LF across reads", {{0, "\r"}, {1, "\n"}}, 1, "\r"},
      {"CR CR", {{0, "\r\r"}}, 0, "\r\r"},
      {"LF LF", {{0, "\n\n"}}, 0, "\r\r"},
      {"LF CR", {{0, "\n\r"}}, 0, "\r\r"},
      {"CR x LF", {{0, "\rx\n"}}, 0, "\rx\r"},
  });
}

TEST(KeyDecoder, EscapeKeyAndTiming) {
  // ESC followed by any byte resolves at once: ESC x is Alt-x, and in ESC ESC the first ESC is
  // released while the second is held. A sequence left unfinished past the delay comes out as its
  // raw bytes.
  RunCases({
      {"lone ESC, too early", {{0, "\x1b"}}, 24, ""},
      {"lone ESC, settled", {{0, "\x1b"}}, 25, "\x1b"},
      {"ESC then a letter (alt)", {{0, "\x1bx"}}, 0, "\x1bx"},
      {"ESC ESC", {{0, "\x1b\x1b"}}, 0, "\x1b"},
      {"ESC ESC, settled", {{0, "\x1b\x1b"}}, 25, "\x1b\x1b"},
      {"ESC before a sequence", {{0, "\x1b\x1b[A"}}, 0, std::string("\x1b").append(Ext(72))},
      {"sequence split across reads", {{0, "\x1b["}, {10, "1;5"}, {20, "A"}}, 20, Ext(72)},
      {"ESC [ typed by hand", {{0, "\x1b["}}, 25, "\x1b["},
      {"ESC O typed by hand", {{0, "\x1bO"}}, 30, "\x1bO"},
      {"ESC [ 1 typed by hand", {{0, "\x1b[1"}}, 30, "\x1b[1"},
      {"bytes after the delay are keys", {{0, "\x1b"}, {100, "[A"}}, 100, "\x1b[A"},
      {"ESC, late letter", {{0, "\x1b"}, {40, "x"}}, 40, "\x1bx"},
  });
}

// A 100 ms delay moves the release point to 100 and lets a sequence whose bytes arrive 80 ms apart
// still decode. A zero delay releases ESC at the time it was fed.
TEST(KeyDecoder, EscapeDelayIsConfigurable) {
  RunCases({{"100 ms, too early", {{0, "\x1b"}}, 99, ""},
            {"100 ms, settled", {{0, "\x1b"}}, 100, "\x1b"},
            {"100 ms, slow sequence", {{0, "\x1b["}, {80, "B"}}, 80, Ext(80)}},
           100);
  RunCases({{"0 ms", {{0, "\x1b"}}, 0, "\x1b"}}, 0);
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  // A sequence with no key meaning yields nothing up to its final byte, even with 100 parameter
  // digits. A control byte or ESC inside it ends it and is decoded as itself.
  RunCases({
      {"unknown tilde key", {{0, "\x1b[99~x"}}, 0, "x"},
      {"keypad 5", {{0, "\x1b[Ey"}}, 0, "y"},
      {"SGR mouse report", {{0, "\x1b[<0;10;5Mz"}}, 0, "z"},
      {"focus in", {{0, "\x1b[Ia"}}, 0, "a"},
      {"bracketed paste marks", {{0, "\x1b[200~hi\x1b[201~"}}, 0, "hi"},
      {"private reply", {{0, "\x1b[?1;2c" "q"}}, 0, "q"},
      {"unknown SS3", {{0, "\x1bOzq"}}, 0, "q"},
      {"broken by a control byte", {{0, "\x1b[1\x03"}}, 0, "\x03"},
      {"broken by ESC", {{0, "\x1b[1\x1b[B"}}, 0, Ext(80)},
      {"run-away sequence", {{0, "\x1b[" + std::string(100, '1') + "Az"}}, 0, "z"},
      {"run-away sequence never ended", {{0, "\x1b[" + std::string(100, '1')}}, 50, ""},
  });
}

TEST(KeyDecoder, Utf8BecomesCp437) {
  // Valid UTF-8 becomes its code-page byte. Characters outside the page, four-byte, overlong,
  // surrogate and broken characters, and stray continuation bytes yield nothing, and what follows
  // them decodes normally. A character cut short is dropped once it times out.
  RunCases({
      {"e acute", {{0, "\xC3\xA9"}}, 0, "\x82"},
      {"check mark", {{0, "\u221A"}}, 0, "\xFB"},
      {"box drawing", {{0, "\u2554\u2550"}}, 0, "\xC9\xCD"},
      {"no-break space", {{0, "\u00A0"}}, 0, "\xFF"},
      {"split across reads", {{0, "\xE2\x88"}, {5, "\x9A"}}, 5, "\xFB"},
      {"not in the code page", {{0, "a\u20AC" "b"}}, 0, "ab"},
      {"four-byte character", {{0, "\xF0\x9F\x98\x80" "c"}}, 0, "c"},
      {"broken character", {{0, "\xC3(d"}}, 0, "(d"},
      {"stray continuation", {{0, "\x80\xBF" "e"}}, 0, "e"},
      {"overlong slash", {{0, "\xC0\xAF\xE0\x80\xAF" "f"}}, 0, "f"},
      {"surrogate", {{0, "\xED\xA0\x80g"}}, 0, "g"},
      {"unfinished, timed out", {{0, "\xE2\x88"}}, 30, ""},
      {"unfinished, then ASCII", {{0, "\xE2\x88"}, {40, "h"}}, 40, "h"},
  });
}

// The code page's glyphs of its control positions (1-31 and 127) are
// characters on screen, never keys: typed or pasted they are dropped, while
// the terminal's own control bytes stay the keys they are.  Position 0 is
// drawn as a blank, and a typed blank stays a blank, never the NUL key.
TEST(KeyDecoder, ControlGlyphsAreNoKeysButControlBytesAre) {
  std::vector<Case> cases;
  // Visits only the 33 control positions, 0 to 31 and 127.
  for (int b = 0; b < 128; ++b) {
    if (b >= 32 && b != 127) continue;
    const std::string glyph(Cp437ToUtf8(static_cast<uint8_t>(b)));
    const std::string raw(1, static_cast<char>(b));
    // The brackets show that the dropped glyph takes none of its neighbours with it. Position 0's
    // glyph is expected to come out as a typed blank.
    cases.push_back({nullptr, {{0, "<" + glyph + ">"}}, 0, b == 0 ? "< >" : "<>"});
    std::string key = raw;
    if (b == 0) key = Ext(3);
    if (b == 10 || b == 13) key = "\r";
    if (b == 127) key = "\b";
    if (b == 27) key = "\x1b";  // settles on its own after the delay
    // Drained at 100, well past the default delay, so a lone ESC has settled.
    cases.push_back({nullptr, {{0, raw}}, 100, key});
  }
  // 32 control bytes plus DEL, with a glyph case and a raw case for each.
  ASSERT_EQ(cases.size(), 2u * 33);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    KeyDecoder d;
    for (const auto& [t, bytes] : c.input) d.Feed(bytes, t);
    // Glyph cases sit at even indices and raw bytes at odd ones, matching the push order above.
    EXPECT_EQ(Printable(Drain(d, c.at)), Printable(c.keys))
        << (i % 2 == 0 ? "glyph of " : "control byte ") << Printable(c.input[0].second);
  }
  // A paste of a line with glyphs in it stays one line of text.
  KeyDecoder d;
  // Each non-ASCII character here is expected to be a control-position glyph, so it is dropped and
  // the blanks on either side remain, giving double spaces.
  d.Feed("I \u2665 music \u266A yes\u2190\u25D8\u25CB\u25D9\u2302", 0);
  EXPECT_EQ(Drain(d, 100), "I  music  yes");
}

TEST(KeyDecoder, WaitTellsHowLongUntilAPartialSequenceSettles) {
  KeyDecoder d;
  // -1 means nothing is waiting to settle.
  EXPECT_EQ(d.MsUntilSettled(0), -1);
  d.Feed("\x1b", 100);
  EXPECT_FALSE(d.Ready(110));
  // An ESC fed at 100 settles at 125 under the default delay, so 15 ms remain at 110; later times
  // give 0, never a negative wait.
  EXPECT_EQ(d.MsUntilSettled(110), 15);
  EXPECT_EQ(d.MsUntilSettled(200), 0);
  EXPECT_TRUE(d.Ready(125));
  // Once Ready has released the ESC, nothing is held any more.
  EXPECT_EQ(d.MsUntilSettled(125), -1);
  d.Feed("\x1b[A", 130);
  // A complete sequence decodes without waiting.
  EXPECT_EQ(d.MsUntilSettled(130), -1);
  // The ESC released earlier comes out before the up arrow.
  EXPECT_EQ(Printable(Drain(d, 130)), Printable(std::string("\x1b").append(Ext(72))));
}

}  // namespace
}  // namespace vosk
