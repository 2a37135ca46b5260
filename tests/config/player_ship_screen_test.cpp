// The player's ship screen on CurrentPlayer: the lines, every field with its
// limit, and loading a model from a small SHIP.DAT.
#include "config/player_ship_screen.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "player_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// Fixture for the player ship screen: before each test the current player is TestPlayer(1) and
// SHIP.DAT holds three test models, so a load has three valid numbers.
class PlayerShipScreenTest : public PlayerWorld {
 protected:
  // A reference into app.game.currentPlayer, so a Set here changes the very record the screen
  // edits; start keeps an unchanged copy to build expected records from.
  PlayerRecord& player = app.game.currentPlayer;
  const PlayerRecord start = TestPlayer(1);

  PlayerShipScreenTest() {
    player = start;
    WriteShips({TestShip(1), TestShip(2), TestShip(3)});
  }
  // Keys are queued before the screen runs. KeysLeft() must be 0 afterwards, so a screen that
  // quits early or waits for keys that never come fails, with the key string in the message.
  void Run(const std::string& keys) {
    machine.Type(keys);
    PlayerShipScreen(con, app.game);
    EXPECT_EQ(machine.KeysLeft(), 0u) << keys;
  }
};

TEST_F(PlayerShipScreenTest, DrawsEveryField) {
  // 1234567 must show as 1,234,567 on row 6, and the negative odds as -3 on row 5.
  player.Set(player::MaxFighters, 1234567);
  player.Set(player::ShipOdds, int16_t{-3});
  AtRead(1, [&] {
    EXPECT_EQ(Row(1), std::string(27, ' ') + "EDITTING SHIP");
    EXPECT_EQ(AttrAt(28, 1), 0x1F);
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "\xFB (A) Ship Model           : Scout 1");
    EXPECT_EQ(Row(4), "  (B) Ship Name            : Ship of 1");
    EXPECT_EQ(Row(5), "  (C) Ship Odds            : -3");
    EXPECT_EQ(Row(6), "  (D) Max Fighters         : 1,234,567");
    EXPECT_EQ(Row(7), "  (E) Max Shields          : 700");
    EXPECT_EQ(Row(8), "  (F) Max Holds            : 60");
    EXPECT_EQ(Row(9), "  (G) Jumps Per Day        : 9");
    EXPECT_EQ(Row(10), "  (H) Alliance Kills       : 11");
    EXPECT_EQ(Row(11), "  (I) Maraken Kills        : 22");
    EXPECT_EQ(Row(12), "  (J) Neutral Kills        : 33");
    EXPECT_EQ(Row(13), "  (K) Ship Symbol          : -=>");
    EXPECT_EQ(Row(14), "  (L) Load From Database");
    EXPECT_EQ(Row(15), "  (Q)uit");
    EXPECT_EQ(Row(16), "");
    // Each pair is a column and its expected attribute on row 3, the current item: the mark, the
    // key, the label text, and the two value columns.
    for (auto [x, attr] : {std::pair{3, 1}, {4, 15}, {7, 9}, {28, 1}, {30, 15}}) EXPECT_EQ(AttrAt(x, 3), attr) << x;
    EXPECT_EQ(AttrAt(7, 10), 15);  // Alliance
    EXPECT_EQ(AttrAt(16, 10), 9);
    EXPECT_EQ(AttrAt(7, 11), 4);  // Maraken
    EXPECT_EQ(AttrAt(15, 11), 9);
  });
  Run("Q");
  // Q alone leaves the record exactly as it was set before the run, so the screen itself writes
  // nothing.
  EXPECT_EQ(player, [&] {
    PlayerRecord p = start;
    p.Set(player::MaxFighters, 1234567);
    p.Set(player::ShipOdds, int16_t{-3});
    return p;
  }());
}

