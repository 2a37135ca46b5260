// The NPC editor over a small ENEMIES.DAT made here: drawing, paging both
// ways, every key's bytes, the texts in halves, the stats screen with the
// file closed meanwhile, and the not-found and halting screens.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "config/editors.hpp"
#include "npc_fixture.hpp"
#include "platform/dos_file.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class NpcEditorTest : public NpcWorld {
 protected:
  const NpcRecord n1 = TestNpc(1), n2 = TestNpc(2), n3 = TestNpc(3);

  void Edit(const std::string& keys) {
    machine.Type(keys);
    NpcEditor(app);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
  std::string Header() const { return Row(1).substr(std::min<size_t>(27, Row(1).size())); }
};

TEST_F(NpcEditorTest, DrawsTheNpcWithItsTextsOnTwoRowsEach) {
  NpcRecord a = n1, b = n2;
  a.Set(npc::NpcName, "Twelve chars");
  a.Set(npc::Fighters, 1234567);
  a.Set(npc::BlownUp, true);
  a.Set(npc::BoastText, std::string(30, 'b'));
  a.Set(npc::FriendText, std::string(80, 'f') + std::string(20, 'g'));
  a.Set(npc::UnderFireText, std::string(80, 'u') + std::string(80, 'v'));  // 160: no row to spare
  a.Set(npc::RunText, "`4" + std::string(10, 'r'));
  b.Set(npc::NpcName, std::string(30, 'N'));
  b.Set(npc::Male, uint8_t{2});  // any value but 1 is female
  // Long in codes, short on the screen: still two rows.
  b.Set(npc::BoastText, "`4`%`9`!" + std::string(80, 'x'));
  WriteNpcs({a, b});
  AtRead(1, [&] {
    EXPECT_EQ(Row(1), std::string(27, ' ') + "EDITTING NPC 1 OF 2");
    EXPECT_EQ(AttrAt(28, 1), 0x1F);
    EXPECT_EQ(Row(3), "\xFB (A) NPC Name             : Twelve chars" + std::string(18, ' ') + " (1,234,567 fighters)");
    EXPECT_EQ(Row(4), "  (B) Ship Name            : Ship 1" + std::string(24, ' ') + " (50 shields)");
    EXPECT_EQ(Row(5), "  (C) NPC is Male");
    EXPECT_EQ(Row(6), "  (D) Experience     : 1,000           Blown up");
    EXPECT_EQ(AttrAt(41, 6), 0x84);  // blinking red
    EXPECT_EQ(Row(7), "  (E) Edit Stats (including ship)");
    EXPECT_EQ(Row(8), "  (F) Space Bucks    : 12,345");
    EXPECT_EQ(Row(9), "  (G) Edit cargo, fighters, shields");
    EXPECT_EQ(Row(10), "  (H) NPC Text (Boast, Friend, UnderFire, Run, Running)");
    EXPECT_EQ(Row(11), "  (]) Move forward a player");
    EXPECT_EQ(Row(12), "  ([) Move backwards a player");
    EXPECT_EQ(Row(13), "  (Q)uit");
    EXPECT_EQ(Row(14), std::string(30, 'b'));
    EXPECT_EQ(AttrAt(1, 14), 9);
    EXPECT_EQ(Row(15), "");
    EXPECT_EQ(Row(16), std::string(80, 'f'));
    EXPECT_EQ(AttrAt(1, 16), 11);
    EXPECT_EQ(Row(17), std::string(20, 'g'));
    EXPECT_EQ(Row(18), std::string(80, 'u'));
    EXPECT_EQ(Row(19), std::string(80, 'v'));
    EXPECT_EQ(Row(20), std::string(10, 'r'));
    EXPECT_EQ(AttrAt(1, 20), 4);
    EXPECT_EQ(Row(22), "Running 1");
    EXPECT_EQ(Row(24), "");
  });
  AtRead(2, [&] {
    EXPECT_EQ(Row(3), "\xFB (A) NPC Name             : " + std::string(30, 'N') + " (200 fighters)");
    EXPECT_EQ(Row(5), "  (C) NPC is Female");
    EXPECT_EQ(Row(6), "  (D) Experience     : 2,000");
    EXPECT_EQ(Row(14), std::string(80, 'x'));
    EXPECT_EQ(Row(15), "");
    EXPECT_EQ(Row(16), "Friend 2");
  });
  Edit("]Q");
}

