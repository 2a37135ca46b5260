// A game directory with a small PLANETS.DAT made in the test, and the App
// that the planet screens run in.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>

#include "config/app.hpp"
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

inline std::string BytesOf(const PlanetRecord& p) { return std::string(p.Bytes().begin(), p.Bytes().end()); }

class PlanetWorld : public ConsoleTest {
 protected:
  TempGameDir dir;
  App app{con, dir.Dir()};

  void WritePlanets(std::initializer_list<PlanetRecord> planets, const std::string& tail = "") {
    std::string bytes;
    for (const auto& p : planets) bytes += BytesOf(p);
    TempGameDir::WriteFile("PLANETS.DAT", bytes + tail);
  }
  std::string FileBytes() const { return TempGameDir::ReadFile("PLANETS.DAT"); }
  PlanetRecord PlanetInFile(int n) const {
    const std::string bytes = FileBytes();
    PlanetRecord p;
    const size_t at = static_cast<size_t>(n - 1) * PlanetRecord::kSize;
    EXPECT_LE(at + PlanetRecord::kSize, bytes.size());
    if (at + PlanetRecord::kSize <= bytes.size())
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), PlanetRecord::kSize, p.Bytes().begin());
    return p;
  }
  // Runs f and expects the orderly stop with code 0.
  template <class F>
  void ExpectStop(F f) {
    try {
      f();
      ADD_FAILURE() << "the program did not stop";
    } catch (const ProgramStop& s) {
      EXPECT_EQ(s.code, 0);
    }
  }
};

}  // namespace vosk::testing
