/*
 * Exercises ColorWrite and ColorWriteLn against the screen of the ConsoleTest fixture, reading
 * text back through Row, colours through AttrAt and position through Cursor or the screen's own
 * accessors. The tests cover back-quote colour codes, tab stops inside a window, and ESC [
 * sequences for cursor moves, save and restore, erasing and SGR colours. Each test feeds in a
 * string and then reads back the cells it left, treating an attribute as background in the high
 * nibble and foreground in the low one. The parameterised tables pair one input with the attribute
 * or cursor position it must give, so a new case is one more table entry.
 */
#include "console/screen_writer.hpp"

#include <gtest/gtest.h>

#include "support/console_fixture.hpp"

namespace vosk {
namespace {

using testing::ConsoleTest;

class ScreenWriterTest : public ConsoleTest {};

TEST_F(ScreenWriterTest, ColourCodesLineEndAndTrailingBackquote) {
  ColorWrite(con, "`%white`\\`4red`");
  EXPECT_EQ(Row(1), "white");
  EXPECT_EQ(Row(2), "red");
  // White on the default black background is 15; red is 4.
  EXPECT_EQ(AttrAt(1, 1), 15);
  EXPECT_EQ(AttrAt(1, 2), 4);
  EXPECT_EQ(Cursor(), std::make_pair(4, 2));  // the lone back-quote shows nothing
}

TEST_F(ScreenWriterTest, BackgroundBandAndReset) {
  // `r1 sets background 1 and `% sets foreground 15, giving 0x1F for the five cells of "  X  ";
  // `r0 puts the background back to 0 but keeps the white foreground, so "after" gets 0x0F.
  ColorWrite(con, "`r1`%  X  `r0after");
  EXPECT_EQ(Row(1), "  X  after");
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(AttrAt(x, 1), 0x1F) << x;
  EXPECT_EQ(AttrAt(6, 1), 0x0F);
}

struct CodeCase {
  const char* text;
  // The attribute field is the value expected for the X cell; each case starts from attribute 7,
  // the default.
  uint8_t attr;  // of the X written after the code, starting from attribute 7
};

class ColourCodeTable : public ConsoleTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ColourCodeTable, SetsAttribute) {
  // The code is followed by X, so a code that printed anything would push X off column 1 and fail
  // the Row check.
  ColorWrite(con, std::string(GetParam().text) + "X");
  EXPECT_EQ(Row(1), "X");
  EXPECT_EQ(AttrAt(1, 1), GetParam().attr) << GetParam().text;
}

// The table fixes the mapping: `1 to `9 give colours 1 to 9, `0 gives 10, `! 11, `@ 9, `# 13, `$
// 14, `% 15 and `* 0. `b sets the blink bit (0x84), and a later colour code clears it. `r1 to `r7
// set the background under foreground 7, while `r8 and `r9 leave background 0. `B, `R and `t
// change nothing, and `r1`b gives 0x94, which is blink, background 1 and foreground 4.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, ColourCodeTable,
    ::testing::Values(CodeCase{"`1", 1}, CodeCase{"`5", 5}, CodeCase{"`9", 9}, CodeCase{"`0", 10},
                      CodeCase{"`!", 11}, CodeCase{"`@", 9}, CodeCase{"`#", 13}, CodeCase{"`$", 14},
                      CodeCase{"`%", 15}, CodeCase{"`*", 0}, CodeCase{"`b", 0x84}, CodeCase{"`b`4", 4},
                      CodeCase{"`r3", 0x37}, CodeCase{"`r2`r8", 0x07}, CodeCase{"`r9", 7}, CodeCase{"`B", 7},
                      CodeCase{"`R", 7}, CodeCase{"`t", 7}, CodeCase{"`r1`b", 0x94}));

TEST_F(ScreenWriterTest, RAtTheEndHasNoDigitAndIsHarmless) {
  ColorWrite(con, "ab`r");
  EXPECT_EQ(Row(1), "ab");
  // Attr() reads the current attribute, not a cell, so this shows that the bare `r changed
  // nothing.
  EXPECT_EQ(screen.Attr(), 7);
}

TEST_F(ScreenWriterTest, ClearScreenCodeUsesBackgroundAndContinuesOnRow3) {
  // `c clears the whole screen with the background set just before it, down to cell (80,25). Text
  // after it starts on row 3, not row 1.
  ColorWrite(con, "junk`r1`cHi");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(3), "Hi");
  EXPECT_EQ(AttrAt(80, 25), 0x17);
  EXPECT_EQ(AttrAt(1, 3), 0x17);
}

