// The player editor over a small TRADER.DAT made here: the screen, every
// key, paging both ways, the search, the blown-up fix, the missing file and
// the sharing with a running game.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "config/editors.hpp"
#include "data/game_settings.hpp"
#include "platform/dos_file.hpp"
#include "player_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

constexpr uint8_t kReadDenyNone = 0x40, kWriteDenyNone = 0x41, kWriteExclusive = 0x11;

class PlayerEditorTest : public PlayerWorld {
 protected:
  const PlayerRecord p1 = TestPlayer(1), p2 = TestPlayer(2), p3 = TestPlayer(3);

  void Edit(const std::string& keys) {
    machine.Type(keys);
    PlayerEditor(app);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
  std::string Title() const { return Row(1).substr(27); }
};

// One run of the editor in a world of its own, over the players given; the
// screen it leaves is the last one drawn.
struct OneRun {
  ConsoleWorld w;
  App app;
  OneRun(const std::string& gameDir, int32_t timeDat, const std::string& keys) : app(w.con, gameDir) {
    app.timeDatValue = timeDat;
    w.machine.Type(keys);
    PlayerEditor(app);
    EXPECT_EQ(w.machine.KeysLeft(), 0u) << keys;
  }
};

TEST_F(PlayerEditorTest, DrawsEveryLineWithItsColours) {
  PlayerRecord p = p2;
  p.Set(player::Male, uint8_t{2});
  p.Set(player::Cloaked, true);
  p.Set(player::CloakedOn, 77);
  p.Set(player::OnNow, true);
  p.Set(player::Organization, uint8_t{7});
  p.Set(player::ShipModel, "BLOWN UP");
  p.Set(player::LastPlayedDay, int16_t{1100});
  p.Set(player::Experience, 1234567);
  WritePlayers({p1, p, p3});
  app.timeDatValue = 100;
  AtRead(2, [&] {
    EXPECT_EQ(Row(1), std::string(27, ' ') + "EDITTING PLAYER 2 OF 3");
    EXPECT_EQ(AttrAt(28, 1), 0x1F);
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "\xFB (A) Player Name          : Player 2  (played -1,000 days ago");
    EXPECT_EQ(Row(4), "  (B) Player Real Name     : Real 2");
    EXPECT_EQ(Row(5), "  (C) Trader is Female [CLOAKED ON 77] On Now");
    EXPECT_EQ(Row(6), "  (D) Experience     : 1,234,567");
    EXPECT_EQ(Row(7), "  (E) Current Planet : 2");
    EXPECT_EQ(Row(8), "  (F) Space Bucks    : 2,000");
    EXPECT_EQ(Row(9), "  (G) Bank Bucks     : 40,000");
    EXPECT_EQ(Row(10), "  (H) Edit Cargo, Fighters, Shields");
    EXPECT_EQ(Row(11), "  (I) Hyper Power    : 10");
    EXPECT_EQ(Row(12), "  (J) Edit Ship");
    EXPECT_EQ(Row(13), "  (K) Player Deleted? No");
    EXPECT_EQ(Row(14), "  (L) Organization? Maraken");
    EXPECT_EQ(Row(15), "  (M) Search Options");
    EXPECT_EQ(Row(16), "  (N) Fix blown up player");
    EXPECT_EQ(Row(17), "  (]) Move forward a player");
    EXPECT_EQ(Row(18), "  ([) Move backwards a player");
    EXPECT_EQ(Row(19), "  (Q)uit");
    EXPECT_EQ(Row(20), "");
    // (A) Player Name : handle (played N days ago
    for (auto [x, attr] : {std::pair{3, 1}, {4, 15}, {5, 1}, {7, 9}, {28, 1}, {30, 15}, {40, 9}, {48, 11}, {55, 9}})
      EXPECT_EQ(AttrAt(x, 3), attr) << x;
    // Trader is Female [CLOAKED ON 77] On Now
    for (auto [x, attr] : {std::pair{7, 9}, {17, 13}, {24, 8}, {25, 7}, {38, 7}, {40, 0x84}})
      EXPECT_EQ(AttrAt(x, 5), attr) << x;
    EXPECT_EQ(AttrAt(24, 6), 15);  // the numbers in white
    EXPECT_EQ(AttrAt(23, 13), 4);  // No
    EXPECT_EQ(AttrAt(21, 14), 4);  // Maraken
    EXPECT_EQ(AttrAt(11, 16), 0x84);  // blown up
    EXPECT_EQ(AttrAt(20, 16), 9);
    EXPECT_EQ(AttrAt(4, 19), 15);
    EXPECT_EQ(AttrAt(6, 19), 9);
  });
  Edit("]Q");
}

