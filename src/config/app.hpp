// One run of voskset: the console and the program-wide state that the main
// menu and the editors share.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "console/hold_prompt.hpp"
#include "data/game.hpp"

namespace vosk {

inline constexpr const char* kVersionText = "V2.00 Beta 4";

struct App {
  App(Console& c, std::string gameDir) : con(c), game(c.machine, std::move(gameDir)), holdPrompt(c) {
    game.files.holds = &holdPrompt;
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Console& con;
  Game game;
  // Every wait for a held file is shown on the bottom row and, when it runs
  // out, the sysop is asked whether to wait again.
  HoldPrompt holdPrompt;
  bool nodesReady = false;    // `NodesReady`: NODE1.DAT existed at start-up
  int32_t timeDatValue = 0;   // `TimeDatValue`
  int16_t currentNode = 1;    // `CurrentNode`, kept between visits
  int igmSlotItem = 1;        // `IgmSlotItem`: the IGM slot chooser's item, kept between visits
};

// The whole program: start-up, the main menu, leaving.  Catches the program's
// ends, runs the exit handler and returns the exit code.
int RunVoskset(App& app);

void StartUp(App& app);
// Loops until Q or Escape; returns after the leaving steps.
void MainMenu(App& app);

}  // namespace vosk
