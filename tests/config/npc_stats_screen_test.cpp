// The NPC stats screen on CurrentNpc: drawing, each field's storage, the
// respect level, the gift and organization texts, loading a ship model and
// appending the NPC as a new one.
#include "config/npc_stats_screen.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "npc_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// Each test starts with the current NPC equal to TestNpc(1) and item 12 named "Jewel". Run queues
// the keys, runs the screen on the app, and fails if the screen returns while any typed key is
// still unread.
class NpcStatsScreenTest : public NpcWorld {
 protected:
  // A reference, not a copy. Assigning to it sets what the screen edits, and reading it after Run
  // shows what the screen stored.
  NpcRecord& npc = app.game.currentNpc;
  // The baseline. Most checks compare whole byte images against n1, or against a copy that changes
  // only the expected field, so a write to any other byte fails the test.
  const NpcRecord n1 = TestNpc(1);

  NpcStatsScreenTest() {
    // The base NpcWorld constructor has already run and named items 1 to 40 "Item n". This renames
    // only item 12.
    npc = n1;
    app.game.settings.Set(game::Items::Name, 12, "Jewel");
  }
  void Run(const std::string& keys) {
    machine.Type(keys);
    NpcStatsScreen(app);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
};

TEST_F(NpcStatsScreenTest, DrawsEveryLine) {
  npc.Set(npc::GiftPreference, int16_t{12});
  npc.Set(npc::Organization, uint8_t{1});
  npc.Set(npc::MaxFighters, 1234567);
  AtRead(1, [&] {
    EXPECT_EQ(Row(1), std::string(27, ' ') + "EDITTING SHIP");
    EXPECT_EQ(AttrAt(28, 1), 0x1F);
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "\xFB (A) Ship Model           : Model 1");
    EXPECT_EQ(Row(4), "  (B) Ship Name            : Ship 1");
    EXPECT_EQ(Row(5), "  (C) Ship Odds            : 5");
    EXPECT_EQ(Row(6), "  (D) Max Fighters         : 1234567");  // no thousands separators here
    EXPECT_EQ(Row(7), "  (E) Max Shields          : 2000");
    EXPECT_EQ(Row(8), "  (F) Max Holds            : 300");
    EXPECT_EQ(Row(9), "  (G) Intelligence         : 40");
    EXPECT_EQ(Row(10), "  (H) Attitude (50 is ave.): 50");
    EXPECT_EQ(Row(11), "  (I) Organization         : The Alliance");
    EXPECT_EQ(Row(12), "  (J) Gift Preference?     : Jewel");
    EXPECT_EQ(Row(13), "  (K) Load ship from ship data base");
    EXPECT_EQ(Row(14), "  (L) Edit Respect Level for certain player");
    EXPECT_EQ(Row(15), "  (M) Make new NPC using this one as a template");
    EXPECT_EQ(Row(16), "  (Q)uit");
  });
  Run("Q");
}

// Each case uses its own ConsoleWorld and App, so every draw starts on an empty screen. The row is
// read after Q returns, because the screen's last drawing stays in place. Organization 7 has no
// name and shows its number. Gifts outside 1 to 40, such as 41 and -3, are shown as unknown.
TEST_F(NpcStatsScreenTest, OrganizationAndGiftTexts) {
  const std::vector<std::pair<uint8_t, std::string>> organizations = {
      {0, "Freelance"}, {1, "The Alliance"}, {2, "Maraken"}, {7, "Unknown (7)"}};
  for (const auto& [value, text] : organizations) {
    ConsoleWorld w;
    App a{w.con, dir.Dir()};
    a.game.currentNpc.Set(npc::Organization, value);
    w.machine.Type("Q");
    NpcStatsScreen(a);
    EXPECT_EQ(w.Row(11), "  (I) Organization         : " + text);
  }
  const std::vector<std::pair<int16_t, std::string>> gifts = {
      {0, "No"}, {12, "Jewel"}, {40, "Item 40"}, {41, "Unknown item 41"}, {-3, "Unknown item -3"}};
  for (const auto& [value, text] : gifts) {
    ConsoleWorld w;
    App a{w.con, dir.Dir()};
    // A fresh App has none of the item names NpcWorld set, so they are set again here.
    for (int i = 1; i <= 40; ++i) a.game.settings.Set(game::Items::Name, i, "Item " + std::to_string(i));
    a.game.settings.Set(game::Items::Name, 12, "Jewel");
    a.game.currentNpc.Set(npc::GiftPreference, value);
    w.machine.Type("Q");
    NpcStatsScreen(a);
    EXPECT_EQ(w.Row(12), "  (J) Gift Preference?     : " + text);
  }
}