TEST_F(PlayerEditorTest, LinesThatDependOnTheRecord) {
  struct Case {
    const char* what;
    std::function<void(PlayerRecord&)> change;
    int32_t timeDat;
    int row;
    std::string text;
    int column = 0, attr = 0;  // one cell's colour, when column is set
  };
  const Case cases[] = {
      {"male", [](PlayerRecord&) {}, 0, 5, "  (C) Trader is Male", 17, 9},
      {"female at 0", [](PlayerRecord& p) { p.Set(player::Male, uint8_t{0}); }, 0, 5, "  (C) Trader is Female", 17, 13},
      {"cloaked only", [](PlayerRecord& p) { p.Set(player::Cloaked, true); p.Set(player::CloakedOn, -4); },
       0, 5, "  (C) Trader is Male [CLOAKED ON -4]"},
      {"on now only", [](PlayerRecord& p) { p.Set(player::OnNow, true); }, 0, 5, "  (C) Trader is Male On Now", 23, 0x84},
      {"none", [](PlayerRecord& p) { p.Set(player::Organization, uint8_t{0}); }, 0, 14, "  (L) Organization? None", 21, 10},
      {"alliance", [](PlayerRecord&) {}, 0, 14, "  (L) Organization? The Alliance", 21, 15},
      {"maraken", [](PlayerRecord& p) { p.Set(player::Organization, uint8_t{2}); }, 0, 14, "  (L) Organization? Maraken", 21, 4},
      {"deleted", [](PlayerRecord& p) { p.Set(player::PlayerDeleted, true); }, 0, 13, "  (K) Player Deleted? Yes", 23, 15},
      {"not blown up", [](PlayerRecord&) {}, 0, 16, "      Player is not blown up.", 7, 9},
      {"case differs", [](PlayerRecord& p) { p.Set(player::ShipModel, "Blown Up"); }, 0, 16, "      Player is not blown up."},
      {"trailing blank", [](PlayerRecord& p) { p.Set(player::ShipModel, "BLOWN UP "); }, 0, 16, "      Player is not blown up."},
      {"no TIME.DAT, day 0", [](PlayerRecord&) {}, 0, 3, "  (A) Player Name          : Player 1  (played 0 days ago"},
      {"thousands", [](PlayerRecord& p) { p.Set(player::LastPlayedDay, int16_t{1}); }, 70000, 3,
       "  (A) Player Name          : Player 1  (played 69,999 days ago"},
      {"day sign-extended", [](PlayerRecord& p) { p.Set(player::LastPlayedDay, int16_t{-5}); }, 10, 3,
       "  (A) Player Name          : Player 1  (played 15 days ago"},
      {"lowest day", [](PlayerRecord& p) { p.Set(player::LastPlayedDay, int16_t{-32768}); }, 0, 3,
       "  (A) Player Name          : Player 1  (played 32,768 days ago"},
      {"ahead of the counter", [](PlayerRecord& p) { p.Set(player::LastPlayedDay, int16_t{30}); }, 12, 3,
       "  (A) Player Name          : Player 1  (played -18 days ago"},
      {"32-bit wrap", [](PlayerRecord& p) { p.Set(player::LastPlayedDay, int16_t{1}); }, INT32_MIN, 3,
       "  (A) Player Name          : Player 1  (played 2,147,483,647 days ago"},
  };
  for (const Case& c : cases) {
    PlayerRecord p = p1;
    c.change(p);
    WritePlayers({p});
    OneRun run(dir.Dir(), c.timeDat, "Q");
    EXPECT_EQ(run.w.Row(c.row), c.text) << c.what;
    if (c.column) {
      EXPECT_EQ(run.w.AttrAt(c.column, c.row), c.attr) << c.what;
    }
    EXPECT_EQ(FileBytes(), BytesOf(p)) << c.what;  // written back untouched
  }
}

