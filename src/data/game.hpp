// The game world of one voskset run: the game directory, the process-wide
// file state, the settings and the one in-memory buffer of each record kind
// with its count.  Created at start-up, passed by reference to every editor.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "fileio/file_state.hpp"

namespace vosk {

struct Game {
  explicit Game(Machine& m, std::string dir = {}) : files(m), programDir(std::move(dir)) {}

  FileState files;
  // `ProgramDir`: the game directory, ending in '/'.  Files the editors open
  // are ProgramDir + DOS name; bare names are the current directory, which is
  // the same directory.
  std::string programDir;

  GameSettings settings;       // `GameSettings`
  // GAME.DAT as last read or written: a save writes only the fields of
  // `settings` that differ from it (see SaveGameSettings).
  GameSettings settingsOnDisk;
  PlanetRecord currentPlanet;  // `CurrentPlanet`
  int planetCount = 0;         // `PlanetCount`
  PlayerRecord currentPlayer;  // `CurrentPlayer`
  int playerCount = 0;         // `PlayerCount`
  NpcRecord currentNpc;        // `CurrentNpc`
  ShipRecord currentShip;      // `CurrentShip`
  int32_t shipCount = 0;       // `ShipCount`

  std::mt19937 random{0};

  std::string InDir(std::string_view name) const { return programDir + std::string(name); }
};

}  // namespace vosk
