// voskset: the sysop's configuration and data editor, run in the game
// directory at a terminal.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config/app.hpp"
#include "console/exit_handler.hpp"
#include "console/file_helpers.hpp"
#include "platform/tty_machine.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: voskset [--help | --version]\n"
    "\n"
    "The sysop's configuration and data editor of the game.  Start it in the\n"
    "game's directory, at a terminal of at least 80 x 25; it makes the game's\n"
    "starting files there when they are missing (and asks first when the\n"
    "directory holds no game at all).  Q or Escape in the main menu saves the\n"
    "game settings and leaves.  See voskset(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Options are answered before the terminal or any file is touched.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("voskset %s\n", VOSK_VERSION);
      return 0;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "voskset: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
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