TEST_F(PlayerEditorTest, EachEditWritesTheWholeRecordWithOnlyItsField) {
  using namespace player;
  struct Case {
    std::string keys;
    std::function<void(PlayerRecord&)> before;  // the stored player 1
    std::function<void(PlayerRecord&)> after;   // what the edit makes of it
  };
  const auto none = [](PlayerRecord&) {};
  const Case cases[] = {
      {"Q", none, none},
      {kEsc + "Q", none, none},
      {std::string("A").append(40, 'h') + "\rQ", none, [](PlayerRecord& p) { p.Set(Handle, std::string(25, 'h')); }},
      {"A`4Red\rQ", none, [](PlayerRecord& p) { p.Set(Handle, "`4Red"); }},
      {std::string("B").append(30, 'r') + "\rQ", none, [](PlayerRecord& p) { p.Set(RealName, std::string(25, 'r')); }},
      {"A\rB\rQ", none, none},  // Enter keeps the names
      {"CQ", none, [](PlayerRecord& p) { p.Set(Male, uint8_t{0}); }},
      {"CCQ", none, none},
      {"CQ", [](PlayerRecord& p) { p.Set(Male, uint8_t{0}); }, [](PlayerRecord& p) { p.Set(Male, uint8_t{1}); }},
      {"CQ", [](PlayerRecord& p) { p.Set(Male, uint8_t{2}); }, [](PlayerRecord& p) { p.Set(Male, uint8_t{0}); }},
      {"D1234567890\rQ", none, [](PlayerRecord& p) { p.Set(Experience, 1234567890); }},
      {"E42\rQ", none, [](PlayerRecord& p) { p.Set(CurrentPlanetNumber, 42); }},
      {"F2147483647\rQ", none, [](PlayerRecord& p) { p.Set(SpaceBucks, 2147483647); }},
      {"G7\rQ", none, [](PlayerRecord& p) { p.Set(BankBucks, 7); }},
      {"I99999\rQ", none, [](PlayerRecord& p) { p.Set(HyperPower, 99999); }},
      {"D\rE\rF\rG\rI\rQ", none, none},  // Enter keeps the numbers
      {"D12x\rQ", none, none},             // not a number: the old value stays
      {"KQ", none, [](PlayerRecord& p) { p.Set(PlayerDeleted, true); }},
      {"KKQ", none, none},
      {"LQ", none, [](PlayerRecord& p) { p.Set(player::Organization, uint8_t{2}); }},
      {"LLQ", none, [](PlayerRecord& p) { p.Set(player::Organization, uint8_t{0}); }},
      {"LLLQ", none, none},
      {"LQ", [](PlayerRecord& p) { p.Set(player::Organization, uint8_t{7}); }, none},  // stays 7
      {"NQ", none, none},  // not blown up: nothing
      {"JBFalcon\rQQ", none, [](PlayerRecord& p) { p.Set(ShipName, "Falcon"); }},
      // Cargo: slice 1 A is item 1 (Shields), slice 2 C item 16 (Fighters),
      // slice 1 E item 5 (a cargo slot); slots 1 and 16 stay as they were.
      {"HA5000\rE12\rQ" "C77\rQ" "Q" "Q", none, [](PlayerRecord& p) {
         p.Set(Shields, 5000);
         p.Set(Cargo, 5, int16_t{12});
         p.Set(Fighters, 77);
       }},
      {"HQQQQ", none, none},
  };
  for (const Case& c : cases) {
    PlayerRecord stored = p1;
    c.before(stored);
    WritePlayers({stored, p2});
    OneRun run(dir.Dir(), 0, c.keys);
    PlayerRecord expected = stored;
    c.after(expected);
    EXPECT_EQ(FileBytes(), BytesOf(expected) + BytesOf(p2)) << c.keys;
  }
}

TEST_F(PlayerEditorTest, FieldsShowWhatWasTypedAndRedrawOnlyWhereTheTableSays) {
  WritePlayers({p1});
  AtRead(6, [&] {  // after A and "Neo\r": no redraw, the field shows the typed text
    EXPECT_EQ(Row(3), "\xFB (A) Player Name          : Neo");
    EXPECT_EQ(AttrAt(30, 3), 15);
  });
  AtRead(7, [&] { EXPECT_EQ(Row(5), "  (C) Trader is Female"); });  // after C: redrawn
  AtRead(11, [&] { EXPECT_EQ(Row(6), "  (D) Experience     : 99"); });
  Edit("ANeo\r" "C" "D99\r" "Q");
}

