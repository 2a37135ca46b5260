// A game directory with a small PLANETS.DAT made in the test, and the App
// that the planet screens run in.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>

#include "editor_world.hpp"
#include "data/planet_record.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk::testing {

// A planet with known texts and numbers over a background of noise: every
// reserved byte and every byte after a text is random, so a write-back that
// drops or moves one shows in the file.
inline PlanetRecord TestPlanet(int n) {
  std::mt19937 rng(static_cast<uint32_t>(n));
  PlanetRecord p;
  for (uint8_t& b : p.Bytes()) b = static_cast<uint8_t>(rng());
  const std::string k = std::to_string(n);
  using namespace planet;
  p.Set(Name, "Planet " + k);
  for (int i = 1; i <= 5; ++i) p.Set(Description, i, "Description " + k + " line " + std::to_string(i));
  p.Set(TradeCenterName, "Center " + k);
  p.Set(TraderLooks, "Looks " + k);
  p.Set(TraderName, "Trader " + k);
  p.Set(TradeCenterDescription, 1, "Center text " + k + " one");
  p.Set(TradeCenterDescription, 2, "Center text " + k + " two");
  for (int i = 1; i <= 40; ++i) p.Set(TradeRates, i, static_cast<int16_t>(100 + i));
  for (auto f : {HasBank, AllianceBase, MarakenBase, DreamorTemple, GossipWall, TraderIsFemale, ForbidEdenWarp,
                 UtopiaDefense, Deleted})
    p.Set(f, false);
  p.Set(UtopianPowerUnits, int16_t{500});
  p.Set(UtopianFireLevel, int16_t{50});
  p.Set(Owner, int16_t{0});
  p.Set(Population, 1000 * n);
  p.Set(Army, 10 * n);
  p.Set(GraphicNumber, n);
  p.Set(GrossIncomeToday, 0);
  p.Set(TradesToday, 0);
  return p;
}

class PlanetWorld : public EditorWorld {
 protected:

  void WritePlanets(std::initializer_list<PlanetRecord> planets, const std::string& tail = "") {
    WriteRecords("PLANETS.DAT", planets, tail);
  }
  std::string FileBytes() const { return TempGameDir::ReadFile("PLANETS.DAT"); }
  static PlanetRecord PlanetInFile(int n) { return RecordInFile<PlanetRecord>("PLANETS.DAT", n); }
};

}  // namespace vosk::testing