TEST_F(ScreenWriterTest, TabStops) {
  ColorWrite(con, "\t");
  // A tab from the start moves to 8 and the next one to 16, so tab stops are 8 apart.
  EXPECT_EQ(screen.CursorX(), 8);
  ColorWrite(con, "\t");
  EXPECT_EQ(screen.CursorX(), 16);
  screen.GotoXY(79, 3);
  ColorWrite(con, "\t");
  // From column 79 the tab stops at column 80, the right edge. A tab from there carries on to the
  // next row, ending at column 8.
  EXPECT_EQ(Cursor(), std::make_pair(80, 3));
  ColorWrite(con, "\t");
  EXPECT_EQ(Cursor(), std::make_pair(8, 4));
}

TEST_F(ScreenWriterTest, ATabEndsInAWindowNarrowerThanATabStop) {
  // A window of 8 or more columns always has a tab stop, even across its
  // right edge; a narrower one has none.
  screen.SetWindow(10, 5, 19, 9);  // 10 wide: column 9 tabs on to column 8 of the next row
  screen.GotoXY(9, 1);
  ColorWrite(con, "\t");
  EXPECT_EQ(std::make_pair(screen.WhereX(), screen.WhereY()), std::make_pair(8, 2));
  // In the 5-wide window no tab stop fits. After the tab, x lands on the window's next row (screen
  // row 6) at its second column (screen column 11).
  screen.SetWindow(10, 5, 14, 9);  // 5 wide
  screen.GotoXY(2, 1);
  ColorWrite(con, "\tx");
  EXPECT_EQ(Row(6), std::string(9, ' ') + " x");
}

TEST_F(ScreenWriterTest, EscapeNotFollowedByBracketShowsItsGlyph) {
  // An ESC not followed by [ shows as its own glyph, and the character after it (x) is consumed
  // without being shown.
  ColorWrite(con, "a\x1bxbc");
  EXPECT_EQ(Row(1), "a\x1b" "bc");
}

// A starting position, the sequence written after ESC, and the cursor position expected after it.
struct MoveCase {
  int startX, startY;
  const char* seq;  // after ESC
  int x, y;
};

class CursorSequences : public ConsoleTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorSequences, MoveAsDescribed) {
  const MoveCase& c = GetParam();
  screen.GotoXY(c.startX, c.startY);
  ColorWrite(con, std::string("\x1b") + c.seq);
  EXPECT_EQ(Cursor(), std::make_pair(c.x, c.y)) << c.seq;
}

// A move past an edge is refused, not clamped. For example, 5 up from row 3 stays on row 3, but
// from row 6 it reaches row 1; 5 right from column 76 stays put, but from 75 it reaches 80. A
// missing count means 1 and a count of 0 means no move. [H alone goes home, [7H sets only the row,
// and [0;5H leaves the cursor where it was.
INSTANTIATE_TEST_SUITE_P(
    Table, CursorSequences,
    ::testing::Values(MoveCase{1, 1, "[10;20H", 20, 10}, MoveCase{1, 1, "[5;7f", 7, 5},
                      MoveCase{30, 9, "[123;4H", 1, 12}, MoveCase{30, 9, "[H", 1, 1},
                      MoveCase{30, 9, "[0;5H", 30, 9}, MoveCase{30, 9, "[7H", 1, 7},
                      MoveCase{5, 3, "[5A", 5, 3}, MoveCase{5, 6, "[5A", 5, 1}, MoveCase{5, 6, "[A", 5, 5},
                      MoveCase{5, 6, "[0A", 5, 6}, MoveCase{5, 20, "[5B", 5, 25}, MoveCase{5, 21, "[5B", 5, 21},
                      MoveCase{75, 1, "[5C", 80, 1}, MoveCase{76, 1, "[5C", 76, 1}, MoveCase{6, 1, "[5D", 1, 1},
                      MoveCase{5, 1, "[5D", 5, 1}, MoveCase{5, 1, "[123C", 17, 1}));

TEST_F(ScreenWriterTest, SaveAndRestoreCursor) {
  ColorWrite(con, "\x1b[u");  // nothing saved yet: no move
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  screen.GotoXY(10, 4);
  // ESC[s saves (10,4), "text" is written from there, and ESC[u brings the cursor back to the
  // start of it.
  ColorWrite(con, "\x1b[stext\x1b[u");
  EXPECT_EQ(Cursor(), std::make_pair(10, 4));
  EXPECT_EQ(Row(4), "         text");
}