TEST_F(PlayerEditorTest, PagesBothWaysWithWrapAroundWritingTheRecordLeftFirst) {
  WritePlayers({p1, p2, p3}, "partial");
  std::vector<std::string> titles;
  machine.onRead = [&] {
    if (titles.empty() || titles.back() != Title()) titles.push_back(Title());
  };
  // [ on player 1 shows player 3; an edit there is in the file before
  // player 1 is read again.
  AtRead(12, [&] {
    EXPECT_EQ(Title(), "EDITTING PLAYER 1 OF 3");
    EXPECT_EQ(PlayerInFile(3).Get(player::Handle), "Edited3");
  });
  Edit("[" "AEdited3\r" "]" "]" "]" "[" "Q");
  EXPECT_EQ(titles, (std::vector<std::string>{"EDITTING PLAYER 1 OF 3", "EDITTING PLAYER 3 OF 3", "EDITTING PLAYER 1 OF 3",
                                              "EDITTING PLAYER 2 OF 3", "EDITTING PLAYER 3 OF 3",
                                              "EDITTING PLAYER 2 OF 3"}));
  PlayerRecord edited = p3;
  edited.Set(player::Handle, "Edited3");
  EXPECT_EQ(FileBytes(), BytesOf(p1) + BytesOf(p2) + BytesOf(edited) + "partial");
}

TEST_F(PlayerEditorTest, AnEditSurvivesAMoveAndShowsAgainOnTheWayBack) {
  WritePlayers({p1, p2});
  AtRead(14, [&] {
    EXPECT_EQ(Title(), "EDITTING PLAYER 1 OF 2");
    EXPECT_EQ(Row(3).substr(0, 38), "\xFB (A) Player Name          : Kept one");
    EXPECT_EQ(Row(8), "  (F) Space Bucks    : 5");
  });
  Edit("AKept one\r" "F5\r" "]" "[" "Q");
}

TEST_F(PlayerEditorTest, ASinglePlayerStaysOnBothMoves) {
  WritePlayers({p1});
  Edit("]" "[" "KQ");
  EXPECT_EQ(Title(), "EDITTING PLAYER 1 OF 1");
  PlayerRecord expected = p1;
  expected.Set(player::PlayerDeleted, true);
  EXPECT_EQ(FileBytes(), BytesOf(expected));
}

TEST_F(PlayerEditorTest, ShipScreenAndCargoBoxesComeBackOnTheirOwnLines) {
  WritePlayers({p1});
  AtRead(2, [&] { EXPECT_EQ(Row(1), std::string(27, ' ') + "EDITTING SHIP"); });
  AtRead(3, [&] { EXPECT_EQ(MarkRow(), 12); });  // on the J line
  AtRead(4, [&] {
    EXPECT_EQ(Row(3).substr(27, 17), " Cargo, Screen 1 ");
    // Item 1 shows Shields (100), not its cargo slot (11).
    EXPECT_EQ(Row(6).substr(4, 4), "\xFB  (");
    EXPECT_EQ(Row(6).substr(47, 4), "100 ");
  });
  AtRead(7, [&] {
    EXPECT_EQ(MarkRow(), 10);  // on the H line, over the editor again
    EXPECT_EQ(Row(10), "\xFB (H) Edit Cargo, Fighters, Shields");
    EXPECT_EQ(Row(19), "  (Q)uit");
  });
  Edit("J" "Q" "H" "QQQ" "Q");
  EXPECT_EQ(FileBytes(), BytesOf(p1));
}

class PlayerSearchTest : public PlayerEditorTest {
 protected:
  PlayerRecord ace = TestPlayer(2), grace = TestPlayer(3), zed = TestPlayer(4);

  PlayerSearchTest() {
    ace.Set(player::Handle, "`4Ace`%");
    ace.Set(player::RealName, "Alice Smith");
    grace.Set(player::Handle, "Grace");
    grace.Set(player::RealName, "`9SMITH`0 Grace");
    zed.Set(player::Handle, "Zed");
    zed.Set(player::RealName, "Zed Real");
    zed.Set(player::PlayerDeleted, true);
    WritePlayers({p1, ace, grace, zed});
  }
};