// One case per kind of edit: the keys typed on NPC 1, then Q; NPC 1 in the
// file is the test NPC with only the named change, NPC 2 is untouched.
TEST_F(NpcEditorTest, EachKindOfEditWritesItsBytesOnly) {
  struct Case {
    std::string name, keys;
    std::function<void(NpcRecord&)> change;
  };
  const std::vector<Case> cases = {
      {"name", "ANew Name\r", [](NpcRecord& r) { r.Set(npc::NpcName, "New Name"); }},
      {"name of 30", std::string("A").append(35, 'x') + "\r", [](NpcRecord& r) { r.Set(npc::NpcName, std::string(30, 'x')); }},
      {"ship name", "BStarhopper\r", [](NpcRecord& r) { r.Set(npc::ShipName, "Starhopper"); }},
      {"sex", "C", [](NpcRecord& r) { r.Set(npc::Male, uint8_t{0}); }},
      {"sex twice", "CC", [](NpcRecord&) {}},
      {"experience", "D987654321\r", [](NpcRecord& r) { r.Set(npc::Experience, 987654321); }},
      {"money", "F2147483647\r", [](NpcRecord& r) { r.Set(npc::SpaceBucks, 2147483647); }},
      {"cargo", "G" "A7777777\r" "B9999\r" "Q" "C123\r" "Q" "Q",
       [](NpcRecord& r) {
         r.Set(npc::Shields, 7777777);
         r.Set(npc::Cargo, 2, int16_t{9999});
         r.Set(npc::Fighters, 123);
       }},
      {"texts", std::string("H").append(10, '\r'),
       [](NpcRecord& r) {
         for (auto f : {npc::BoastText, npc::FriendText, npc::UnderFireText, npc::RunText, npc::RunningText})
           r.Set(f, Pad80(r.Get(f)));
       }},
      {"stats", "E" "C7\r" "D123456789\r" "G77\r" "H99\r" "I1\r" "J12\r" "Q",
       [](NpcRecord& r) {
         r.Set(npc::ShipOdds, int16_t{7});
         r.Set(npc::MaxFighters, 123456789);
         r.Set(npc::Intelligence, 77);
         r.Set(npc::Attitude, 99);
         r.Set(npc::Organization, uint8_t{1});
         r.Set(npc::GiftPreference, int16_t{12});
       }},
      {"respect", "E" "L5\r200\r" "Q", [](NpcRecord& r) { r.Set(npc::Respect, 5, int8_t{-56}); }},
      {"escape", "\x1b", [](NpcRecord&) {}},
  };
  for (const Case& c : cases) {
    ConsoleWorld w;
    App a{w.con, dir.Dir()};
    for (int i = 1; i <= 40; ++i) a.game.settings.Set(game::Items::Name, i, "Item " + std::to_string(i));
    WriteNpcs({n1, n2});
    w.machine.Type(c.keys + "Q");
    NpcEditor(a);
    EXPECT_EQ(w.machine.KeysLeft(), 0u) << c.name;
    NpcRecord expected = n1;
    c.change(expected);
    EXPECT_EQ(FileBytes(), BytesOf(expected) + BytesOf(n2)) << c.name;
  }
}

