// PlayerRecord and NpcRecord: every field pinned at its offset in a hand-built
// image, and the readings of the marker and code bytes.
#include <gtest/gtest.h>

#include "data/trader_records.hpp"
#include "golden_image.hpp"

namespace vosk {
namespace {

using testing::GoldenImage;

// 689 is the player record's size in bytes; each call gives a field's byte offset, the field and a
// value, and Verify checks the record against them.
TEST(PlayerLayout, EveryFieldAtItsOffset) {
  GoldenImage<PlayerRecord> g(689);
  // A string field takes a length byte and then its width, so 25 characters at 0 end at 25 and the
  // next field starts at 26.
  g.String(0, 25, player::Handle, "Starfox");
  g.String(26, 25, player::RealName, "Jane Doe");
  g.String(52, 25, player::ShipName, "Lucky Penny");
  // Each Int32 field takes four bytes, so these follow at 390, 394, 398 and so on.
  g.Int32(390, player::Shields, 1001);
  g.Int32(394, player::CurrentPlanetNumber, 17);
  g.Int32(398, player::Fighters, 1016);
  g.Int32(402, player::CargoSpaces, 1004);
  g.Int32(406, player::Reactors, 1009);
  // A negative value checks that the four bytes read back as signed.
  g.Int32(410, player::HyperPower, -5);
  g.Bool(422, player::Cloaked, true);
  g.Byte(423, player::Male, 2);
  g.Int32(424, player::SpaceBucks, 2147483647);
  g.Int32(428, player::BankBucks, 500000);
  g.Int32(432, player::Experience, 31337);
  g.Int16(436, player::LastPlayedDay, -2);
  g.Int16(462, player::ShipOdds, 55);
  g.String(464, 30, player::ShipModel, "BLOWN UP");
  g.Int32(495, player::MaxFighters, 1000);
  g.Int32(499, player::MaxHolds, 50);
  // Cargo slots run from 1 to 40, with slot i at 501 + 2i: slot 1 at 503 and slot 40 at 581 and
  // 582, so OnNow follows at 583; each slot's value differs.
  for (int i = 1; i <= 40; ++i) g.Int16(501 + 2 * i, player::Cargo, i, int16_t(1000 * i - 20000));
  g.Bool(583, player::OnNow, true);
  g.Int32(586, player::CloakedOn, 12);
  g.Int32(628, player::JumpsPerDay, 8);
  g.Int32(632, player::MaxShields, 500);
  g.String(636, 8, player::ShipSymbol, "-<");
  g.Int32(645, player::AllianceKills, 3);
  g.Int32(649, player::MarakenKills, 4);
  g.Int32(653, player::NeutralKills, 5);
  g.Int32(657, player::MaxReactors, 6);
  g.Int32(661, player::MaxTorpedoes, 7);
  g.Byte(665, player::Organization, 7);
  g.Byte(667, player::BlownUpState, 0x81);
  g.Bool(673, player::PlayerDeleted, true);
  g.Verify();
}

TEST(NpcLayout, EveryFieldAtItsOffset) {
  // An NPC record is 1309 bytes; its texts take a length byte and 160 characters, so BoastText at
  // 62 ends at 222 and FriendText starts at 223.
  GoldenImage<NpcRecord> g(1309);
  g.String(0, 30, npc::NpcName, "Captain Grim");
  g.String(31, 30, npc::ShipName, "Black Tooth");
  // A text of the full 160 characters fills its field to the last byte.
  g.String(62, 160, npc::BoastText, std::string(160, 'b'));
  g.String(223, 160, npc::FriendText, "Well met, friend.");
  for (int i = 1; i <= 40; ++i) g.Int16(382 + 2 * i, npc::Cargo, i, int16_t(-i));
  g.String(464, 160, npc::UnderFireText, "Ouch!");
  g.String(625, 160, npc::RunText, "I'm off.");
  g.String(786, 160, npc::RunningText, "You'll never catch me!");
  g.Int32(947, npc::Experience, 99999);
  g.Int32(951, npc::Fighters, 250);
  g.Int32(959, npc::SpaceBucks, -1);
  g.Byte(963, npc::Organization, 2);
  g.Int32(964, npc::Shields, 400);
  // Respect is 200 signed bytes, with slot n at 967 + n: 968 to 1167, right before CargoSpaces at
  // 1168; the values run from -127 to 72.
  for (int n = 1; n <= 200; ++n) g.Int8(967 + n, npc::Respect, n, int8_t(n - 128));
  g.Int32(1168, npc::CargoSpaces, 60);
  g.Int32(1172, npc::Reactors, 3);
  g.Int32(1176, npc::Attitude, 50);
  g.Int32(1180, npc::Intelligence, 120);
  g.Byte(1204, npc::Male, 1);
  g.Bool(1205, npc::BlownUp, true);
  g.Int16(1213, npc::GiftPreference, 40);
  g.Int16(1231, npc::ShipOdds, 65);
  g.String(1233, 30, npc::ShipModel, "Garbage Scow");
  g.Int32(1285, npc::MaxReactors, 5);
  g.Int32(1289, npc::MaxFighters, 1000);
  g.Int32(1293, npc::MaxHolds, 50);
  g.Int32(1297, npc::MaxShields, 500);
  g.Int32(1301, npc::MaxTorpedoes, 2);
  g.Int32(1305, npc::JumpsPerDay, 8);
  g.Verify();
}

// Only the exact upper-case text counts: a change of case, a leading or trailing space, a shorter
// text or an empty one all read as not blown up.
TEST(TraderReadings, OnlyTheExactMarkerMeansBlownUp) {
  const struct {
    const char* model;
    bool blownUp;
  } cases[] = {
      {"BLOWN UP", true}, {"Blown Up", false}, {"blown up", false},
      {"BLOWN UP ", false}, {" BLOWN UP", false}, {"BLOWN", false}, {"", false},
  };
  for (const auto& c : cases) {
    PlayerRecord p;
    p.Set(player::ShipModel, c.model);
    EXPECT_EQ(IsBlownUp(p), c.blownUp) << '"' << c.model << '"';
  }
}

// Male is the byte 1 alone, for players and NPCs alike; 0, 2 and 255 read as not male.
TEST(TraderReadings, MaleIsOneOnlyAndOrganizationAboveTwoIsMaraken) {
  for (int v : {0, 1, 2, 255}) {
    PlayerRecord p;
    NpcRecord n;
    p.Set(player::Male, uint8_t(v));
    n.Set(npc::Male, uint8_t(v));
    EXPECT_EQ(IsMale(p), v == 1) << v;
    EXPECT_EQ(IsMale(n), v == 1) << v;
  }
  // The organization byte reads 0 as None, 1 as Alliance, and 2 or more, up to 255, as Maraken.
  const struct {
    uint8_t stored;
    Organization reads;
  } orgs[] = {{0, Organization::None},
              {1, Organization::Alliance},
              {2, Organization::Maraken},
              {7, Organization::Maraken},
              {255, Organization::Maraken}};
  for (const auto& c : orgs) {
    PlayerRecord p;
    p.Set(player::Organization, c.stored);
    EXPECT_EQ(OrganizationOf(p), c.reads) << int(c.stored);
  }
}

}  // namespace
}  // namespace vosk

