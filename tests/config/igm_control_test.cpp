// The IGM control end to end over a small PLANETS.DAT and MAIL\IGMn.DAT
// files made here: the screen row by row, every action with its keys, and the
// list files byte for byte afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "planet_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;
namespace fs = std::filesystem;

std::string Entries(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "Igm " + std::to_string(i) + "|C:\\IGM" + std::to_string(i) + "|\r\n";
  return s;
}

class IgmControlTest : public PlanetWorld {
 protected:
  IgmControlTest() {
    fs::create_directory(dir.Path() / "MAIL");
    WritePlanets({TestPlanet(1), TestPlanet(2), TestPlanet(3)});
  }

  fs::path Igm(int n) const { return dir.Path() / "MAIL" / ("IGM" + std::to_string(n) + ".DAT"); }
  void PutIgm(int n, const std::string& bytes) const { TempGameDir::WriteFile(Igm(n), bytes); }
  std::string IgmBytes(int n) const { return TempGameDir::ReadFile(Igm(n)); }
  bool HasIgm(int n) const { return TempGameDir::Exists(Igm(n)); }

  void Run(const std::string& keys) {
    machine.Type(keys);
    IgmControl(app);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
  int MarkRow() const {
    for (int y = 8; y <= 18; ++y)
      if (CharAt(1, y) == kCheckMark) return y;
    return 0;
  }
  static std::string SlotRow(int k, const std::string& name, const std::string& path, const std::string& special) {
    std::string row = "  (" + std::to_string(k) + ") " + Pad(name, 17) + " " + Pad(path, 35) + "  " + special;
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  }
  static std::string Pad(const std::string& s, size_t w) { return s.substr(0, w) + std::string(w - std::min(w, s.size()), ' '); }
};

TEST_F(IgmControlTest, DrawsThePlanetsSlotsRowByRow) {
  PlanetRecord deleted = TestPlanet(1);
  deleted.Set(planet::Name, "A planet whose name is longer than thirty");
  deleted.Set(planet::Deleted, true);
  WritePlanets({deleted, TestPlanet(2), TestPlanet(3)});
  PutIgm(1, "Tavern Brawl|C:\\DOORS\\BRAWL\\BRAWL.BAT|NOSHOW\r\n\r\nA name of more than seventeen|p|NOLOCATION\r\n");
  AtRead(1, [&] {
    EXPECT_TRUE(Wrote(*this, "Reading IGM data..."));
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(3), std::string(27, ' ') + "EDITTING PLANET 1 OF 3");
    EXPECT_EQ(AttrAt(28, 3), 0x1F);
    EXPECT_EQ(Row(4), "  Planet Name : A planet whose name is longer   [DELETED]");
    EXPECT_EQ(AttrAt(49, 4), 0x84);  // the brackets blink red
    EXPECT_EQ(AttrAt(50, 4), 0x06);
    EXPECT_EQ(Row(5), "");
    EXPECT_EQ(Row(6), "   #  Name              Path                                 Special");
    EXPECT_EQ(Row(7), "");
    EXPECT_EQ(Row(8), std::string("\xFB").append(SlotRow(1, "Tavern Brawl", "C:\\DOORS\\BRAWL\\BRAWL.BAT", "NOSHOW").substr(1)));
    EXPECT_EQ(AttrAt(7, 8), 0x09);
    EXPECT_EQ(AttrAt(25, 8), 0x0B);  // the path in light cyan
    EXPECT_EQ(Row(9), SlotRow(2, "A name of more th", "p", "NOLOCATION"));
    for (int k = 3; k <= 8; ++k) EXPECT_EQ(Row(7 + k), "  (" + std::to_string(k) + ") EMPTY");
    EXPECT_EQ(AttrAt(7, 10), 0x04);  // EMPTY in red
    EXPECT_EQ(Row(16), "  ([) Back");
    EXPECT_EQ(Row(17), "  (]) Forward");
    EXPECT_EQ(Row(18), "  (Q) Quit");
    for (int y = 19; y <= 22; ++y) EXPECT_EQ(Row(y), "") << y;
    EXPECT_EQ(Row(23), "      Press DELETE to remove, C to copy and M to move an IGM.");
    EXPECT_EQ(MarkRow(), 8);
  });
  // Planet 2 has no list: the install hint shows.
  AtRead(2, [&] {
    EXPECT_EQ(Row(3), std::string(27, ' ') + "EDITTING PLANET 2 OF 3");
    EXPECT_EQ(Row(4), "  Planet Name : Planet 2");
    EXPECT_EQ(Row(8), "\xFB (1) EMPTY");
    EXPECT_EQ(Row(19), "");
    EXPECT_EQ(Row(20), "  No IGM's currently installed on this planet.  Use the config program");
    EXPECT_EQ(Row(21), "  included with the IGM to install.");
    EXPECT_EQ(Row(23), "      Press DELETE to remove, C to copy and M to move an IGM.");
  });
  Run("]Q");
  EXPECT_EQ(app.game.planetCount, 3);
}