// Each text is edited as its first 80 raw characters on its first row and
// the rest on its second.  Enter through every field gives a text of 80 or
// more back byte for byte, and a shorter one padded with blanks to 80.
TEST_F(NpcEditorTest, TextHalvesShowOnTheirRowsAndComeBackWhole) {
  const std::string codes = "`4Red `%white `9blue `!cyan ";  // 28 raw, 20 on the screen
  struct Case {
    std::string name, text, first, second;
  };
  auto cut = [](const std::string& s, size_t from, size_t n = std::string::npos) { return s.substr(from, n); };
  std::vector<Case> cases;
  auto add = [&](std::string name, const std::string& text) {
    cases.push_back({std::move(name), text, cut(text, 0, 80), text.size() > 80 ? cut(text, 80) : ""});
  };
  std::string t160;
  for (int i = 0; i < 160; ++i) t160.push_back(static_cast<char>('a' + i % 26));
  add("30", t160.substr(0, 30));
  add("100", t160.substr(0, 100));
  add("120", t160.substr(0, 120));
  add("160", t160);
  add("30 coded", (codes + codes).substr(0, 30));
  add("100 coded", codes + t160.substr(0, 100 - codes.size()));
  add("120 coded", codes + t160.substr(0, 120 - 2 * codes.size()) + codes);
  add("160 coded", codes + codes + codes + t160.substr(0, 160 - 3 * codes.size()));
  add("80", t160.substr(0, 80));
  add("79 with a blank at the cut", t160.substr(0, 79) + " " + t160.substr(0, 40));
  add("blanks at the end", t160.substr(0, 100) + "   ");
  add("a bell at the cut", t160.substr(0, 79) + "\x07" + t160.substr(0, 10));

  for (const Case& c : cases) {
    ConsoleWorld w;
    App a{w.con, dir.Dir()};
    NpcRecord r = n1;
    r.Set(npc::BoastText, c.text);
    r.Set(npc::FriendText, c.text);
    WriteNpcs({r});
    int reads = 0;
    w.machine.onRead = [&] {
      ++reads;
      if (reads == 2) {  // the Boast text's first field
        EXPECT_EQ(w.screen.RowText(14).substr(0, c.first.size()), c.first) << c.name;
        EXPECT_EQ(w.AttrAt(1, 14), 0x19) << c.name;
      }
      if (reads == 3) {
        EXPECT_EQ(w.screen.RowText(15).substr(0, c.second.size()), c.second) << c.name;
        EXPECT_EQ(w.AttrAt(1, 15), 0x19) << c.name;
      }
      if (reads == 4) {
        EXPECT_EQ(w.AttrAt(1, 16), 0x1B) << c.name;  // Friend's field
      }
      if (reads == 5) {
        EXPECT_EQ(w.screen.RowText(17).substr(0, c.second.size()), c.second) << c.name;
      }
    };
    w.machine.Type(std::string("H").append(10, '\r') + "Q");
    NpcEditor(a);
    const std::string back = Pad80(c.text);
    EXPECT_EQ(NpcInFile(1).Get(npc::BoastText), back) << c.name;
    EXPECT_EQ(NpcInFile(1).Get(npc::FriendText), back) << c.name;
  }
}

TEST_F(NpcEditorTest, TypedHalvesJoinAtTheSecondRow) {
  NpcRecord r = n1;
  r.Set(npc::FriendText, std::string(120, 'f'));
  WriteNpcs({r});
  // Boast: both halves typed; Friend: only its second half replaced; the
  // others kept.  The fields are left on the rows they were drawn on.
  AtRead(2 + 6 + 6, [&] { EXPECT_EQ(Row(16), std::string(80, 'f')); });
  Edit("H" "Hello\r" "World\r" "\r" "Tail\r" "\r\r\r\r\r\r" "Q");
  NpcRecord expected = r;
  expected.Set(npc::BoastText, Pad80("Hello") + "World");
  expected.Set(npc::FriendText, std::string(80, 'f') + "Tail");
  for (auto f : {npc::UnderFireText, npc::RunText, npc::RunningText}) expected.Set(f, Pad80(r.Get(f)));
  EXPECT_EQ(FileBytes(), BytesOf(expected));
}

