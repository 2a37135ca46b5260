/*
 * Checks the text and number helpers: case and padding changes, pipe-separated fields, widths
 * counted without back-quote colour codes, signed number parsing and formatting, and the clock
 * readings taken from a FakeMachine. Each expectation is a worked example of an edge, such as an
 * empty result, a value at the int32 limits, or a time at noon or midnight.
 */
#include "console/text_helpers.hpp"

#include <gtest/gtest.h>

#include "support/fake_machine.hpp"

namespace vosk {
namespace {

TEST(TextHelpers, TextOperations) {
  // Every letter is upper-cased, the letters inside colour codes too (`r1 becomes `R1).
  EXPECT_EQ(UpperText("abz{`r1x"), "ABZ{`R1X");
  std::string s = "name \t\x01  ";
  // TrimRight removes trailing blanks, tabs and control characters such as 0x01; an all-blank
  // string becomes empty.
  TrimRight(s);
  EXPECT_EQ(s, "name");
  s = "   ";
  TrimRight(s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(ReverseText("abc"), "cba");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  // PadRight never cuts a longer string and caps the padded length at 255.
  EXPECT_EQ(PadRight("abcdef", 4), "abcdef");
  EXPECT_EQ(PadRight("", 300).size(), 255u);
}

struct FieldCase {
  const char* list;
  int n;
  const char* field;
};

class ListFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ListFieldTable, Fields) {
  EXPECT_EQ(ListField(GetParam().list, GetParam().n), GetParam().field)
      << GetParam().list << " #" << GetParam().n;
}

// Fields are numbered from 1. An empty field between two separators still counts, and a number
// beyond the last field gives an empty string.
INSTANTIATE_TEST_SUITE_P(Table, ListFieldTable,
                         ::testing::Values(FieldCase{"a|b|c", 1, "a"}, FieldCase{"a|b|c", 2, "b"},
                                           FieldCase{"a|b|c", 3, "c"}, FieldCase{"a|b|c", 4, ""},
                                           FieldCase{"a|b|", 3, "b"}, FieldCase{"x", 1, "x"},
                                           FieldCase{"x", 2, ""}, FieldCase{"name|path", 3, ""},
                                           FieldCase{"||c", 2, ""}, FieldCase{"||c", 3, "c"}));

TEST(TextHelpers, ColourCodedWidths) {
  // StripCodes drops each back-quote code, including `r or `R with its digit, and a lone trailing
  // back-quote.
  EXPECT_EQ(StripCodes("  `![`9MORE`!]"), "  [MORE]");
  EXPECT_EQ(StripCodes("`r1`%X`r0"), "X");
  EXPECT_EQ(StripCodes("ab`"), "ab");
  EXPECT_EQ(StripCodes("`R1x"), "x");
  // FitToWidth pads or cuts by visible width and keeps the codes: "`4No " is 3 columns and gets
  // two more spaces for 5. Cut to 4, "`%abc`4def" keeps the `4 before d.
  EXPECT_EQ(FitToWidth("`4No ", 5), "`4No   ");
  EXPECT_EQ(FitToWidth("`4No ", 2), "`4No");
  EXPECT_EQ(FitToWidth("`%abc`4def", 4), "`%abc`4d");
  std::string t = "`%abcd`4";
  CutToWidth(t, 3);
  EXPECT_EQ(t, "`%abc");  // codes after the cut are lost
  t = "`%abc`4";
  CutToWidth(t, 3);
  EXPECT_EQ(t, "`%abc`4");  // within the width: left alone
  // CenterText puts half of the spare width on each side and drops an odd leftover. For abc in 10
  // there are 7 spare columns, so 3 spaces go on each side, 9 characters in all; text wider than
  // the width is returned unchanged.
  EXPECT_EQ(CenterText("abc", 10), "   abc   ");
  EXPECT_EQ(CenterText("`%abc", 7), "  `%abc  ");
  EXPECT_EQ(CenterText("abcdef", 4), "abcdef");
  // Both texts are 3 columns wide, so they line up in a column.
  EXPECT_EQ(YesNoText(true), "`%Yes");
  EXPECT_EQ(YesNoText(false), "`4No ");
}

TEST(TextHelpers, Numbers) {
  EXPECT_EQ(LongToStr(-42), "-42");
  // For StrToLong, a minus anywhere makes the number negative and two minuses cancel. Leading
  // blanks are skipped. Any other character, an empty text, a lone minus, or a value outside int32
  // gives 0, while INT32_MIN itself parses.
  struct {
    const char* text;
    int32_t value;
  } cases[] = {{"-12", -12}, {"12-", -12}, {"1-2", -12}, {"--5", 5}, {"  7", 7}, {"12a", 0},
               {"", 0},      {"-", 0},     {"2147483647", 2147483647}, {"2147483648", 0},
               {"-2147483648", INT32_MIN}, {"99999999999", 0}};
  for (auto& c : cases) EXPECT_EQ(StrToLong(c.text), c.value) << c.text;
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(12), "12");
  // Groups of three digits are taken from the right, with the sign kept in front; INT32_MIN is
  // formatted in full.
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  EXPECT_EQ(FormatThousands(-1000), "-1,000");
  EXPECT_EQ(FormatThousands(-100000), "-100,000");
  EXPECT_EQ(FormatThousands(-123456), "-123,456");
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
  EXPECT_EQ(FormatThousands(INT32_MAX), "2,147,483,647");
  EXPECT_EQ(FormatThousands(INT32_MIN), "-2,147,483,648");
  EXPECT_EQ(ClampLong(150, 0, 100), 100);
  EXPECT_EQ(ClampLong(-5, 0, 100), 0);
}

TEST(TextHelpers, ClockAndStamp) {
  testing::FakeMachine m;
  // The fields run hour, minute, second, hundredths, then year, month and day.
  m.wallStart = {15, 7, 30, 25, 2026, 6, 21};
  // ClockCentis counts hundredths since midnight: 15:07:30.25 is (907 * 60 + 30) * 100 + 25 =
  // 5445025.
  EXPECT_EQ(ClockCentis(m), ((15 * 60 + 7) * 60 + 30) * 100 + 25);
  // TimeStamp gives 12-hour time: numbers in colour 9, separators in colour 15, the hour not
  // padded, the other parts two digits, and a trailing space.
  EXPECT_EQ(TimeStamp(m), "`93`%:`907 PM ON `906`%-`921 ");
  EXPECT_EQ(StripCodes(TimeStamp(m)), "3:07 PM ON 06-21 ");
  m.wallStart = {0, 5, 0, 0, 2026, 1, 2};
  // Hour 0 reads as 12 AM and hour 12 as 12 PM.
  EXPECT_EQ(StripCodes(TimeStamp(m)), "12:05 AM ON 01-02 ");
  m.wallStart = {12, 0, 0, 0, 2026, 1, 2};
  EXPECT_EQ(StripCodes(TimeStamp(m)), "12:00 PM ON 01-02 ");
  // A wait that starts just before midnight still ends after its time.
  m.wallStart = {23, 59, 59, 90, 2026, 1, 2};
  int64_t before = m.MonotonicMs();
  // The start is 10 hundredths before midnight, so the 40-hundredth wait crosses it and must still
  // take 400 ms of monotonic time.
  WaitCentis(m, 40);
  EXPECT_EQ(m.MonotonicMs() - before, 400);
}

}  // namespace
}  // namespace vosk
