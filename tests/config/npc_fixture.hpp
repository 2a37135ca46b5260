// A game directory with a small ENEMIES.DAT made in the test, and the App
// that the NPC screens run in.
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

// An NPC with known names, numbers and texts over a background of noise:
// every reserved byte and every byte after a text is random, so a write-back
// that drops or moves one shows in the file.
inline NpcRecord TestNpc(int n) {
  std::mt19937 rng(static_cast<uint32_t>(1000 + n));
  NpcRecord r;
  for (uint8_t& b : r.Bytes()) b = static_cast<uint8_t>(rng());
  const std::string k = std::to_string(n);
  using namespace npc;
  r.Set(NpcName, "Npc " + k);
  r.Set(ShipName, "Ship " + k);
  r.Set(BoastText, "Boast " + k);
  r.Set(FriendText, "Friend " + k);
  r.Set(UnderFireText, "UnderFire " + k);
  r.Set(RunText, "Run " + k);
  r.Set(RunningText, "Running " + k);
  r.Set(Experience, 1000 * n);
  r.Set(Fighters, 100 * n);
  r.Set(Shields, 50 * n);
  r.Set(SpaceBucks, 12345 * n);
  r.Set(Male, uint8_t{1});
  r.Set(BlownUp, false);
  r.Set(npc::Organization, uint8_t{0});
  r.Set(GiftPreference, int16_t{0});
  r.Set(ShipOdds, int16_t{5});
  r.Set(ShipModel, "Model " + k);
  r.Set(MaxFighters, 1000);
  r.Set(MaxShields, 2000);
  r.Set(MaxHolds, 300);
  r.Set(Intelligence, 40);
  r.Set(Attitude, 50);
  return r;
}

// A text shorter than a row, padded with blanks to 80.
inline std::string Pad80(const std::string& s) { return s.size() >= 80 ? s : s + std::string(80 - s.size(), ' '); }

class NpcWorld : public EditorWorld {
 protected:

  NpcWorld() {
    for (int i = 1; i <= 40; ++i) app.game.settings.Set(game::Items::Name, i, "Item " + std::to_string(i));
  }

  void WriteNpcs(std::initializer_list<NpcRecord> npcs, const std::string& tail = "") {
    WriteRecords("ENEMIES.DAT", npcs, tail);
  }
  static void WriteShips(std::initializer_list<ShipRecord> ships) { WriteRecords("SHIP.DAT", ships); }
  std::string FileBytes() const { return TempGameDir::ReadFile("ENEMIES.DAT"); }
  static NpcRecord NpcInFile(int n) { return RecordInFile<NpcRecord>("ENEMIES.DAT", n); }
};

}  // namespace vosk::testing
