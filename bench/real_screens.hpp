// The program's own screens, drawn headless by its own code in a scratch
// game directory, for the renderer benchmark and the ncurses reference.
#pragma once

#include <filesystem>
#include <string>

#include "platform/text_screen.hpp"

namespace vosk::bench {

// A scratch game directory that start-up has nothing to say about (game
// settings, an empty ship and planet file), made the current directory while
// it lives.
class ScratchGameDir {
 public:
  ScratchGameDir();
  ~ScratchGameDir();
  ScratchGameDir(const ScratchGameDir&) = delete;
  ScratchGameDir& operator=(const ScratchGameDir&) = delete;
  void Write(const std::string& name, const std::string& bytes);
  std::string Dir() const { return dir_.string() + "/"; }

 private:
  std::filesystem::path old_, dir_;
};

struct MainMenuRun {
  TextScreen menu;     // as first shown, waiting for a key
  TextScreen moved;    // after Down: the check mark one row lower
  TextScreen leaving;  // after Q: the screen the program ends with
};

// voskset from the start to the menu and out with Q.
MainMenuRun RunMainMenu();
// The planet editor's first frame (P from the menu).
TextScreen PlanetEditorFirstFrame();
// A screen full of picture: the demo's planet pictures, stacked, shown
// from a screen library as the planet editor shows them.
TextScreen FullScreenPicture();

}  // namespace vosk::bench