TEST_F(IgmControlTest, PagesWithoutWrapAroundAndQuitsOnQ) {
  std::vector<std::string> headers;
  machine.onRead = [&] { headers.push_back(Row(3).substr(27)); };
  Run("[]]]][" + kEsc + "q");
  EXPECT_EQ(headers, (std::vector<std::string>{"EDITTING PLANET 1 OF 3", "EDITTING PLANET 1 OF 3",
                                               "EDITTING PLANET 2 OF 3", "EDITTING PLANET 3 OF 3",
                                               "EDITTING PLANET 3 OF 3", "EDITTING PLANET 3 OF 3",
                                               "EDITTING PLANET 2 OF 3", "EDITTING PLANET 2 OF 3"}));
}

TEST_F(IgmControlTest, CopiesToTheSamePlanetAndToOneWithEightEntries) {
  PutIgm(1, "Tavern|C:\\TAV|NOSHOW\r\n");
  PutIgm(2, Entries(1, 8));
  AtRead(2, [&] {
    EXPECT_NE(Row(9).find(" Copy IGM "), std::string::npos);  // the title in the box's top edge
    EXPECT_EQ(Row(11).substr(29, 19), "Copy to planet # : ");
    EXPECT_EQ(Row(11).substr(49, 1), "0");
  });
  // Copy slot 1 to planet 1 (shows in slot 2), then to planet 2, then go to
  // planet 2, where the copied line is ninth and not shown.
  AtRead(4, [&] { EXPECT_EQ(Row(9), SlotRow(2, "Tavern", "C:\\TAV", "NOSHOW")); });
  AtRead(8, [&] {
    EXPECT_EQ(Row(15), SlotRow(8, "Igm 8", "C:\\IGM8", ""));
    EXPECT_EQ(Row(16), "  ([) Back");
  });
  Run("C1\r" "c2\r" "]Q");
  EXPECT_EQ(IgmBytes(1), "Tavern|C:\\TAV|NOSHOW\r\nTavern|C:\\TAV|NOSHOW\r\n");
  EXPECT_EQ(IgmBytes(2), Entries(1, 8) + "Tavern|C:\\TAV|NOSHOW\r\n");
}

TEST_F(IgmControlTest, CopyToANumberOutsideThePlanetsDoesNothing) {
  PutIgm(1, "Tavern|C:\\TAV|\r\n");
  Run("C0\rC4\rC99\rC\x1bQ");
  EXPECT_EQ(IgmBytes(1), "Tavern|C:\\TAV|\r\n");
  EXPECT_FALSE(HasIgm(4));
  EXPECT_FALSE(HasIgm(99));
  EXPECT_FALSE(HasIgm(0));
}

TEST_F(IgmControlTest, MovingTheOnlyEntryLeavesNoListBehind) {
  PutIgm(1, "Tavern|C:\\TAV|NOLOCATION\r\n");
  PutIgm(3, "Old|C:\\OLD|\r\n");
  AtRead(2, [&] {
    EXPECT_NE(Row(9).find(" Move IGM "), std::string::npos);
    EXPECT_EQ(Row(11).substr(29, 19), "Move to planet # : ");
  });
  AtRead(4, [&] { EXPECT_EQ(Row(8), "\xFB (1) EMPTY"); });
  Run("m3\rQ");
  EXPECT_EQ(IgmBytes(3), "Old|C:\\OLD|\r\nTavern|C:\\TAV|NOLOCATION\r\n");
  // The emptied list was rewritten empty, and showing the planet again
  // deleted it.
  EXPECT_FALSE(HasIgm(1));
}

TEST_F(IgmControlTest, MoveToTheSamePlanetOrNowhereDoesNothing) {
  PutIgm(2, "Tavern|C:\\TAV|\r\n");
  Run("]M2\rM7\rQ");
  EXPECT_EQ(IgmBytes(2), "Tavern|C:\\TAV|\r\n");
  EXPECT_FALSE(HasIgm(7));
}

