// Ship model records (SHIP.DAT) made by hand for the tests that drive the
// ship editor, with noise in every byte that the test does not set, and a
// game directory made of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk::e2e {

inline constexpr size_t kShipSize = 146;

// Noise everywhere, availability 0 (16-bit at 11), a model name (string[30]
// at 29) and, when given, a price (32-bit at 81).
inline std::string Ship(char noise, const std::string& model, std::optional<uint32_t> price = std::nullopt) {
  std::string r(kShipSize, noise);
  r[11] = r[12] = 0;
  r[29] = static_cast<char>(model.size());
  r.replace(30, model.size(), model);
  if (price)
    for (int i = 0; i < 4; ++i) r[81 + i] = static_cast<char>(*price >> (8 * i));
  return r;
}

// A game directory with two ship models (Scout and Hauler, whose bytes go to
// `ships`) and empty planet and NPC files, taken past voskset's first run
// so that the next start goes straight to the menu.  False when that run
// did not end as it should.
[[nodiscard]] inline bool MakeShipGame(const testing::TempGameDir& dir, std::string& ships) {
  ships = Ship('\x11', "Scout", 500) + Ship('\x22', "Hauler", 120000);
  testing::TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", ships);
  testing::TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", "");
  testing::TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", "");
  Tmux first({BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  if (!PastFirstRunToMenu(first)) return false;
  first.SendText("q");
  return first.WaitExit() == 0;
}

}  // namespace vosk::e2e
