/*
 * Tests the line and number editors, InputLine and InputNumber. Most cases type keys into a fresh
 * ConsoleWorld, call the editor and compare what it returns. KeysLeft() being 0 afterwards shows
 * that Enter or Escape ended the field only after every typed byte was read, including both bytes
 * of an extended key. Screen cases use the shared ConsoleTest fixture, where machine.onRead
 * inspects the screen at a chosen read (counted from 1). Insert mode lives in con.insertMode and
 * carries from one field to the next, so cases that need overwrite set it before typing.
 */
#include "console/input_field.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "console/text_helpers.hpp"

#include "support/console_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// One editor case: the stored text, the field width, the keys typed and the text InputLine must
// return; `what` names the case in SCOPED_TRACE.
struct LineCase {
  const char* what;
  std::string initial;
  int maxLen;
  std::string keys;
  std::string expected;
};

TEST(InputLineKeys, EditsAsTheKeysSay) {
  // Worked rules: typing "abcde" into an empty 3-wide field fills a, b, c, then d and e each
  // replace the last cell, giving "abe". Home then X in a full "abc" inserts and pushes the c out,
  // giving "Xab". A text key as the very first key clears the old value, while a cursor key first
  // keeps it.
  const std::vector<LineCase> cases = {
      {"first key replaces", "Planet", 10, "X\r", "X"},
      {"Right then insert", "Planet", 10, kRight + "X\r", "PXlanet"},
      {"Left at the start stays", "Planet", 10, kLeft + "X\r", "XPlanet"},
      {"Right stops after the text", "ab", 10, kRight + kRight + kRight + "X\r", "abX"},
      {"Enter keeps the value", "Planet", 10, "\r", "Planet"},
      {"Escape after editing", "Planet", 10, kEnd + "zz" + kEsc, "Planet"},
      {"Escape gives an over-long text whole", "ABCDEFGHIJKL", 8, kRight + "x" + kEsc, "ABCDEFGHIJKL"},
      {"typing past the end replaces the last", "", 3, "abcde\r", "abe"},
      {"inserting into a full field drops the tail", "abc", 3, kHome + "X\r", "Xab"},
      {"Backspace deletes before the cursor", "Planet", 10, kEnd + "\b\b\r", "Plan"},
      {"Backspace at the start does nothing", "Planet", 10, kHome + "\b\r", "Planet"},
      {"Delete takes the character under the cursor", "Planet", 10, kHome + kDel + kDel + "\r", "anet"},
      {"Delete after the text does nothing", "Planet", 10, kEnd + kDel + "\r", "Planet"},
      {"End and Page Down go after the text", "Plan", 10, kEnd + "e" + kHome + kPgDn + "t\r", "Planet"},
      {"Home and Page Up go to the start", "lanet", 10, kEnd + kPgUp + "P" + kEnd + kHome + ">\r", ">Planet"},
      {"other extended keys are ignored", "Planet", 10, Ext(59) + Ext(72) + "\r", "Planet"},
      {"trailing blanks are removed", "Planet   ", 10, "\r", "Planet"},
      {"a text of blanks comes back empty", "x", 5, "   \r", ""},
      {"Tab is not text", "x", 5, "\ta\r", "a"},
      {"Backspace first empties the field", "Planet", 10, "\b\r", ""},
      {"Backspace first, then typing", "Planet", 10, "\bAB\r", "AB"},
  };
  // A fresh world per case, so insert mode, screen and key queue never leak between cases.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    w.machine.Type(c.keys);
    // Field at column 10, row 5; with the colour pair 1, 15 it is drawn in attribute 0x1F, as the
    // screen test below checks.
    EXPECT_EQ(InputLine(w.con, 10, 5, c.maxLen, 1, 15, c.initial), c.expected);
    EXPECT_EQ(w.machine.KeysLeft(), 0u);
  }
}