TEST_F(IgmControlTest, RemoveAsksYesOrNoStartingAtNo) {
  PutIgm(1, "First|C:\\ONE|\r\n" "Second|C:\\TWO|NOSHOW\r\n" "\r\n" "Third|C:\\THREE|\r\n");
  AtRead(5, [&] {
    EXPECT_NE(Row(9).find(" Remove IGM "), std::string::npos);
    EXPECT_EQ(Row(11).substr(32, 14), "Delete Second?");
    EXPECT_EQ(Row(13).substr(32, 14), "-=NO=-   YES  ");
    EXPECT_EQ(AttrAt(33, 13), 0x3A);  // -= light green on cyan
    EXPECT_EQ(AttrAt(35, 13), 0x3F);  // NO white on cyan
    EXPECT_EQ(AttrAt(42, 13), 0x1F);  // YES white on blue
  });
  AtRead(9, [&] {
    EXPECT_EQ(Row(13).substr(32, 14), "  NO   -=YES=-");
    EXPECT_EQ(AttrAt(35, 13), 0x1F);
    EXPECT_EQ(AttrAt(42, 13), 0x34);  // YES red on cyan
  });
  // Slot 2: NO (the untouched answer), NO again after two toggles, Escape,
  // then YES by the Right arrow.
  Run(kDown + kDel + "\r" + kDel + "64\r" + kDel + "x" + kEsc + kDel + kRight + "\rQ");
  EXPECT_EQ(IgmBytes(1), "First|C:\\ONE|\r\nThird|C:\\THREE|\r\n");
}

TEST_F(IgmControlTest, RemoveWithNoLeavesTheFileAsItWas) {
  const std::string before = "First|C:\\ONE|\r\n\r\nSecond|C:\\TWO|\r\n";
  PutIgm(1, before);
  Run(kDel + "\r" + kDel + "KK\r" + kDel + "m\rQ");  // lower-case m is no toggle
  EXPECT_EQ(IgmBytes(1), before);
}

TEST_F(IgmControlTest, EditingAnEmptySlotCreatesTheList) {
  AtRead(2, [&] {
    EXPECT_NE(Row(6).find(" EDITTING IGM SETTINGS "), std::string::npos);
    EXPECT_EQ(Row(7).substr(7, 9), " Name    ");
    EXPECT_EQ(Row(8).substr(7, 9), " Path    ");
    EXPECT_EQ(Row(9).substr(7, 9), " Special ");
  });
  AtRead(31, [&] {
    EXPECT_EQ(Row(7).substr(7, 16), " Name    Dungeon");
    EXPECT_EQ(Row(8).substr(7, 29), " Path    D:\\GAMES\\DUNGEON.BAT");
    // The title is cut to the boxes' 30 characters.
    EXPECT_NE(Row(9).find(" HOW IS IT LISTED IN GAME STATS "), std::string::npos);
    EXPECT_EQ(Row(10).substr(34, 8), "\xFB Normal");
    EXPECT_EQ(Row(11).substr(36, 28), "Shows name, but not location");
    EXPECT_EQ(Row(12).substr(36, 22), "Doesn't list it at all");
  });
  Run("\r" "Dungeon\r" "D:\\GAMES\\DUNGEON.BAT\r" "2" "Q");
  EXPECT_EQ(IgmBytes(1), "Dungeon|D:\\GAMES\\DUNGEON.BAT|NOLOCATION\r\n");
}

TEST_F(IgmControlTest, EditChangesTheEntryInPlaceAndTheListingMode) {
  PutIgm(1, "One|C:\\ONE|\r\nTwo|C:\\TWO|NOSHOW\r\n");
  // Slot 2: the listing chooser starts on item 3 (NOSHOW); Enter keeps it.
  AtRead(10, [&] { EXPECT_EQ(CharAt(35, 12), kCheckMark); });
  Run(kDown + "\r" "Deux\r" "\r" "\r" "Q");
  EXPECT_EQ(IgmBytes(1), "One|C:\\ONE|\r\nDeux|C:\\TWO|NOSHOW\r\n");
}

// "|" separates the fields of an entry: typed into the name or the path it
// is not taken, so the entry reads back as it was typed, path kept.
TEST_F(IgmControlTest, NameAndPathTakeNoSeparator) {
  PutIgm(1, "One|C:\\ONE|\r\n");
  Run("\r" "a|b\r" + kEnd + "|X\r" "\r" "Q");
  EXPECT_EQ(IgmBytes(1), "ab|C:\\ONEX|\r\n");
  Run("\r" "|\r" "|\r" "\r" "Q");  // a "|" as the first key does not replace the value
  EXPECT_EQ(IgmBytes(1), "ab|C:\\ONEX|\r\n");
}

TEST_F(IgmControlTest, AnInstallersListingWordStaysUnlessTheSysopPicksOne) {
  PutIgm(1, "One|C:\\ONE|HIDDEN\r\n");
  Run("\r\r\r" + kEsc + "Q");
  EXPECT_EQ(IgmBytes(1), "One|C:\\ONE|HIDDEN\r\n");
  Run("\r\r\r\rQ");
  EXPECT_EQ(IgmBytes(1), "One|C:\\ONE|\r\n");
}