TEST_F(ScreenWriterTest, UnknownLettersKeepCollectingUntilAFinal) {
  // The h here is not a final letter, so ?7h and the space stay inside the sequence until the H
  // ends it. The H is used up as the command, and only "ello" is written, from column 7.
  ColorWrite(con, "\x1b[?7h Hello");
  EXPECT_EQ(Row(1), "      ello");
  EXPECT_EQ(Cursor(), std::make_pair(11, 1));
}

TEST_F(ScreenWriterTest, CarriageReturnGivesUpASequence) {
  // The carriage return drops the unfinished ESC[12 without printing any of it.
  ColorWrite(con, "\x1b[12\rok");
  EXPECT_EQ(Row(1), "ok");
  // Nothing of the abandoned sequence is kept for the next one: this moves
  // three columns, not five.
  screen.GotoXY(1, 2);
  ColorWrite(con, "\x1b[5\r\x1b[3C");
  EXPECT_EQ(Cursor(), std::make_pair(4, 2));
}

TEST_F(ScreenWriterTest, ClearToEndOfLine) {
  // The steps are: write abcdef, return to column 1, `r2 sets background 2, ESC[3C moves to column
  // 4, X overwrites d, then ESC[K blanks columns 5 to 80 with attribute 0x27, erasing ef.
  ColorWrite(con, "abcdef\r`r2\x1b[3CX\x1b[K");
  EXPECT_EQ(Row(1), "abcX");
  EXPECT_EQ(AttrAt(5, 1), 0x27);
  EXPECT_EQ(AttrAt(80, 1), 0x27);
}

TEST_F(ScreenWriterTest, CharacterFourteenWritesTheSequenceAsText) {
  // Character 14 ends the sequence, and everything collected after ESC, the 14 included, is
  // written as text; "after" then lands on row 2.
  ColorWrite(con, "\x1b[12\x0e" "after");
  EXPECT_EQ(Row(1), "[12\x0e");
  EXPECT_EQ(Row(2), "after");
}

struct SgrCase {
  const char* text;
  uint8_t attr;
};

class SgrSequences : public ConsoleTest, public ::testing::WithParamInterface<SgrCase> {};

TEST_P(SgrSequences, GiveTheWorkedColours) {
  screen.SetAttr(0x3E);  // yellow on cyan to start with
  ColorWrite(con, std::string(GetParam().text) + "X");
  EXPECT_EQ(AttrAt(1, 1), GetParam().attr) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Worked, SgrSequences,
    ::testing::Values(SgrCase{"\x1b[0m", 0x07}, SgrCase{"\x1b[0;1;31m", 0x0C},
                      SgrCase{"\x1b[34m\x1b[1m", 0x39}, SgrCase{"\x1b[5;32m", 0xB2},
                      SgrCase{"\x1b[44m", 0x1E}, SgrCase{"\x1b[1;33m", 0x3E},
                      SgrCase{"\x1b[31m", 0x34},  // without a reset the background stays
                      SgrCase{"\x1b[m", 0x38},     // ESC[m brightens colour 0, it is no reset
                      SgrCase{"\x1b[0;44m", 0x17}, SgrCase{"\x1b[1;5;36m", 0xBB},
                      SgrCase{"\x1b[99m", 0x38}));

TEST_F(ScreenWriterTest, TwoJAndTwoMClearTheScreen) {
  // Both ESC[2J and ESC[2m clear the screen, so the earlier "junk" is gone each time.
  ColorWrite(con, "junk\x1b[2J");
  EXPECT_EQ(Row(1), "");
  ColorWrite(con, "junk\x1b[2m");
  EXPECT_EQ(Row(1), "");
}

TEST_F(ScreenWriterTest, SequencesNeverSpanCalls) {
  // Nothing carries over between calls: the first call's partial ESC[1 is dropped, and the second
  // call's text prints as plain characters.
  ColorWrite(con, "\x1b[1");
  ColorWrite(con, "0Hx");
  EXPECT_EQ(Row(1), "0Hx");
}

TEST_F(ScreenWriterTest, ColorWriteLnEndsTheLineAndScrollsAtTheBottom) {
  for (int i = 1; i <= 26; ++i) ColorWriteLn(con, "line " + std::to_string(i));
  EXPECT_EQ(Row(1), "line 3");
  EXPECT_EQ(Row(24), "line 26");
  EXPECT_EQ(Row(25), "");
}

}  // namespace
}  // namespace vosk
