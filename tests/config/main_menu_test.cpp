#include <gtest/gtest.h>

#include "config/app.hpp"
#include "console/chooser.hpp"
#include "data/game_settings.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// A game directory whose start-up has nothing to create or say.
struct QuietGameDir : TempGameDir {
  QuietGameDir() {
    GameSettings s;
    SetGameDefaults(s);
    WriteFile(Path() / "GAME.DAT", std::string(s.Bytes().begin(), s.Bytes().end()));
    WriteFile(Path() / "SHIP.DAT", std::string(146, '\0'));
    WriteFile(Path() / "PLANETS.DAT", "");
    WriteFile(Path() / "ENEMIES.DAT", "");
  }
};

class MainMenuTest : public ConsoleTest {
 protected:
  QuietGameDir dir;
  App app{con, dir.Dir()};
  int MarkRow() const {
    for (int y = 5; y <= 14; ++y)
      if (CharAt(1, y) == kCheckMark) return y;
    return 0;
  }
};

TEST_F(MainMenuTest, DrawsTitleAndItems) {
  machine.onRead = [&] {
    if (machine.reads != 1) return;
    EXPECT_EQ(Row(3), "                    VOSK CONFIGURE V2.00 Beta 4");
    EXPECT_EQ(AttrAt(18, 3), 0x17);  // the blue band starts in light grey
    EXPECT_EQ(AttrAt(21, 3), 0x1F);
    EXPECT_EQ(AttrAt(49, 3), 0x1F);  // the band ends two blanks after the version
    EXPECT_EQ(AttrAt(50, 3), 0x07);
    EXPECT_EQ(Row(5), "\xFB (G)ame Options");
    EXPECT_EQ(Row(6), "  (S)etup Nodes With BBS <= DO THIS FIRST!");
    EXPECT_EQ(AttrAt(31, 6), 4);
    EXPECT_EQ(Row(11), "  Space (C)raft Editor");
    EXPECT_EQ(Row(14), "  (Q)uit & Save");
    EXPECT_EQ(AttrAt(4, 14), 4);
    EXPECT_EQ(AttrAt(4, 5), 15);
    EXPECT_EQ(AttrAt(3, 5), 3);
    EXPECT_EQ(screen.Shape(), CursorShape::Hidden);
  };
  machine.Type("Q");
  EXPECT_EQ(RunVoskset(app), 0);
}

TEST_F(MainMenuTest, NodesReadyDropsTheTail) {
  TempGameDir::WriteFile(dir.Path() / "NODE1.DAT", "");
  machine.onRead = [&] { EXPECT_EQ(Row(6), "  (S)etup Nodes With BBS"); };
  machine.Type("q");
  EXPECT_EQ(RunVoskset(app), 0);
}

TEST_F(MainMenuTest, TheTailStaysAfterTheNodeSetupHasMadeTheNodeFiles) {
  std::vector<std::string> item2;
  machine.onRead = [&] {
    if (Row(3).find("VOSK CONFIGURE") != std::string::npos) item2.push_back(Row(6).substr(1));
  };
  machine.Type("SQQ");  // the node setup makes NODE1.DAT on its first visit
  EXPECT_EQ(RunVoskset(app), 0);
  EXPECT_TRUE(TempGameDir::Exists(dir.Path() / "NODE1.DAT"));
  ASSERT_EQ(item2.size(), 2u);  // the menu before and after the editor
  for (const std::string& row : item2) EXPECT_EQ(row, " (S)etup Nodes With BBS <= DO THIS FIRST!");
}

TEST_F(MainMenuTest, ArrowsWrapAtBothEnds) {
  std::vector<int> rows;
  machine.onRead = [&] {
    if (machine.reads % 2 == 1) rows.push_back(MarkRow());
  };
  machine.Type(kUp + kDown + kDown + kUp + kUp + "Q");
  EXPECT_EQ(RunVoskset(app), 0);
  EXPECT_EQ(rows, (std::vector<int>{5, 14, 5, 6, 5, 14}));
}

TEST_F(MainMenuTest, LeavingWithQOrEscapeWritesTheClosingLines) {
  for (const std::string& key : {std::string("Q"), kEsc}) {
    ConsoleWorld w;
    App a{w.con, dir.Dir()};
    w.machine.Type(key);
    EXPECT_EQ(RunVoskset(a), 0);
    EXPECT_EQ(w.Row(23), "  Saving changes.  Thanks for using this product.");
    EXPECT_EQ(w.AttrAt(3, 23), 10);
    EXPECT_EQ(w.screen.CursorY(), 25);
    EXPECT_EQ(w.screen.Shape(), CursorShape::Underline);
    EXPECT_EQ(w.screen.Attr(), w.con.startAttr);
  }
}

TEST_F(MainMenuTest, MarkReturnsToTheLineOfTheEditorJustUsed) {
  std::vector<int> rows;
  machine.onRead = [&] {
    if (Row(3).find("VOSK CONFIGURE") != std::string::npos) rows.push_back(MarkRow());
  };
  // The player editor (no TRADER.DAT: its not-found screen waits for a key),
  // then Space runs it again, then Enter.
  machine.Type("U" " " " " " " "\r" " ");
  machine.Type(kDown + "Q");
  EXPECT_EQ(RunVoskset(app), 0);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], 5);
  EXPECT_EQ(rows[1], 9);
  EXPECT_EQ(rows[2], 9);
  EXPECT_EQ(rows[3], 9);
}

// The reset's question takes an extended key whole: Page Down answers no,
// and its scan code (81, "Q") does not reach the menu, which goes on.
TEST_F(MainMenuTest, AnExtendedKeyAtTheResetQuestionIsANo) {
  machine.Type("R" + kPgDn + kDown + "Q");
  EXPECT_EQ(RunVoskset(app), 0);
  EXPECT_EQ(machine.KeysLeft(), 0u);
  EXPECT_TRUE(TempGameDir::Exists(dir.Path() / "PLANETS.DAT"));
}

TEST_F(MainMenuTest, RunningOutOfMemoryIsRunTimeError203) {
  machine.onRead = [] { throw std::bad_alloc(); };
  EXPECT_EQ(RunVoskset(app), 203);
  EXPECT_TRUE(Wrote(*this, "  ** ABNORMAL EXIT **\n\n  ERROR : 203 Heap overflow error\n\n"));
}

}  // namespace
}  // namespace vosk
