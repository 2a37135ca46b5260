#include "console/chooser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class ChooserTest : public ConsoleTest {
 protected:
  // A four-item menu with its marks in column 3 from row 5.
  uint8_t Choose(const std::string& keys, int start = 0) {
    machine.Type(keys);
    return ChooseHotkey(con, "ABCD", 3, 5, start);
  }
  int MarkRow() const {
    for (int y = 1; y <= 25; ++y)
      if (CharAt(3, y) == kCheckMark) return y;
    return 0;
  }
};

struct ChooseCase {
  std::string keys;
  int start;
  uint8_t result;
  int itemAfter;
  bool deleted;
};

class ChooseTable : public ChooserTest, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(ChooseTable, ReturnsKeyAndKeepsItem) {
  const ChooseCase& c = GetParam();
  EXPECT_EQ(Choose(c.keys, c.start), c.result);
  EXPECT_EQ(con.hotkeyItem, c.itemAfter);
  EXPECT_EQ(con.hotkeyDeleted, c.deleted);
  EXPECT_EQ(machine.KeysLeft(), 0u);
  EXPECT_EQ(MarkRow(), 0);  // the mark is erased at the end
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChooseTable,
    ::testing::Values(ChooseCase{"c", 1, 'C', 1, false},        // a letter does not move the item
                      ChooseCase{"C", 2, 'C', 2, false},
                      ChooseCase{"\r", 3, 'C', 3, false},       // Enter takes the item under the mark
                      ChooseCase{" ", 4, 'D', 4, false},
                      ChooseCase{kDown + kDown + "\r", 1, 'C', 3, false},
                      ChooseCase{kUp + "\r", 1, 'D', 4, false},   // wraps to the last
                      ChooseCase{kDown + " ", 4, 'A', 1, false},  // wraps to the first
                      ChooseCase{"\x1b", 2, 27, 2, false},
                      ChooseCase{kDel, 2, 'B', 2, true},
                      ChooseCase{"xz9b", 1, 'B', 1, false},       // keys outside the set are ignored
                      ChooseCase{Ext('h') + "\r", 2, 'A', 1, false},  // 104 upper-cased is 72: Up
                      ChooseCase{Ext('s'), 3, 'C', 3, true},          // 115 upper-cased is 83: Delete
                      ChooseCase{Ext(67) + "\r", 1, 'A', 1, false}));  // F9's scan code 67 is not "C"

TEST_F(ChooserTest, MarkFollowsArrowsAndStaysAfterIgnoredKey) {
  machine.onRead = [&] {
    if (machine.reads == 1) { EXPECT_EQ(MarkRow(), 6); }
    if (machine.reads == 3) { EXPECT_EQ(MarkRow(), 7); }
    if (machine.reads == 4) { EXPECT_EQ(MarkRow(), 7); }  // after the ignored z
  };
  EXPECT_EQ(Choose(kDown + "z\r", 2), 'C');
  EXPECT_EQ(CharAt(3, 6), ' ');
}

TEST_F(ChooserTest, EmptyKeySetOnlySetsTheItem) {
  EXPECT_EQ(ChooseHotkey(con, "", 3, 5, 4), 0);
  EXPECT_EQ(machine.reads, 0);
  EXPECT_EQ(Choose("\r", 0), 'D');
}

TEST_F(ChooserTest, ItemBeyondAShorterMenuStartsAtTheFirst) {
  con.hotkeyItem = 9;
  EXPECT_EQ(Choose("\r", 0), 'A');
}

