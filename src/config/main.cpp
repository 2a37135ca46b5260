// voskset: the sysop's configuration and data editor, run in the game
// directory at a terminal.
#include <cstdio>
#include <memory>

#include "config/app.hpp"
#include "console/file_helpers.hpp"
#include "platform/tty_machine.hpp"

int main(int argc, char**) {
  if (argc > 1) std::fprintf(stderr, "voskset takes no arguments; ignoring them.\n");
  vosk::TextScreen screen;
  std::unique_ptr<vosk::TtyMachine> machine;
  try {
    machine = vosk::TtyMachine::Open(screen);
  } catch (const vosk::NoTerminal& e) {
    std::fprintf(stderr, "voskset: %s\n", e.what());
    return 1;
  }
  vosk::Console con(screen, *machine);
  vosk::App app(con, vosk::CurrentGameDir());
  const int code = vosk::RunVoskset(app);
  machine->Restore();  // the last frame and the leaving sequence, in one write
  return code;
}