// Each key's field, typed and then Q: only that field changes.
TEST_F(NpcStatsScreenTest, EachFieldStoresByItsRule) {
  // keys is typed before the closing Q, and change applies to a copy of the NPC the only edit the
  // screen may make.
  struct Case {
    std::string keys;
    std::function<void(NpcRecord&)> change;
  };
  // Text fields take 45 typed characters but store 30. I99 is stored even though it has no name.
  // Gifts 41 and 99 are refused. Escape at a field prompt, or at the menu itself, changes nothing
  // and leaves the screen waiting for Q.
  const std::vector<Case> cases = {
      {std::string("A").append(45, 'm') + "\r", [](NpcRecord& r) { r.Set(npc::ShipModel, std::string(30, 'm')); }},
      {std::string("B").append(45, 's') + "\r", [](NpcRecord& r) { r.Set(npc::ShipName, std::string(30, 's')); }},
      {"C99\r", [](NpcRecord& r) { r.Set(npc::ShipOdds, int16_t{99}); }},
      {"D999999999\r", [](NpcRecord& r) { r.Set(npc::MaxFighters, 999999999); }},
      {"E123456789\r", [](NpcRecord& r) { r.Set(npc::MaxShields, 123456789); }},
      {"F7654321\r", [](NpcRecord& r) { r.Set(npc::MaxHolds, 7654321); }},
      {"G12\r", [](NpcRecord& r) { r.Set(npc::Intelligence, 12); }},
      {"H99\r", [](NpcRecord& r) { r.Set(npc::Attitude, 99); }},
      {"I2\r", [](NpcRecord& r) { r.Set(npc::Organization, uint8_t{2}); }},
      {"I99\r", [](NpcRecord& r) { r.Set(npc::Organization, uint8_t{99}); }},
      {"J40\r", [](NpcRecord& r) { r.Set(npc::GiftPreference, int16_t{40}); }},
      {"J41\r", [](NpcRecord&) {}},  // no such catalogue item: refused
      {"J99\r", [](NpcRecord&) {}},
      {"C\x1b", [](NpcRecord&) {}},
      {"\x1b", [](NpcRecord&) {}},
  };
  for (const Case& c : cases) {
    npc = n1;
    // TestNpc stores gift 0. Starting each case at 3 means a refused gift that reset the field to
    // 0 would show as a difference.
    npc.Set(npc::GiftPreference, int16_t{3});
    NpcRecord expected = npc;
    c.change(expected);
    Run(c.keys + "Q");
    // The keys label tells which case failed.
    EXPECT_EQ(BytesOf(npc), BytesOf(expected)) << c.keys;
  }
}

// Eight down moves take the mark from A to I. Enter opens the field, and 2 stores Maraken. The
// read checked is the one after the redraw, and the J line below it is unchanged.
TEST_F(NpcStatsScreenTest, AChangeThatRedrawsShowsAndKeepsTheCurrentItem) {
  // Down to I and Enter: after the redraw the mark is still on I.
  std::string down;
  for (int i = 0; i < 8; ++i) down += kDown;
  AtRead(20, [&] {
    EXPECT_EQ(Row(11), "\xFB (I) Organization         : Maraken");
    EXPECT_EQ(Row(12), "  (J) Gift Preference?     : No");
  });
  Run(down + "\r" "2\r" "Q");
}

// 200 does not fit in a signed byte and is stored as 0xC8, which reads back as 200 - 256 = -56. In
// this record, player n's byte sits at 967 + n.
TEST_F(NpcStatsScreenTest, RespectIsStoredAsItsLowEightBitsSigned) {
  // Player 5 gets 200; shown as -56 the next time, which Enter keeps.
  AtRead(2, [&] { EXPECT_EQ(Row(17), "   Which player #? : 0"); });
  AtRead(4, [&] { EXPECT_EQ(Row(17), "   Respect level for that player is currently 0"); });
  // Read 11 is the second Enter at the level prompt. Enter keeps the -56 shown.
  AtRead(11, [&] { EXPECT_EQ(Row(17), "   Respect level for that player is currently -56"); });
  // TestNpc fills this byte with noise, so it is fixed to 0 both here and in expected.
  npc.Set(npc::Respect, 5, int8_t{0});
  Run("L5\r200\r" "L5\r\r" "Q");
  EXPECT_EQ(npc.Bytes()[967 + 5], 0xC8);
  NpcRecord expected = n1;
  expected.Set(npc::Respect, 5, int8_t{0});
  expected.Bytes()[967 + 5] = 0xC8;
  EXPECT_EQ(BytesOf(npc), BytesOf(expected));

  // The first and the last player of the table.
  Run("L1\r127\r" "L200\r255\r" "Q");
  EXPECT_EQ(npc.Get(npc::Respect, 1), 127);
  EXPECT_EQ(npc.Get(npc::Respect, 200), -1);
}

