/*
 * Tests the CP437 code page: the byte-to-glyph table, the reverse lookup from a code point to a
 * byte, and the UTF-8 encoder that turns table entries into output bytes.
 */
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vosk {
namespace {

// Byte 0 renders as a space, while other control-range bytes have visible glyphs instead of acting
// as controls.
TEST(Cp437, GlyphsOfTheControlRangeAndTheUpperHalf) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0, " "},          {1, "\u263A"},  {2, "\u263B"},   {7, "\u2022"},  {13, "\u266A"},
      {16, "\u25BA"},    {20, "\u00B6"}, {26, "\u2192"},  {27, "\u2190"}, {31, "\u25BC"},
      {' ', " "},        {'A', "A"},     {'~', "~"},      {127, "\u2302"}, {128, "\u00C7"},
      {158, "\u20A7"},   {176, "\u2591"}, {179, "\u2502"}, {196, "\u2500"}, {201, "\u2554"},
      {205, "\u2550"},   {219, "\u2588"}, {224, "\u03B1"}, {225, "\u00DF"}, {250, "\u00B7"},
      {251, "\u221A"},   {254, "\u25A0"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << "byte " << int(c.byte);
}

// Byte zero and the space byte both render as a space (see the first test), so only one of them
// can map back to itself.
TEST(Cp437, EveryByteButZeroComesBackFromItsGlyph) {
  // Also proves the table has no typo that gives two bytes one glyph.
  for (int b = 1; b < 256; ++b) {
    auto back = UnicodeToCp437(kCp437ToUnicode[b]);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b) << b;
  }
}

TEST(Cp437, Utf8EncodingOfTheTable) {
  // These four encodings cover the one-, two-, three- and four-byte UTF-8 forms.
  EXPECT_EQ(EncodeUtf8(0x41).View(), "A");
  EXPECT_EQ(EncodeUtf8(0xE9).View(), "\xC3\xA9");
  EXPECT_EQ(EncodeUtf8(0x221A).View(), "\xE2\x88\x9A");
  EXPECT_EQ(EncodeUtf8(0x1F600).View(), "\xF0\x9F\x98\x80");
  for (int b = 0; b < 256; ++b) {
    auto g = Cp437ToUtf8(static_cast<uint8_t>(b));
    ASSERT_FALSE(g.empty());
    for (char c : g) EXPECT_FALSE(static_cast<uint8_t>(c) < 0x20 || c == 0x7F) << "byte " << b;
  }
}

TEST(Cp437, CodePointsOutsideTheCodePageHaveNoByte) {
  // An ASCII code point maps to the same byte value, and this holds even for the control code
  // 0x1B. Code points absent from the table give an empty optional rather than a substitute byte.
  EXPECT_EQ(UnicodeToCp437(U'a'), uint8_t('a'));
  EXPECT_EQ(UnicodeToCp437(0x1B), uint8_t(0x1B));
  EXPECT_FALSE(UnicodeToCp437(0x20AC).has_value());  // euro sign
  EXPECT_FALSE(UnicodeToCp437(0x4E00).has_value());
  EXPECT_FALSE(UnicodeToCp437(0x1F600).has_value());
  EXPECT_FALSE(UnicodeToCp437(0x00C0).has_value());  // A grave is not in the code page
}

}  // namespace
}  // namespace vosk
