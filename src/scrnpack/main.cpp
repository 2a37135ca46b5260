// scrnpack: adds a screen to a screen library or extracts one from it.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/error_log.hpp"
#include "console/exit_handler.hpp"
#include "fileio/work_files.hpp"
#include "platform/program_end.hpp"
#include "platform/dos_path.hpp"
#include "platform/terminal.hpp"
#include "scrnpack/command_line.hpp"
#include "scrnpack/scrnpack.hpp"
#include "scrnpack/stdin_machine.hpp"

namespace {

// Work files left by a pass that was killed (see work_files.hpp): in the
// current directory and in those of the library and the output file named
// on the command line.  temp.dat is not a work file of that kind: it stays.
void SweepWorkFiles(const std::vector<std::string>& files) {
  vosk::SweepStaleWorkFiles("");
  for (size_t i = 1; i < files.size() && i < 3; ++i) {
    const std::string path = vosk::ResolveDosPath(files[i]);
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) vosk::SweepStaleWorkFiles(slash == 0 ? "/" : path.substr(0, slash));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe on standard output must not end the program halfway
  // through a pass: its output is a report, the files are the work.
  signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // --help is a single argument, which shows the usage screen below.
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("scrnpack %s\n", VOSK_VERSION);
    return 0;
  }
  vosk::scrnpack::StdinMachine machine;
  // The usage screen and a misused command line touch no file.
  if (const vosk::scrnpack::Command command = vosk::scrnpack::ParseCommand(args);
      command.mode == vosk::scrnpack::Command::Mode::Add || command.mode == vosk::scrnpack::Command::Mode::Extract) {
    vosk::FileState fs(machine);
    try {
      vosk::RollBackUnfinishedChanges(fs, "");
    } catch (const vosk::RunError& e) {
      std::fprintf(stderr, "scrnpack: an unfinished change in this directory could not be rolled back (%s)\n",
                   vosk::RunErrorText(e.number).c_str());
      return 2;
    }
    SweepWorkFiles(command.files);
  }
  vosk::ScrnpackIo io(machine);
  auto writeTo = [](int fd) {
    return [fd](std::string_view text) {
      while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere to write to: the work goes on
        text.remove_prefix(static_cast<size_t>(n));
      }
    };
  };
  io.out = writeTo(STDOUT_FILENO);
  io.err = writeTo(STDERR_FILENO);
  const char* noColor = std::getenv("NO_COLOR");
  io.color = isatty(STDOUT_FILENO) && (noColor == nullptr || *noColor == '\0');
  const char* term = std::getenv("TERM");
  io.brightAsBold = vosk::DialectOf(term == nullptr ? "" : term) != vosk::TerminalDialect::Xterm;
  io.keyMode = [&machine](bool on) { machine.SetKeyMode(on); };
  return vosk::RunScrnpack(args, io);
}
