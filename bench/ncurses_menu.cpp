// ncurses drawing voskset's start-menu-Q run: the main menu, a key, the
// screen voskset ends with, endwin.  The cells come from voskset's own code
// run headless; run it on a terminal (startup_to_menu does, on a
// pseudo-terminal) to count what ncurses sends for the same run.
#include <cstdio>
#include <cstdlib>

#include "bench/ncurses_reference.hpp"
#include "bench/real_screens.hpp"

int main() {
  const vosk::bench::MainMenuRun run = vosk::bench::RunMainMenu();
  const char* term = std::getenv("TERM");
  vosk::bench::NcursesReference ref(stdout, stdin, term ? term : "xterm-256color");
  ref.Draw(run.menu);
  ref.WaitKey();
  ref.Draw(run.leaving);
  ref.End();
  return 0;
}