// A text longer than its field: only keys that change the text give the
// field's text back; otherwise the stored text comes back whole.
TEST(InputLineKeys, OverLongTextIsKeptWholeUnlessAKeyChangesIt) {
  // 15 + 90 + 15 = 120 characters, against a 48-wide field; `cut` is the part the field can show.
  const std::string looks = "Tall and grey, " + std::string(90, 'x') + " scarred hands.";  // 120
  const std::string cut = looks.substr(0, 48);
  struct Case {
    const char* what;
    std::string keys;
    std::string expected;
    bool kept;
  };
  // An edit works on the 48 shown characters, not on all 120: Home, Delete gives cut.substr(1),
  // and a key typed after the full field replaces its last cell. The last two cases put back the
  // same 'a' that was there, so the text equals `cut` yet `kept` is false: it reports whether a
  // changing key was pressed, not whether the text differs.
  const std::vector<Case> cases = {
      {"Enter at once", "\r", looks, true},
      {"cursor keys only", kEnd + kLeft + kHome + kRight + kPgDn + kPgUp + Ext(59) + "\r", looks, true},
      {"Insert toggled, nothing typed", kIns + kIns + kIns + "\r", looks, true},
      {"Backspace at the start takes nothing", kHome + "\b\r", looks, true},
      {"Delete after the text takes nothing", kEnd + kDel + "\r", looks, true},
      {"Escape", kEsc, looks, true},
      {"Escape after typing", kEnd + "zz" + kEsc, looks, true},
      {"a typed first key replaces", "Q\r", "Q", false},
      {"Backspace first empties", "\b\r", "", false},
      {"a character typed at the end of the full field", kEnd + "!\r", cut.substr(0, 47) + "!", false},
      {"Backspace", kEnd + "\b\r", cut.substr(0, 47), false},
      {"Delete", kHome + kDel + "\r", cut.substr(1), false},
      {"Insert toggled, then a character", kRight + kIns + "a\r", cut, false},
      {"deleting and typing the same back", kRight + kDel + "a\r", cut, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    w.machine.Type(c.keys);
    // Starts as the opposite of the expected answer, so the check proves InputLine writes `kept`
    // in every case.
    bool kept = !c.kept;
    EXPECT_EQ(InputLine(w.con, 30, 7, 48, 1, 15, looks, kept), c.expected);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(w.machine.KeysLeft(), 0u);
  }
  // The same without telling the caller, and with the cut the field makes.
  ConsoleWorld w;
  // One key stream for two fields: the first ends on Enter untouched, the second takes End, x,
  // Enter.
  w.machine.Type("\r" + kEnd + "x" + kEnter);
  EXPECT_EQ(InputLine(w.con, 10, 5, 8, 1, 15, "ABCDEFGHIJKL"), "ABCDEFGHIJKL");
  // End goes after the 8 shown characters and x replaces the last one: "ABCDEFG" + "x".
  EXPECT_EQ(InputLine(w.con, 10, 5, 8, 1, 15, "ABCDEFGHIJKL"), "ABCDEFGx");
}

TEST(InputLineKeys, OverwriteModeReplacesAndAppends) {
  const std::vector<LineCase> cases = {
      {"replaces under the cursor", "Planet", 10, kRight + "XY\r", "PXYnet"},
      {"appends at the end", "ab", 5, kEnd + "cd\r", "abcd"},
      {"past a full field replaces the last", "abc", 3, kEnd + "xyz\r", "abz"},
      {"first key still replaces the value", "Planet", 10, "Q\r", "Q"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    // Set before typing: with insertMode false a typed character replaces the one under the
    // cursor.
    w.con.insertMode = false;
    w.machine.Type(c.keys);
    EXPECT_EQ(InputLine(w.con, 10, 5, c.maxLen, 1, 15, c.initial), c.expected);
  }
}

// Shares one screen and machine, so a hook can inspect the field while the editor waits for a key.
class InputFieldScreen : public ConsoleTest {};

TEST_F(InputFieldScreen, FieldIsDrawnInItsColoursWithOneBlankAfter) {
  screen.GotoXY(1, 1);
  // At the first read nothing has been typed yet: columns 10 to 16 are the 6-wide field plus one
  // blank in 0x1F, column 17 keeps the default 0x07, and the underline cursor marks insert mode.
  machine.onRead = [&] {
    if (machine.reads != 1) return;
    EXPECT_EQ(screen.RowText(5).substr(9, 8), "abc" + std::string(5, ' '));
    for (int x = 10; x <= 16; ++x) EXPECT_EQ(AttrAt(x, 5), 0x1F) << x;
    EXPECT_EQ(AttrAt(17, 5), 0x07);
    EXPECT_EQ(Cursor(), (std::pair{10, 5}));
    EXPECT_EQ(screen.Shape(), CursorShape::Underline);
  };
  machine.Type("\r");
  EXPECT_EQ(InputLine(con, 10, 5, 6, 1, 15, "abc"), "abc");
}

TEST_F(InputFieldScreen, FirstKeyRedrawsTheFieldWithTheKeyAlone) {
  // Read 2 is the Enter after X: the first key alone is shown, the rest of "abcdef" is cleared,
  // and the cursor is one past it.
  machine.onRead = [&] {
    if (machine.reads != 2) return;
    EXPECT_EQ(Row(5), std::string(9, ' ') + "X");
    EXPECT_EQ(Cursor(), (std::pair{11, 5}));
  };
  machine.Type("X\r");
  InputLine(con, 10, 5, 6, 1, 15, "abcdef");
}

TEST_F(InputFieldScreen, LeavingShowsColourCodesOnBlackAndClearsTheRest) {
  machine.Type(kEnd + "`4Red\r");
  // The backquote code is stored as typed and returned in the text.
  const std::string typed = InputLine(con, 10, 5, 14, 1, 15, "abcdefgh");
  EXPECT_EQ(typed, "abcdefgh`4Red");
  // Visible width 11: the text in its colours, then 14 - 11 + 1 blanks.
  EXPECT_EQ(screen.RowText(5).substr(9, 16), "abcdefghRed" + std::string(5, ' '));
  // After leaving, the text is redrawn with its colour codes applied on black: foreground 15 gives
  // 0x0F, then "`4" gives 0x04 for "Red" and the blanks after it. The cursor ends at 10 + 14 + 1 =
  // 25 and is hidden.
  EXPECT_EQ(AttrAt(10, 5), 0x0F);
  EXPECT_EQ(AttrAt(18, 5), 0x04);
  EXPECT_EQ(AttrAt(24, 5), 0x04);
  EXPECT_EQ(screen.Shape(), CursorShape::Hidden);
  EXPECT_EQ(Cursor(), (std::pair{25, 5}));
}

TEST_F(InputFieldScreen, AnUntouchedOverLongTextLeavesOnlyTheFieldShown) {
  // A mark on row 8 shows whether the 120-character text spills past its row.
  screen.GotoXY(1, 8);
  screen.Write('F');
  const std::string looks = std::string(48, 'a') + std::string(72, 'b');
  machine.Type("\r");
  EXPECT_EQ(InputLine(con, 30, 7, 48, 1, 15, looks), looks);
  // Only the first 48 characters are drawn, then blanks; the cursor rests at 30 + 48 + 1 = 79.
  EXPECT_EQ(screen.RowText(7).substr(29), std::string(48, 'a') + "   ");
  EXPECT_EQ(Row(8), "F");
  EXPECT_EQ(Cursor(), (std::pair{79, 7}));
}

TEST_F(InputFieldScreen, ColumnOrRowZeroStartsAtTheCursorInTheCurrentColours) {
  screen.GotoXY(20, 7);
  screen.SetAttr(0x2E);
  machine.onRead = [&] {
    if (machine.reads != 1) return;
    EXPECT_EQ(Cursor(), (std::pair{20, 7}));
    EXPECT_EQ(AttrAt(20, 7), 0x2E);
  };
  machine.Type("\r");
  // Column 0 ignores the row 9 passed as well: the field opens at the cursor (20, 7) in the
  // attribute already set, not in the colours passed.
  EXPECT_EQ(InputNumber(con, 0, 9, 3, 0, 15, 42), 42);
  EXPECT_EQ(screen.RowText(7).substr(19, 4), "42  ");
}

TEST_F(InputFieldScreen, InsertTogglesTheModeAndTheCursorAndTheModeCarriesOver) {
  std::vector<CursorShape> shapes;
  // Records the shape at each read. The Insert key is read as 0 and then 82, so the shape changes
  // only at the read after its second byte.
  machine.onRead = [&] { shapes.push_back(screen.Shape()); };
  machine.Type(kIns + "\r");
  InputLine(con, 1, 1, 5, 1, 15, "a");
  // Insert mode shows an underline and overwrite a block; the mode set in the first field is where
  // the second one starts.
  EXPECT_FALSE(con.insertMode);
  machine.Type(kIns + "\r");
  InputNumber(con, 1, 2, 5, 1, 15, 1);
  EXPECT_TRUE(con.insertMode);
  // Reads: 0 and 82 of the Insert key, then Enter, for each field.
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::Underline, CursorShape::Underline,
                                              CursorShape::Block, CursorShape::Block,
                                              CursorShape::Block, CursorShape::Underline}));
}