TEST_F(NpcEditorTest, CargoInThreeBoxesAndBackOnG) {
  WriteNpcs({n1});
  TextScreen::Image editor{};
  AtRead(1, [&] { editor = screen.SaveImage(); });
  AtRead(2, [&] { EXPECT_EQ(Row(3).substr(27, 17), " Cargo, Screen 1 "); });
  AtRead(3, [&] { EXPECT_EQ(Row(3).substr(27, 17), " Cargo, Screen 2 "); });
  AtRead(4, [&] { EXPECT_EQ(Row(3).substr(27, 16), " Cargo Screen 3 "); });
  AtRead(5, [&] {
    EXPECT_EQ(CharAt(1, 9), 0xFB);  // the mark on G
    // The editor screen is back, apart from the mark's column.
    const TextScreen::Image now = screen.SaveImage();
    for (int y = 1; y <= 25; ++y)
      for (int x = 2; x <= 80; ++x) {
        const size_t at = static_cast<size_t>(((y - 1) * 80 + x - 1) * 2);
        ASSERT_TRUE(now[at] == editor[at] && now[at + 1] == editor[at + 1]) << x << "," << y;
      }
  });
  Edit("G" "QQQ" "Q");
  EXPECT_EQ(FileBytes(), BytesOf(n1));
}

TEST_F(NpcEditorTest, PagesBothWaysWithWrapAroundAndAnEditSurvivesTheMove) {
  WriteNpcs({n1, n2, n3}, "partial");
  std::vector<std::string> seen;
  machine.onRead = [&] {
    if (machine.reads > 11) seen.push_back(Header() + " | " + Row(3).substr(29, 9));
  };
  // From NPC 1: ] to 2, [ back to 1, [ round to the last, ] round to 1.
  Edit("ANew Name\r" "]" "[" "[" "]" "Q");
  EXPECT_EQ(seen, (std::vector<std::string>{"EDITTING NPC 2 OF 3 | Npc 2    ", "EDITTING NPC 1 OF 3 | New Name ",
                                             "EDITTING NPC 3 OF 3 | Npc 3    ", "EDITTING NPC 1 OF 3 | New Name "}));
  NpcRecord expected = n1;
  expected.Set(npc::NpcName, "New Name");
  EXPECT_EQ(FileBytes(), BytesOf(expected) + BytesOf(n2) + BytesOf(n3) + "partial");
}

TEST_F(NpcEditorTest, StatsScreenRunsWithTheFileClosedAndItsChangesStayInMemory) {
  WriteNpcs({n1, n2});
  const std::string before = FileBytes();
  auto peerOpen = [&] {
    dos::File peer;
    return dos::OpenExisting("ENEMIES.DAT", dos::ModeByte(dos::Access::Write, dos::Sharing::DenyAll), peer);
  };
  AtRead(1, [&] { EXPECT_EQ(peerOpen(), dos::kAccessDenied); });  // the editor holds it
  AtRead(2, [&] {
    EXPECT_EQ(Row(1), std::string(25, ' ') + "  EDITTING SHIP");
    EXPECT_EQ(peerOpen(), dos::kOk);  // closed while the stats screen runs
  });
  // After B, Q: the NPC editor shows the change at once, written only on Q.
  AtRead(12, [&] {
    EXPECT_EQ(Row(4).substr(0, 36), "  (B) Ship Name            : Clipper");
    EXPECT_EQ(CharAt(1, 7), 0xFB);  // the mark on E
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(peerOpen(), dos::kAccessDenied);  // open again
  });
  Edit("E" "BClipper\r" "Q" "Q");
  NpcRecord expected = n1;
  expected.Set(npc::ShipName, "Clipper");
  EXPECT_EQ(FileBytes(), BytesOf(expected) + BytesOf(n2));
}