// 0, 201 and 999 lie outside players 1 to 200. Resetting reads and onRead makes AtRead count from
// this case. Read size + 3 is the Q that follows L, the digits and Enter, by which time the menu
// has been redrawn.
TEST_F(NpcStatsScreenTest, RespectForAPlayerOutsideTheTableIsRefused) {
  for (const std::string player : {"0", "201", "999"}) {
    npc = n1;
    machine.reads = 0;
    machine.onRead = nullptr;
    // The level is never asked for: the screen is drawn again at once.
    AtRead(static_cast<int>(player.size()) + 3, [&] {
      EXPECT_EQ(Row(17), "") << player;
      EXPECT_EQ(Row(1), std::string(27, ' ') + "EDITTING SHIP") << player;
    });
    Run("L" + player + "\rQ");
    EXPECT_EQ(BytesOf(npc), BytesOf(n1)) << player;
  }
}

// Only ship numbers 1 and 2 exist. Loading ship 2 copies model, odds, fighters, cargo spaces into
// MaxHolds, shields, reactors, torpedoes and jumps. It does not copy Looks, and the NPC's ship
// name stays.
TEST_F(NpcStatsScreenTest, LoadsAShipModelInRangeOnly) {
  ShipRecord s1, s2;
  s1.Set(ship::Model, "Scout");
  s2.Set(ship::Model, std::string(30, 'C'));
  s2.Set(ship::Odds, int16_t{9});
  s2.Set(ship::MaxFighters, 4000);
  s2.Set(ship::MaxCargoSpaces, 500);
  s2.Set(ship::MaxShields, 3000);
  s2.Set(ship::MaxReactors, 12);
  s2.Set(ship::MaxTorpedoes, 20);
  s2.Set(ship::JumpsPerDay, 6);
  s2.Set(ship::Looks, "<==>");
  WriteShips({s1, s2});

  // npc is not reset between these runs, because none of them may change it.
  for (const std::string outside : {"0", "3", "999"}) {
    Run("K" + outside + "\rQ");
    EXPECT_EQ(BytesOf(npc), BytesOf(n1)) << outside;
  }
  Run("K2\rQ");
  NpcRecord expected = n1;
  expected.Set(npc::ShipOdds, int16_t{9});
  expected.Set(npc::ShipModel, std::string(30, 'C'));
  expected.Set(npc::MaxFighters, 4000);
  expected.Set(npc::MaxHolds, 500);
  expected.Set(npc::MaxShields, 3000);
  expected.Set(npc::MaxReactors, 12);
  expected.Set(npc::MaxTorpedoes, 20);
  expected.Set(npc::JumpsPerDay, 6);
  EXPECT_EQ(BytesOf(npc), BytesOf(expected));  // the ship name and the rest stay

  // Nothing asked for: a missing database is not opened.
  std::filesystem::remove("SHIP.DAT");
  // Run fails if the screen stops early. Because K0 asks for no record, the deleted SHIP.DAT is
  // never needed.
  Run("K0\rQ");
}

// M appends the NPC as it stands on screen, with the B change included. It writes at the end of
// the last whole record in ENEMIES.DAT, so the trailing partial bytes are replaced.
TEST_F(NpcStatsScreenTest, MAppendsTheNpcOnScreenWithItsChanges) {
  const NpcRecord other = TestNpc(2);
  WriteNpcs({other}, "partial");
  Run("BCopy\r" "M" "Q");
  NpcRecord expected = n1;
  expected.Set(npc::ShipName, "Copy");
  EXPECT_EQ(FileBytes(), BytesOf(other) + BytesOf(expected));  // over the partial record

  std::filesystem::remove("ENEMIES.DAT");
  // npc still carries the "Copy" ship name from the first Run, so expected still matches it. With
  // no ENEMIES.DAT, M creates the file holding only this record.
  Run("M" "Q");
  EXPECT_EQ(FileBytes(), BytesOf(expected));
}

}  // namespace
}  // namespace vosk