// A stored text's control bytes show as glyphs, one column each, and stay;
// typed ones are dropped.
TEST_F(InputFieldScreen, ControlCharactersTakeOneColumnEach) {
  // Read 5 is the Enter: End takes reads 1 and 2, the typed bell read 3 and 'b' read 4. The stored
  // bell shows as glyph 7 in column 3; the typed bell is dropped, so 'b' lands in column 5 and no
  // bell sounds.
  machine.onRead = [&] {
    if (machine.reads != 5) return;  // before the Enter
    EXPECT_EQ(CharAt(3, 3), 7);
    EXPECT_EQ(CharAt(5, 3), 'b');
    EXPECT_EQ(Cursor(), (std::pair{6, 3}));
    EXPECT_EQ(screen.Bells(), 0u);
  };
  con.insertMode = false;
  machine.Type(kEnd + "\x07" "b\r");
  EXPECT_EQ(InputLine(con, 1, 3, 10, 1, 15, "ab\x07" "d"), "ab\x07" "db");
}

// A field character is any byte from 32 up, except 127.
TEST(InputFieldCharacters, ControlCharactersAreNeverText) {
  for (int k = 0; k < 256; ++k)
    EXPECT_EQ(IsFieldCharacter(uint8_t(k)), k >= 32 && k != 127) << k;
}

