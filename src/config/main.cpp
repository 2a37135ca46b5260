// voskset: the sysop's configuration and data editor, run in the game
// directory at a terminal.
#include <csignal>
#include <cstdio>
#include <memory>

#include "config/app.hpp"
#include "console/exit_handler.hpp"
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
  machine->Present();
  machine->Restore();
  if (const int signo = machine->StopSignal()) {
    // Ended from outside: the report stands on a clean line below the
    // screen, and in ERROR.LOG.
    const std::string line =
        vosk::SignalEndLine("voskset", signo, "GAME.DAT and open edits not saved.");
    std::signal(SIGPIPE, SIG_IGN);
    std::fprintf(stderr, "%s\n", line.c_str());
    vosk::LogEndLine(app.game.files, *machine, line);
  }
  return code;
}