TEST_F(NpcEditorTest, AnNpcMadeOnTheStatsScreenCountsFromTheNextMove) {
  WriteNpcs({n1, n2});
  std::vector<std::string> headers;
  machine.onRead = [&] {
    if (Row(1).find("EDITTING NPC") != std::string::npos) headers.push_back(Header());
  };
  Edit("E" "BClone\r" "M" "Q" "]" "Q");
  EXPECT_EQ(headers.front(), "EDITTING NPC 1 OF 2");
  EXPECT_EQ(headers.at(headers.size() - 2), "EDITTING NPC 1 OF 2");  // back from the stats screen
  EXPECT_EQ(headers.back(), "EDITTING NPC 2 OF 3");
  NpcRecord clone = n1;
  clone.Set(npc::ShipName, "Clone");
  EXPECT_EQ(FileBytes(), BytesOf(clone) + BytesOf(n2) + BytesOf(clone));
}

TEST_F(NpcEditorTest, AMissingFileShowsItsScreenAndLeaves) {
  // On entry.
  Edit(" ");
  EXPECT_TRUE(Wrote(*this, "  ** ERROR! **\n  ENEMIES.DAT not found!  This file should exist.  I know that is not\n"
                           "  very helpfull but..\n\n  [MORE]"));
  EXPECT_FALSE(TempGameDir::Exists("ENEMIES.DAT"));

  // On a write-back: the changes are lost and no file is made.
  transcript.clear();
  WriteNpcs({n1, n2});
  AtRead(machine.reads + 1, [&] { std::filesystem::remove("ENEMIES.DAT"); });
  Edit("ANew\r" "]" " ");
  EXPECT_TRUE(Wrote(*this, "  ** ERROR! **\n  ENEMIES.DAT not found!  This file will be created after the game is\n"
                           "  played for the first time.\n\n  [MORE]"));
  EXPECT_FALSE(TempGameDir::Exists("ENEMIES.DAT"));

  // After the stats screen.
  transcript.clear();
  WriteNpcs({n1});
  AtRead(machine.reads + 2, [&] { std::filesystem::remove("ENEMIES.DAT"); });
  Edit("E" "Q" " ");
  EXPECT_TRUE(Wrote(*this, "This file should exist."));
  EXPECT_FALSE(TempGameDir::Exists("ENEMIES.DAT"));
}

TEST_F(NpcEditorTest, AFileWithoutRecordsHalts) {
  TempGameDir::WriteFile("ENEMIES.DAT", "short");
  ExpectStop([&] { Edit(""); });
  EXPECT_TRUE(Wrote(*this, "An error occurred reading ENEMIES.DAT!\nHalting!!!\n"));
}

TEST_F(NpcEditorTest, AFailedWriteBackHalts) {
  WriteNpcs({n1, n2});
  const std::string before = FileBytes();
  std::unique_ptr<NoFileSpace> full;
  AtRead(1, [&] { full = std::make_unique<NoFileSpace>(); });
  ExpectStop([&] { Edit("D5\rQ"); });
  full.reset();
  EXPECT_TRUE(Wrote(*this, " could not be written: "));  // the file and the cause
  EXPECT_TRUE(Wrote(*this, "An error occurred reading ENEMIES.DAT!\nHalting!!!\n"));
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(NpcEditorTest, MenuKeyNRunsTheEditor) {
  WriteNpcs({n1});
  std::vector<std::string> rows;
  machine.onRead = [&] { rows.push_back(Row(1)); };
  machine.Type(" " "N" "ARenamed\r" "Q" "Q");  // the MORE after GAME.DAT is made, then the editor
  EXPECT_EQ(RunVoskset(app), 0);
  EXPECT_EQ(rows.at(2), std::string(27, ' ') + "EDITTING NPC 1 OF 1");
  EXPECT_EQ(NpcInFile(1).Get(npc::NpcName), "Renamed");
}

}  // namespace
}  // namespace vosk
