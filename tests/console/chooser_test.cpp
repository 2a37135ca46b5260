#include "console/chooser.hpp"

#include <gtest/gtest.h>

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
                      ChooseCase{Ext(67), 1, 'C', 1, false}));       // F9's scan code 67 is "C"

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

TEST_F(ChooserTest, PauseMoreLeavesSecondByteOfArrowAndErasesItself) {
  screen.GotoXY(5, 10);
  machine.Type(kUp);
  machine.onRead = [&] { EXPECT_EQ(Row(10), "      [MORE]"); };
  PauseMore(con);
  machine.onRead = nullptr;
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(Cursor(), std::make_pair(5, 10));
  EXPECT_EQ(screen.Attr() & 0x0F, 11);
  EXPECT_EQ(ReadKey(con), 72);
}

TEST_F(ChooserTest, ChooseKeyIsSilentAndTakesEnterAsFirst) {
  machine.Type("\rxqy");
  EXPECT_EQ(ChooseKey(con, "NY"), 'N');
  EXPECT_EQ(ChooseKey(con, "NY"), 'Y');
  EXPECT_EQ(Row(1), "");
}

}  // namespace
}  // namespace vosk