TEST_F(IgmControlTest, ClearingTheNameWritesNothing) {
  const std::string before = "One|C:\\ONE|NOSHOW\r\n\r\nTwo|C:\\TWO|\r\n";
  PutIgm(1, before);
  AtRead(4, [&] { EXPECT_EQ(Row(8), std::string("\xFB").append(SlotRow(1, "One", "C:\\ONE", "NOSHOW").substr(1))); });
  Run("\r" + kBackspace + "\rQ");
  EXPECT_EQ(IgmBytes(1), before);
  // On an empty slot nothing is created either.
  Run(kDown + kDown + "\r\rQ");
  EXPECT_EQ(IgmBytes(1), before);
}

TEST_F(IgmControlTest, ActionsOnNothingSayHuh) {
  PutIgm(1, "One|C:\\ONE|\r\n");
  struct Case {
    std::string keys;
    std::string message;
  };
  const std::vector<Case> cases = {
      {kDown + "C", "Why the hell would you want to copy nothing?"},
      {kUp + "c", "Why the hell would you want to copy nothing?"},  // the mark on Quit
      {kDown + "M", "Um sure.  We'll just move an empty slot..."},
      {kDown + kDel, "It's pretty much as deleted as it's gonna get."},
  };
  for (const auto& c : cases) {
    app.igmSlotItem = 1;
    std::string seen;
    machine.onRead = [&] {
      if (seen.empty() && Row(9).find(" Huh? ") != std::string::npos) seen = Row(11);
    };
    // Any key closes the box, an extended one whole: the Right arrow's
    // second byte is no M for the chooser.
    Run(c.keys + kRight + "Q");
    EXPECT_NE(seen.find(c.message), std::string::npos) << c.message << " / " << seen;
    EXPECT_EQ(IgmBytes(1), "One|C:\\ONE|\r\n");
    EXPECT_FALSE(HasIgm(2));
  }
}

TEST_F(IgmControlTest, TheRightArrowIsNoMoveAndTheSlotItemIsKeptBetweenRuns) {
  PutIgm(1, "One|C:\\ONE|\r\n");
  con.hotkeyItem = 4;
  Run(kRight + kDown + kDown + kEsc + "Q");
  EXPECT_EQ(app.igmSlotItem, 3);
  EXPECT_EQ(con.hotkeyItem, 4);  // the menus' own item is not touched
  AtRead(1, [&] { EXPECT_EQ(MarkRow(), 10); });
  Run("Q");
}

TEST_F(IgmControlTest, APlanetCopiedToDuringTheRunStillShowsTheInstallHint) {
  PutIgm(1, "One|C:\\ONE|\r\n");
  AtRead(5, [&] {
    EXPECT_EQ(Row(8), std::string("\xFB").append(SlotRow(1, "One", "C:\\ONE", "").substr(1)));
    EXPECT_EQ(Row(20), "  No IGM's currently installed on this planet.  Use the config program");
  });
  Run("C2\r]Q");
}

TEST_F(IgmControlTest, EveryPlanetPastTheHundredthIsShownAndCanBeATarget) {
  std::string bytes;
  for (int n = 1; n <= 120; ++n) bytes += BytesOf(TestPlanet(n));
  TempGameDir::WriteFile("PLANETS.DAT", bytes);
  PutIgm(1, "One|C:\\ONE|\r\n");
  PutIgm(115, "Far|C:\\FAR|\r\n");
  AtRead(120, [&] {
    EXPECT_EQ(Row(3), std::string(27, ' ') + "EDITTING PLANET 115 OF 120");
    EXPECT_EQ(Row(4), "  Planet Name : Planet 115");
    EXPECT_EQ(Row(9), SlotRow(2, "One", "C:\\ONE", ""));
    EXPECT_EQ(Row(20), "");  // it had a list at the start
  });
  Run("C115\r" + std::string(114, ']') + "Q");
  EXPECT_EQ(IgmBytes(115), "Far|C:\\FAR|\r\nOne|C:\\ONE|\r\n");
}

TEST_F(IgmControlTest, StopsWhenPlanetsDatIsMissingOrHasNoPlanet) {
  fs::remove(dir.Path() / "PLANETS.DAT");
  ExpectStop([&] { Run(""); });
  EXPECT_TRUE(Wrote(*this, "PLANETS.DAT not found!\nHalting!\n"));
  transcript.clear();
  TempGameDir::WriteFile("PLANETS.DAT", "short");
  ExpectStop([&] { Run(""); });
  EXPECT_TRUE(Wrote(*this, "An error occurred reading PLANETS.DAT!\nHalting!!!\n"));
}

TEST_F(IgmControlTest, LeavesTheEditorsPlanetBufferAlone) {
  app.game.currentPlanet = TestPlanet(9);
  Run("Q");
  EXPECT_EQ(BytesOf(app.game.currentPlanet), BytesOf(TestPlanet(9)));
}

}  // namespace
}  // namespace vosk