// Every extended key the decoder makes, in a menu whose keys are the
// characters of all their scan codes: none chooses by its scan code; Up and
// Down move the mark, Home and End put it on the first and last item,
// Delete chooses the current one.  The menu then answers Enter with the
// item under the mark.
TEST_F(ChooserTest, ExtendedKeysNeverActAsTheirScanCode) {
  const std::string menu = "\x03\x0f;<=>?@ABCDGHIKMOPQRS";  // 3, 15, 59-68, 71-83
  const int last = static_cast<int>(menu.size());
  struct Case {
    uint8_t scan;
    int itemAfter;
    bool chooses;  // Delete: chooses at once
  };
  std::vector<Case> cases;
  for (char c : menu) cases.push_back({static_cast<uint8_t>(c), 2, false});
  for (Case& c : cases) {
    if (c.scan == 72) c.itemAfter = 1;
    if (c.scan == 80) c.itemAfter = 3;
    if (c.scan == 71) c.itemAfter = 1;
    if (c.scan == 79) c.itemAfter = last;
    if (c.scan == 83) c.chooses = true;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.scan});
    ConsoleWorld w;
    w.machine.Type(Ext(c.scan) + (c.chooses ? "" : "\r"));
    int markRow = 0;
    w.machine.onRead = [&] {
      if (w.machine.reads != 3) return;  // after the extended key
      for (int y = 1; y <= 25; ++y)
        if (w.CharAt(1, y) == kCheckMark) markRow = y;
    };
    const uint8_t key = ChooseHotkey(w.con, menu, 1, 1, 2);
    EXPECT_EQ(key, static_cast<uint8_t>(menu[static_cast<size_t>(c.itemAfter - 1)]));
    EXPECT_EQ(w.con.hotkeyItem, c.itemAfter);
    EXPECT_EQ(w.con.hotkeyDeleted, c.chooses);
    if (!c.chooses) {
      EXPECT_EQ(markRow, c.itemAfter);
    }
    EXPECT_EQ(w.machine.KeysLeft(), 0u);
  }
}

// The chooser with action keys: Right (77, "M") and Insert (82, "R") act as
// nothing, while the letters typed do.
TEST_F(ChooserTest, ActionKeysAreTypedNotScanCodes) {
  int item = 2;
  uint8_t action = 0;
  machine.Type(Ext(77) + Ext(82) + Ext(79) + "\r" + "m");
  EXPECT_EQ(ChooseWithActions(con, "123", 1, 5, item, "CMR", action), '3');
  EXPECT_EQ(action, 0);
  EXPECT_EQ(item, 3);
  EXPECT_EQ(ChooseWithActions(con, "123", 1, 5, item, "CMR", action), '3');
  EXPECT_EQ(action, 'M');
}

// The pause takes a whole key: an arrow's scan code is not left behind for
// the next reader to take as a letter (Right's 77 would be "M").
TEST_F(ChooserTest, PauseMoreTakesAWholeKeyAndErasesItself) {
  screen.GotoXY(5, 10);
  machine.Type(kRight + "x");
  machine.onRead = [&] { EXPECT_EQ(Row(10), "      [MORE]"); };
  PauseMore(con);
  machine.onRead = nullptr;
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(Cursor(), std::make_pair(5, 10));
  EXPECT_EQ(screen.Attr() & 0x0F, 11);
  EXPECT_EQ(ReadKey(con), 'x');
}

TEST_F(ChooserTest, ChooseKeyIsSilentAndTakesEnterAsFirst) {
  machine.Type("\rxqy");
  EXPECT_EQ(ChooseKey(con, "NY"), 'N');
  EXPECT_EQ(ChooseKey(con, "NY"), 'Y');
  EXPECT_EQ(Row(1), "");
  // Page Down (81) and Insert (82) are not "Q" and "R".
  machine.Type(Ext(81) + Ext(82) + "a");
  EXPECT_EQ(ChooseKey(con, "QAR"), 'A');
  EXPECT_EQ(machine.KeysLeft(), 0u);
}

TEST_F(ChooserTest, ReadWholeKeyGivesAnExtendedKeyAsZero) {
  machine.Type(Ext(81) + "q");
  EXPECT_EQ(ReadWholeKey(con), 0);
  EXPECT_EQ(ReadWholeKey(con), 'q');
  EXPECT_EQ(machine.KeysLeft(), 0u);
}

}  // namespace
}  // namespace vosk
