// scrnpack: adds a screen to a screen library or extracts one from it.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "scrnpack/scrnpack.hpp"
#include "scrnpack/stdin_machine.hpp"

int main(int argc, char** argv) {
  // A closed pipe on standard output must not end the program halfway
  // through a pass: its output is a report, the files are the work.
  signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vosk::scrnpack::StdinMachine machine;
  vosk::ScrnpackIo io(machine);
  io.out = [](std::string_view text) {
    while (!text.empty()) {
      ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // nowhere to write to: the work goes on
      text.remove_prefix(static_cast<size_t>(n));
    }
  };
  const char* noColor = std::getenv("NO_COLOR");
  io.color = isatty(STDOUT_FILENO) && (noColor == nullptr || *noColor == '\0');
  io.keyMode = [&machine](bool on) { machine.SetKeyMode(on); };
  return vosk::RunScrnpack(args, io);
}
