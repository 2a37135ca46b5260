// One run of voskset: the console and the program-wide state that the main
// menu and the editors share.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "data/game.hpp"

namespace vosk {

inline constexpr const char* kVersionText = "V2.00 Beta 4";

struct App {
  App(Console& c, std::string gameDir) : con(c), game(c.machine, std::move(gameDir)) {}

  Console& con;
  Game game;
  bool nodesReady = false;    // `NodesReady`: NODE1.DAT existed at start-up
  int32_t timeDatValue = 0;   // `TimeDatValue`
  int16_t currentNode = 1;    // `CurrentNode`, kept between visits
  int igmSlotItem = 1;        // `IgmSlotItem`: the IGM slot chooser's item, kept between visits
  // The starter universe a new game is made from (FindNewGameDir), ending
  // in '/'; empty when there is none.
  std::string newGameDir;
};

// The starter universe's files that a new game begins with, copied into an
// empty game directory; voskset's first run then makes PLANETS.DAT and
// ENEMIES.DAT from the two templates.
inline constexpr const char* kNewGameFiles[] = {"PLANETS.ORG", "ENEMIES.ORG", "SHIP.DAT", "PLGRAPH.DAT"};

// Where the starter universe lies for a program in `programDir`: installed,
// <prefix>/share/vosk/new-game beside <prefix>/bin; in a build tree,
// share/vosk/new-game of the build directory.  The first of these that holds
// all of kNewGameFiles, ending in '/'; empty when neither does.
std::string FindNewGameDir(const std::string& programDir);

// The whole program: start-up, the main menu, leaving.  Catches the program's
// ends, runs the exit handler and returns the exit code.
int RunVoskset(App& app);

void StartUp(App& app);
// Loops until Q or Escape; returns after the leaving steps.
void MainMenu(App& app);

}  // namespace vosk