TEST_F(PlayerShipScreenTest, EachFieldStoresWithinItsLimit) {
  using namespace player;
  // Each case gives the keys typed and a function that applies the expected change to a copy of
  // start.
  struct Case {
    std::string keys;
    std::function<void(PlayerRecord&)> after;
  };
  const auto none = [](PlayerRecord&) {};
  // The number fields keep their last position when full: "F1234567890" fills nine digits
  // 123456789, and the 0 replaces the ninth, giving 123456780.
  const Case cases[] = {
      {"Q", none},
      {kEsc + "Q", none},
      {std::string("A").append(40, 'm') + "\rQ", [](PlayerRecord& p) { p.Set(ShipModel, std::string(30, 'm')); }},
      {std::string("B").append(40, 'n') + "\rQ", [](PlayerRecord& p) { p.Set(ShipName, std::string(25, 'n')); }},
      {"C75\rQ", [](PlayerRecord& p) { p.Set(ShipOdds, int16_t{75}); }},
      {"C123\rQ", [](PlayerRecord& p) { p.Set(ShipOdds, int16_t{13}); }},  // two digits: the last retyped
      {"D123456789\rQ", [](PlayerRecord& p) { p.Set(MaxFighters, 123456789); }},
      {"E5\rQ", [](PlayerRecord& p) { p.Set(MaxShields, 5); }},
      {"F1234567890\rQ", [](PlayerRecord& p) { p.Set(MaxHolds, 123456780); }},  // nine digits
      {"G15\rQ", [](PlayerRecord& p) { p.Set(JumpsPerDay, 15); }},
      {"H44\rQ", [](PlayerRecord& p) { p.Set(AllianceKills, 44); }},
      {"I55\rQ", [](PlayerRecord& p) { p.Set(MarakenKills, 55); }},
      {"J66\rQ", [](PlayerRecord& p) { p.Set(NeutralKills, 66); }},
      {"KABCDEFGHIJKL\rQ", [](PlayerRecord& p) { p.Set(ShipSymbol, "ABCDEFGL"); }},
      {"A\rB\rC\rD\rE\rF\rG\rH\rI\rJ\rK\rQ", none},  // Enter keeps every field
  };
  // Each case gets a fresh ConsoleWorld and the starting record, so no keys, screen or changes
  // carry over from the previous case.
  for (const Case& c : cases) {
    ConsoleWorld w;
    w.machine.Type(c.keys);
    app.game.currentPlayer = start;
    PlayerShipScreen(w.con, app.game);
    EXPECT_EQ(w.machine.KeysLeft(), 0u) << c.keys;
    PlayerRecord expected = start;
    c.after(expected);
    EXPECT_TRUE(app.game.currentPlayer == expected) << c.keys;
  }
}

// The kill fields and the symbol open on their stored values. The first key of each field is read
// with the value already drawn from column 30.
TEST_F(PlayerShipScreenTest, FieldsStartFromTheirOwnValues) {
  player.Set(player::ShipSymbol, "12345678");
  // Each field is read at its first key: what it shows then.
  AtRead(2, [&] { EXPECT_EQ(Row(10).substr(29), "11"); });
  AtRead(4, [&] { EXPECT_EQ(Row(11).substr(29), "22"); });
  AtRead(6, [&] { EXPECT_EQ(Row(12).substr(29), "33"); });
  AtRead(8, [&] {
    EXPECT_EQ(Row(13).substr(29), "12345678");
    EXPECT_EQ(AttrAt(30, 13), 0x1F);
  });
  AtRead(9, [&] { EXPECT_EQ(Row(13), "  (K) Ship Symbol          : 12345678"); });  // no redraw
  Run("H\rI\rJ\rK\rQ");
  // Enter on an untouched field keeps its stored value, here 22.
  EXPECT_EQ(player.Get(player::MarakenKills), 22);
}

// BlownUpState is not a ship field, so a model load must leave it as it was.
TEST_F(PlayerShipScreenTest, LoadsAModelByNumber) {
  player.Set(player::BlownUpState, uint8_t{4});
  AtRead(5, [&] { EXPECT_EQ(MarkRow(), 5); });
  // After L2 the whole screen is redrawn from the loaded model, with the mark back on item A.
  AtRead(8, [&] {
    EXPECT_EQ(Row(3), "\xFB (A) Ship Model           : Model 2");  // redrawn, first item current
    EXPECT_EQ(Row(13), "  (K) Ship Symbol          : <##>");
  });
  Run(kDown + kDown + "L2\rQ");
  // The expected record is start plus the model's values. Comparing raw bytes also catches writes
  // outside the listed fields.
  PlayerRecord expected = start;
  using namespace player;
  expected.Set(BlownUpState, uint8_t{4});
  expected.Set(ShipOdds, int16_t{62});
  expected.Set(ShipModel, "Model 2");
  expected.Set(MaxFighters, 3002);
  expected.Set(MaxHolds, 82);
  expected.Set(MaxShields, 902);
  expected.Set(MaxReactors, 12);
  expected.Set(MaxTorpedoes, 6);
  expected.Set(JumpsPerDay, 14);
  expected.Set(ShipSymbol, "<##>");  // name and kills stay
  EXPECT_EQ(BytesOf(player), BytesOf(expected));
}

// With three models, 0 and 4 sit just outside the range, and "x" and "" are not numbers. Each
// leaves the record and row 3 untouched.
TEST_F(PlayerShipScreenTest, ANumberOutsideTheDatabaseLoadsNothing) {
  for (const std::string number : {"0", "4", "999", "x", ""}) {
    ConsoleWorld w;
    app.game.currentPlayer = start;
    w.machine.Type("L" + number + "\rQ");
    PlayerShipScreen(w.con, app.game);
    EXPECT_EQ(w.machine.KeysLeft(), 0u) << number;
    EXPECT_EQ(app.game.currentPlayer, start) << number;
    EXPECT_EQ(w.Row(3), "  (A) Ship Model           : Scout 1") << number;
  }
  // The last model is still in reach.
  Run("L3\rQ");
  EXPECT_EQ(player.Get(player::ShipModel), "Model 3");
}

}  // namespace
}  // namespace vosk
