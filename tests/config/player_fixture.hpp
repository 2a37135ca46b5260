// A game directory with a small TRADER.DAT (and SHIP.DAT when a test needs
// one) made in the test, and the App that the player screens run in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <random>
#include <string>

#include "editor_world.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk::testing {

// A player with known names and numbers over a background of noise: every
// reserved byte and every byte after a text is random, so a write-back that
// drops or moves one shows in the file.
inline PlayerRecord TestPlayer(int n) {
  std::mt19937 rng(static_cast<uint32_t>(1000 + n));
  PlayerRecord p;
  for (uint8_t& b : p.Bytes()) b = static_cast<uint8_t>(rng());
  const std::string k = std::to_string(n);
  using namespace player;
  p.Set(Handle, "Player " + k);
  p.Set(RealName, "Real " + k);
  p.Set(ShipName, "Ship of " + k);
  p.Set(Shields, 100 * n);
  p.Set(CurrentPlanetNumber, n);
  p.Set(Fighters, 1600 * n);
  p.Set(CargoSpaces, 40 * n);
  p.Set(Reactors, n);
  p.Set(HyperPower, 5 * n);
  p.Set(Cloaked, false);
  p.Set(Male, uint8_t{1});
  p.Set(SpaceBucks, 1000 * n);
  p.Set(BankBucks, 20000 * n);
  p.Set(Experience, 300 * n);
  p.Set(LastPlayedDay, int16_t{0});
  p.Set(ShipOdds, int16_t{40});
  p.Set(ShipModel, "Scout " + k);
  p.Set(MaxFighters, 2000);
  p.Set(MaxHolds, 60);
  for (int i = 1; i <= 40; ++i) p.Set(Cargo, i, static_cast<int16_t>(10 * n + i));
  p.Set(OnNow, false);
  p.Set(CloakedOn, 0);
  p.Set(JumpsPerDay, 9);
  p.Set(MaxShields, 700);
  p.Set(ShipSymbol, "-=>");
  p.Set(AllianceKills, 11);
  p.Set(MarakenKills, 22);
  p.Set(NeutralKills, 33);
  p.Set(MaxReactors, 6);
  p.Set(MaxTorpedoes, 3);
  p.Set(player::Organization, uint8_t{1});
  p.Set(BlownUpState, uint8_t{0});
  p.Set(PlayerDeleted, false);
  return p;
}

// Ship model n: every value its own, so a copy from the wrong ship or field
// shows.
inline ShipRecord TestShip(int n) {
  std::mt19937 rng(static_cast<uint32_t>(2000 + n));
  ShipRecord s;
  for (uint8_t& b : s.Bytes()) b = static_cast<uint8_t>(rng());
  using namespace ship;
  s.Set(Odds, static_cast<int16_t>(60 + n));
  s.Set(Model, "Model " + std::to_string(n));
  s.Set(Looks, std::string("<").append(static_cast<size_t>(n), '#') + ">");
  s.Set(MaxReactors, 10 + n);
  s.Set(MaxFighters, 3000 + n);
  s.Set(MaxCargoSpaces, 80 + n);
  s.Set(MaxShields, 900 + n);
  s.Set(MaxTorpedoes, 4 + n);
  s.Set(JumpsPerDay, 12 + n);
  return s;
}

class PlayerWorld : public EditorWorld {
 protected:

  void WritePlayers(std::initializer_list<PlayerRecord> players, const std::string& tail = "") {
    WriteRecords("TRADER.DAT", players, tail);
  }
  static void WriteShips(std::initializer_list<ShipRecord> ships) { WriteRecords("SHIP.DAT", ships); }
  std::string FileBytes() const { return TempGameDir::ReadFile("TRADER.DAT"); }
  static PlayerRecord PlayerInFile(int n) { return RecordInFile<PlayerRecord>("TRADER.DAT", n); }
  // The row of the chooser's check mark in column 1, 0 when there is none.
  int MarkRow() const {
    for (int y = 1; y <= 25; ++y)
      if (CharAt(1, y) == 0xFB) return y;
    return 0;
  }
};

}  // namespace vosk::testing
