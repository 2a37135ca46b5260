// voskset: the sysop's configuration and data editor, run at a terminal on
// the game directory given as its argument, or on the current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "config/app.hpp"
#include "console/exit_handler.hpp"
#include "console/file_helpers.hpp"
#include "platform/tty_machine.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: voskset [GAMEDIR]\n"
    "       voskset --help | --version\n"
    "\n"
    "The sysop's configuration and data editor of the game, for the game in\n"
    "GAMEDIR (default: the current directory), at a terminal of at least\n"
    "80 x 25.  It makes the game's starting files there when they are missing,\n"
    "and asks first when the directory holds no game at all (a new game starts\n"
    "from the starter universe).  Q or Escape in the main menu saves the game\n"
    "settings and leaves.  See voskset(1).\n";

// Makes the game directory the current one.  A directory that cannot be
// used is said on standard error before the terminal is touched.
bool EnterGameDir(const char* dir) {
  struct stat st {};
  if (stat(dir, &st) != 0) {
    std::fprintf(stderr, "voskset: %s: %s\n", dir, std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "voskset: %s: not a directory\n", dir);
    return false;
  }
  if (chdir(dir) != 0) {
    std::fprintf(stderr, "voskset: %s: %s\n", dir, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Options are answered before the terminal or any file is touched.
  const char* gameDir = nullptr;
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (operandsOnly || argv[i][0] != '-' || argv[i][1] == '\0') {
      if (gameDir) {
        std::fprintf(stderr, "voskset: one game directory at most ('%s', '%s')\n%s", gameDir, argv[i], kUsage);
        return 2;
      }
      gameDir = argv[i];
      continue;
    }
    if (std::strcmp(argv[i], "--") == 0) {
      operandsOnly = true;
      continue;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("voskset %s\n", VOSK_VERSION);
      return 0;
    }
    std::fprintf(stderr, "voskset: unknown option '%s'\n%s", argv[i], kUsage);
    return 2;
  }
  if (gameDir && !EnterGameDir(gameDir)) return 2;
  // The starter universe of a new game, beside the program.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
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
  if (!ec) app.newGameDir = vosk::FindNewGameDir(self.parent_path().string());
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