namespace vosk {
namespace {

// Which ship value goes into which trader field, the player's ship symbol
// only when asked for.
TEST(LoadShipModel, CopiesTheModelsValuesIntoEachTrader) {
  // The default model is set first, so the fields this test does not set are filled from it.
  ShipRecord ship;
  SetDefaultShipModel(ship);
  ship.Set(ship::Odds, 61);
  ship.Set(ship::Model, "Lantern Sloop");
  ship.Set(ship::Looks, "=>>");
  ship.Set(ship::MaxFighters, 1500);
  ship.Set(ship::MaxCargoSpaces, 80);
  ship.Set(ship::MaxShields, 900);
  ship.Set(ship::MaxReactors, 7);
  ship.Set(ship::MaxTorpedoes, 4);
  ship.Set(ship::JumpsPerDay, 11);

  PlayerRecord p;
  // This symbol differs from the ship's Looks, so it shows whether the third argument lets
  // LoadShipModel copy it: false keeps "old", true writes "=>>".
  p.Set(player::ShipSymbol, "old");
  LoadShipModel(p, ship, false);
  EXPECT_EQ(p.Get(player::ShipOdds), 61);
  EXPECT_EQ(p.Get(player::ShipModel), "Lantern Sloop");
  EXPECT_EQ(p.Get(player::MaxFighters), 1500);
  // The ship's MaxCargoSpaces goes into the trader's MaxHolds.
  EXPECT_EQ(p.Get(player::MaxHolds), 80);
  EXPECT_EQ(p.Get(player::MaxShields), 900);
  EXPECT_EQ(p.Get(player::MaxReactors), 7);
  EXPECT_EQ(p.Get(player::MaxTorpedoes), 4);
  EXPECT_EQ(p.Get(player::JumpsPerDay), 11);
  EXPECT_EQ(p.Get(player::ShipSymbol), "old");
  LoadShipModel(p, ship, true);
  EXPECT_EQ(p.Get(player::ShipSymbol), "=>>");

  NpcRecord n;
  // The NPC form takes no flag; the same eight values land in the NPC's fields.
  LoadShipModel(n, ship);
  EXPECT_EQ(n.Get(npc::ShipOdds), 61);
  EXPECT_EQ(n.Get(npc::ShipModel), "Lantern Sloop");
  EXPECT_EQ(n.Get(npc::MaxFighters), 1500);
  EXPECT_EQ(n.Get(npc::MaxHolds), 80);
  EXPECT_EQ(n.Get(npc::MaxShields), 900);
  EXPECT_EQ(n.Get(npc::MaxReactors), 7);
  EXPECT_EQ(n.Get(npc::MaxTorpedoes), 4);
  EXPECT_EQ(n.Get(npc::JumpsPerDay), 11);
}

}  // namespace
}  // namespace vosk