// Ctrl-C, Tab, a bell or Ctrl-Z typed into a field change nothing: not as
// the first key (the value shown stays), not later (nothing is stored).
TEST(InputFieldCharacters, TypedControlCharactersAreDropped) {
  // A dropped control key does not count as the first key: after Ctrl-C the value still shows, and
  // the next text key still replaces it.
  const std::vector<LineCase> cases = {
      {"Ctrl-C then Enter keeps the path", "SCORE.ANS", 35, "\x03\r", "SCORE.ANS"},
      {"Ctrl-C first, then typing replaces", "SCORE.ANS", 35, "\x03RANK.ANS\r", "RANK.ANS"},
      {"control characters inside the typing", "x", 20, "A\x03\x01" "B\tC\x07\x1a\x1c\x7f" "D\r", "ABCD"},
      {"Ctrl-C at the end", "Path", 10, kEnd + "\x03\r", "Path"},
      {"a CP437 letter and line are text", "x", 5, "\x82\xcd\r", "\x82\xcd"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    w.machine.Type(c.keys);
    bool kept = false;
    EXPECT_EQ(InputLine(w.con, 10, 5, c.maxLen, 1, 15, c.initial, kept), c.expected);
    EXPECT_EQ(w.machine.KeysLeft(), 0u);
  }
  ConsoleWorld w;
  // Both Ctrl-C bytes are dropped; 4 replaces the 7 and 2 follows, giving 42.
  w.machine.Type("\x03" "4\x03" "2\r");
  EXPECT_EQ(InputNumber(w.con, 10, 5, 5, 1, 15, 7), 42);
}

// A field of a text stored between separators takes no separator, neither
// as the first key (the value shown stays) nor later.
TEST(InputFieldCharacters, RefusedCharactersAreDropped) {
  // The last argument lists characters the field refuses; a refused first key, like a control key,
  // leaves the value in place.
  const std::vector<LineCase> cases = {
      {"inside the typing", "name", 20, "a|b\r", "ab"},
      {"first key keeps the value", "name", 20, "|\r", "name"},
      {"at the end", "name", 20, kEnd + "||\r", "name"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    w.machine.Type(c.keys);
    bool kept = false;
    EXPECT_EQ(InputLine(w.con, 10, 5, c.maxLen, 1, 15, c.initial, kept, "|"), c.expected);
    EXPECT_EQ(w.machine.KeysLeft(), 0u);
  }
}

// One number case: the value passed in, the field width, the keys typed and the number returned.
struct NumberCase {
  const char* what;
  int32_t value;
  int maxLen;
  std::string keys;
  int32_t expected;
};

TEST(InputNumberKeys, ReadsDigitsAndKeepsTheValueOtherwise) {
  // Worked rules: End or Page Down as the first key leaves the cursor at the start and stops the
  // replace, so 1 inserted before "250" gives 1250. Any non-digit, including a minus, makes the
  // editor return the old value. 123456 in a 3-wide field shows "123", and Right, Delete leaves
  // "13". A digit string above 2147483647 reads as 0.
  const std::vector<NumberCase> cases = {
      {"typing replaces", 250, 4, "12\r", 12},
      {"a letter keeps the value", 250, 4, "12A\r", 250},
      {"three Deletes give 0", 250, 4, kDel + kDel + kDel + "\r", 0},
      {"negative kept on Enter", -5, 4, "\r", -5},
      {"negative replaced by typing", -5, 4, "7\r", 7},
      {"a minus cannot be typed", 9, 4, "-5\r", 9},
      {"Escape keeps the value", 250, 4, "99" + kEsc, 250},
      {"blanks only give 0", 250, 4, " \r", 0},
      {"the largest 32-bit number", 1, 10, "2147483647\r", 2147483647},
      {"beyond 32 bits reads as 0", 1, 10, "2147483648\r", 0},
      {"far beyond reads as 0", 1, 20, "99999999999999999999\r", 0},
      {"leading zeros", 1, 5, "00042\r", 42},
      {"End does nothing", 250, 4, kEnd + "1\r", 1250},
      {"Page Down does nothing", 250, 4, kPgDn + "1\r", 1250},
      {"Page Up does nothing", 250, 4, kRight + kPgUp + "1\r", 2150},
      {"Home goes to the start", 250, 4, kRight + kHome + "1\r", 1250},
      {"Right then Backspace", 250, 4, kRight + kRight + "\b\r", 20},
      {"an edit reads what the field holds", 123456, 3, kRight + kDel + "\r", 13},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    w.machine.Type(c.keys);
    EXPECT_EQ(InputNumber(w.con, 10, 5, c.maxLen, 1, 15, c.value), c.expected);
    EXPECT_EQ(w.machine.KeysLeft(), 0u);
  }
}

// A number wider than its field is shown cut; left with no edit it comes
// back whole, for every width the editors use.  Any edit reads the field.
TEST(InputNumberKeys, AnUntouchedFieldKeepsItsWholeValue) {
  // Keys that move or toggle but never change the text; Insert is pressed twice so the mode ends
  // as it began.
  const std::string cursorOnly = kHome + kRight + kLeft + kEnd + kPgUp + kPgDn + kIns + kIns + Ext(59);
  // Worked edits: 15000 in 3 shows "150", and Backspace at the end leaves 15. -1234567890 in 10
  // shows "-123456789", and Home, Delete takes the minus, giving 123456789. In overwrite, 9 over
  // the 2 of "123456" gives 193456.
  const std::vector<NumberCase> cases = {
      // Untouched: Enter, cursor keys, a Backspace or Delete with nothing to take, Escape.
      {"kills in 2", 1001, 2, "\r", 1001},
      {"odds in 2, cursor keys", 150, 2, cursorOnly + "\r", 150},
      {"jumps in 2, Backspace at the start", 100, 2, kHome + "\b\r", 100},
      {"odds in 3", 15000, 3, "\r", 15000},
      {"cargo in 4", 20000, 4, "\r", 20000},
      {"cargo in 4, Escape after typing", 20000, 4, "12" + kEsc, 20000},
      {"units in 6", 1234567, 6, cursorOnly + "\r", 1234567},
      {"max fighters in 9", 1234567890, 9, "\r", 1234567890},
      {"negative in 10", -1234567890, 10, "\r", -1234567890},
      {"negative in 10, Delete after the text", -1234567890, 10, kRight + kRight + kDel + kDel + "\r", -1234567890},
      {"the lowest in 11", INT32_MIN, 11, "\r", INT32_MIN},
      // Edited: the old rules, on the text the field holds.
      {"2: typing replaces", 1001, 2, "7\r", 7},
      {"2: Delete", 1001, 2, kDel + "\r", 0},
      {"3: Backspace", 15000, 3, kEnd + kRight + kRight + kRight + "\b\r", 15},
      {"4: typed in the middle", 20000, 4, kRight + "5\r", 2500},
      {"6: overwrite a digit", 1234567, 6, kIns + kRight + "9" + kIns + "\r", 193456},
      {"9: Backspace first", 1234567890, 9, "\b\r", 0},
      {"10: a letter keeps the value", 1234567890, 10, kEnd + "x\r", 1234567890},
      {"10: the negative cut, edited", -1234567890, 10, kHome + kDel + "\r", 123456789},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    w.machine.Type(c.keys);
    EXPECT_EQ(InputNumber(w.con, 10, 5, c.maxLen, 1, 15, c.value), c.expected);
    EXPECT_EQ(w.machine.KeysLeft(), 0u);
  }
}

// On leaving, the field shows the value the caller stores: a refused text
// gives the old value back on screen, a fitted number shows as fitted, a kept
// value wider than the field shows whole.
TEST(InputNumberScreen, TheFieldShowsTheValueStored) {
  // `fit` adjusts an edited value before it is stored and shown; nullptr means no adjustment.
  struct Case {
    const char* what;
    int32_t value;
    int maxLen;
    std::string keys;
    std::function<int32_t(int32_t)> fit;
    int32_t expected;
    std::string shown;  // columns 5 to 5 + maxLen
  };
  const auto capAt1000 = [](int32_t v) { return std::min(v, int32_t{1000}); };
  // The fit applies to an edited value only: 5000 kept by Enter or Escape stays 5000 under a cap
  // of 1000, while a typed 5000 becomes 1000.
  const std::vector<Case> cases = {
      {"letters refused", 250, 4, "12A\r", nullptr, 250, "250  "},
      {"minus refused", 700, 4, "-3\r", nullptr, 700, "700  "},
      {"capped", 300, 4, "5000\r", capAt1000, 1000, "1000 "},
      {"leading zeros", 9, 4, "0042\r", nullptr, 42, "42   "},
      {"a kept value is not fitted", 5000, 4, "\r", capAt1000, 5000, "5000 "},
      {"Escape shows the old value", 5000, 4, "77" + kEsc, capAt1000, 5000, "5000 "},
      {"kept whole, wider than the field", 1001, 2, "\r", nullptr, 1001, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    // Background 3 here, with foreground 15, gives the 0x3F checked after leaving.
    w.screen.SetAttr(0x30);
    w.machine.Type(c.keys);
    EXPECT_EQ(InputNumber(w.con, 5, 2, c.maxLen, 1, 15, c.value, c.fit), c.expected);
    // Exactly maxLen + 1 columns; in the last case that is "100" of the 1001 still drawn whole.
    EXPECT_EQ(w.screen.RowText(2).substr(4, static_cast<size_t>(c.maxLen) + 1), c.shown);
    // From column 5 to the row's end: the whole stored value, so a kept 1001 overruns its 2-wide
    // field.
    EXPECT_EQ(w.Row(2).substr(4), LongToStr(c.expected));
    EXPECT_EQ(w.AttrAt(5, 2), 0x3F);  // on the background the field started on
    EXPECT_EQ(w.screen.Shape(), CursorShape::Hidden);
  }
}

// A field 80 wide at column 1 has no column for its closing blank: the
// cursor after its last character is its last cell, where a typed character
// replaces the last one, and nothing reaches the next row.  Every key acts as
// in a field with room after it.
TEST(InputLineAtTheEdge, AFieldReachingColumn80KeepsItsCursorOnTheRow) {
  const std::string digits = "123456789";
  std::string full = "A";
  while (full.size() < 80) full += digits;
  full.resize(79);
  // "A" plus repeated digits cut to 79, then "H": 80 characters ending in a non-blank.
  full += "H";  // 80 characters, the last not a blank
  std::string typed82;
  for (int i = 0; i < 82; ++i) typed82 += static_cast<char>('a' + i % 26);
  std::string rightTimes79;
  for (int i = 0; i < 79; ++i) rightTimes79 += kRight;
  struct Case {
    const char* what;
    std::string initial;
    bool insert;
    std::string keys;
    std::string expected;
  };
  // With the cursor on the last cell, a typed character replaces the last one: after Right 79
  // times, Q replaces H and R replaces Q.
  const std::vector<Case> cases = {
      {"End, Z", full, true, kEnd + "Z\r", full.substr(0, 79) + "Z"},
      {"End, Z, overwriting", full, false, kEnd + "Z\r", full.substr(0, 79) + "Z"},
      {"Home, Right x79, QR", full, true, kHome + rightTimes79 + "QR\r", full.substr(0, 79) + "R"},
      {"Home, Right x79, QR, overwriting", full, false, kHome + rightTimes79 + "QR\r", full.substr(0, 79) + "R"},
      {"82 typed into an empty field", "", true, typed82 + "\r", typed82.substr(0, 79) + typed82.back()},
      {"82 typed, overwriting", "", false, typed82 + "\r", typed82.substr(0, 79) + typed82.back()},
      {"End, Left inserts before the last", full, true, kEnd + kLeft + "x\r", full.substr(0, 79) + "x"},
      {"End, Left, Delete takes the last", full, true, kEnd + kLeft + kDel + "\r", full.substr(0, 79)},
      {"End, Delete takes nothing", full, true, kEnd + kDel + "\r", full},
      {"Backspace at the end takes the last", full, true, kEnd + "\b\r", full.substr(0, 79)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    w.screen.GotoXY(1, 15);
    w.screen.Write("next row");
    w.con.insertMode = c.insert;
    int worstRow = 0;
    // Runs at every read; worstRow stays 0 if no read happened, so the check after the call also
    // proves the hook ran.
    w.machine.onRead = [&] {
      EXPECT_EQ(w.screen.CursorY(), 14);
      EXPECT_EQ(w.Row(15), "next row");
      worstRow = std::max(worstRow, w.screen.CursorY());
    };
    w.machine.Type(c.keys);
    // Column 1, row 14, 80 wide: the field fills the whole row.
    EXPECT_EQ(InputLine(w.con, 1, 14, 80, 1, 15, c.initial), c.expected);
    EXPECT_EQ(w.Row(14), c.expected);
    EXPECT_EQ(w.Row(15), "next row");
    EXPECT_EQ(worstRow, 14);
  }
}

TEST_F(InputFieldScreen, EmptyNumberShowsZero) {
  // Three Deletes empty "250"; an empty field is stored as 0 and redrawn as "0". The cursor ends
  // at 5 + 4 + 1 = 10.
  machine.Type(kDel + kDel + kDel + "\r");
  EXPECT_EQ(InputNumber(con, 5, 2, 4, 1, 15, 250), 0);
  EXPECT_EQ(screen.RowText(2).substr(4, 5), "0    ");
  EXPECT_EQ(Cursor(), (std::pair{10, 2}));
}

}  // namespace
}  // namespace vosk