TEST_F(PlayerSearchTest, FindsByHandleOrBbsNameIgnoringCodesAndCase) {
  struct Case {
    std::string keys;  // after M
    int shown;         // the player shown afterwards; 0: not found, player 1 again
  };
  const Case cases[] = {
      {"Hace\rY", 2},             // Ace between colour codes
      {"hACE\rn\r", 3},           // case ignored; N to Ace, Enter to Grace
      {"H`4a`%ce\rNN ", 0},       // codes in the text ignored; every offer refused
      {"Hrac\ry", 3},             // anywhere in the name
      {"Bsmith\rxy", 3},          // by BBS name: Alice Smith refused, SMITH Grace taken
      {"Xzed real\rY", 4},        // any key but H searches the BBS names
      {"Hzed\rY", 4},             // deleted players too
      {"H\r ", 0},                // an empty text matches nobody
      {"H   \r ", 0},             // nor does one of blanks
      {"Hnobody\r ", 0},
      {"Bplay\r ", 0},            // a handle is not a BBS name
  };
  for (const Case& c : cases) {
    ConsoleWorld w;
    App a{w.con, dir.Dir()};
    const std::string before = FileBytes();
    int heldOpen = -1;
    // At the last key (Q): the editor's own open denies nothing, and the
    // search left no open of its own.
    w.machine.onRead = [&] {
      if (w.machine.KeysLeft() != 1) return;
      dos::File other;
      heldOpen = dos::OpenExisting(dir.Dir() + "TRADER.DAT", kWriteDenyNone, other);
    };
    w.machine.Type("M" + c.keys + "Q");
    PlayerEditor(a);
    EXPECT_EQ(w.machine.KeysLeft(), 0u) << c.keys;
    EXPECT_EQ(heldOpen, 0) << c.keys;
    const int shown = c.shown ? c.shown : 1;
    EXPECT_EQ(w.Row(1).substr(27), "EDITTING PLAYER " + std::to_string(shown) + " OF 4") << c.keys;
    EXPECT_EQ(Wrote(w, "PLAYER NOT FOUND!"), c.shown == 0) << c.keys;
    EXPECT_EQ(FileBytes(), before) << c.keys;
  }
}

TEST_F(PlayerSearchTest, ScreensOfTheSearch) {
  AtRead(2, [&] {
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(3), "    SEARCHING FOR A PLAYER");
    EXPECT_EQ(AttrAt(5, 3), 0x1F);
    EXPECT_EQ(Row(5), "  Search by (B)BS name or VOSK (H)andle? :");
  });
  AtRead(3, [&] { EXPECT_EQ(Row(5), "  Search by (B)BS name or VOSK (H)andle? : H"); });
  Edit("MHace\rNN Q");
  EXPECT_TRUE(Wrote(*this, "  Enter handle : "));
  EXPECT_TRUE(Wrote(*this, "  Ace? (Real name Alice Smith) [Y] : N\n  Grace? (Real name SMITH Grace) [Y] : N\n"
                           "  PLAYER NOT FOUND!\n"));
}

TEST_F(PlayerSearchTest, ChangesBeforeTheSearchAreNotKept) {
  // The search reads into the record on screen: when nobody is found the
  // player comes back as stored.
  Edit("AUnsaved\r" "K" "M" "Hnobody\r" " " "Q");
  EXPECT_EQ(Row(3).substr(0, 38), "  (A) Player Name          : Player 1 ");
  EXPECT_EQ(Row(13), "  (K) Player Deleted? No");
  EXPECT_EQ(PlayerInFile(1), p1);
}

TEST_F(PlayerSearchTest, TheFoundPlayerIsEditedAndWrittenInItsOwnPlace) {
  Edit("M" "Hzed\rY" "K" "]" "Q");
  EXPECT_EQ(Title(), "EDITTING PLAYER 1 OF 4");  // after 4 comes 1
  PlayerRecord undeleted = zed;
  undeleted.Set(player::PlayerDeleted, false);
  EXPECT_EQ(FileBytes(), BytesOf(p1) + BytesOf(ace) + BytesOf(grace) + BytesOf(undeleted));
}

TEST_F(PlayerEditorTest, BlownUpFixGivesTheBlownUpShip) {
  WriteShips({TestShip(1), TestShip(2), TestShip(3)});
  app.game.settings.Set(game::BlownUpShip, 65538);  // its low 16 bits: ship 2
  PlayerRecord blown = p1;
  blown.Set(player::ShipModel, "BLOWN UP");
  blown.Set(player::BlownUpState, uint8_t{5});
  WritePlayers({blown, p2});
  AtRead(2, [&] {
    EXPECT_EQ(Row(16), "      Player is not blown up.");
    EXPECT_EQ(AttrAt(7, 16), 9);
  });
  Edit("NNQ");  // the second N finds nothing to fix
  PlayerRecord expected = blown;
  using namespace player;
  expected.Set(ShipOdds, int16_t{62});
  expected.Set(ShipModel, "Model 2");
  expected.Set(MaxFighters, 3002);
  expected.Set(MaxHolds, 82);
  expected.Set(MaxShields, 902);
  expected.Set(MaxReactors, 12);
  expected.Set(MaxTorpedoes, 6);
  expected.Set(JumpsPerDay, 14);
  expected.Set(BlownUpState, uint8_t{0});  // ShipSymbol, ShipName, cargo untouched
  EXPECT_EQ(FileBytes(), BytesOf(expected) + BytesOf(p2));
}

TEST_F(PlayerEditorTest, MissingTraderFileShowsTheNotFoundScreenAndWritesNothing) {
  AtRead(1, [&] {
    EXPECT_EQ(Row(3), "  ** ERROR! **");
    EXPECT_EQ(AttrAt(6, 3), 0x84);
    EXPECT_EQ(Row(4), "  TRADER.DAT not found!  This file will be created after the game is");
    EXPECT_EQ(Row(5), "  played for the first time.");
    EXPECT_EQ(Row(6), "");
    EXPECT_EQ(Row(7), "  [MORE]");
  });
  Edit(" ");
  EXPECT_FALSE(TempGameDir::Exists("TRADER.DAT"));
  EXPECT_FALSE(TempGameDir::Exists("trader.dat"));
}

TEST_F(PlayerEditorTest, EmptyTraderFileHaltsWithCodeZero) {
  TempGameDir::WriteFile("TRADER.DAT", "");
  try {
    Edit("");
    ADD_FAILURE() << "the program did not stop";
  } catch (const ProgramStop& s) {
    EXPECT_EQ(s.code, 0);
  }
  EXPECT_TRUE(Wrote(*this, "An error occurred reading TRADER.DAT!\nHalting!!!\n"));
  EXPECT_EQ(FileBytes(), "");
  // Nothing of ours holds the file any more.
  dos::File other;
  EXPECT_EQ(dos::OpenExisting(dir.Dir() + "TRADER.DAT", kWriteExclusive, other), 0);
}

TEST_F(PlayerEditorTest, TheRecordOnScreenDeniesNothingToTheGame) {
  WritePlayers({p1, p2});
  int writer = -1, exclusive = -1;
  AtRead(1, [&] {
    dos::File a, b;
    writer = dos::OpenExisting(dir.Dir() + "TRADER.DAT", kWriteDenyNone, a);
    exclusive = dos::OpenExisting(dir.Dir() + "TRADER.DAT", kWriteExclusive, b);
  });
  Edit("Q");
  EXPECT_EQ(writer, 0);
  EXPECT_EQ(exclusive, dos::kAccessDenied);  // the editor is reading it
  EXPECT_EQ(machine.delays, 0);
}

TEST_F(PlayerEditorTest, WriteBackWaitsForAWriterAndStopsWhenTheSysopDoes) {
  WritePlayers({p1, p2});
  const std::string before = FileBytes();
  // Another node writing TRADER.DAT blocks the write-back's open; after the
  // wait the sysop stops waiting: run-time error 5, nothing written.
  dos::File writer;
  AtRead(3, [&] { ASSERT_EQ(dos::OpenExisting(dir.Dir() + "TRADER.DAT", kWriteDenyNone, writer), 0); });
  try {
    Edit("AX\r]x");
    ADD_FAILURE() << "the write-back did not fail";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 5);
  }
  EXPECT_GE(machine.delays, 10000);
  EXPECT_LE(machine.delays, 10500);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(PlayerEditorTest, MenuKeyURunsTheEditor) {
  WritePlayers({p1});
  std::vector<std::string> rows;
  machine.onRead = [&] { rows.push_back(Row(1)); };
  // Yes to a new game (no game file is here yet), the MORE after GAME.DAT
  // is made, then the editor.
  machine.Type("Y" " " "U" "ARenamed\r" "Q" "Q");
  EXPECT_EQ(RunVoskset(app), 0);
  EXPECT_EQ(rows.at(3), std::string(27, ' ') + "EDITTING PLAYER 1 OF 1");
  EXPECT_EQ(PlayerInFile(1).Get(player::Handle), "Renamed");
}

}  // namespace
}  // namespace vosk
