// Start-up time and the bytes of a whole run, measured through a
// pseudo-terminal of 80 x 25 (TERM=xterm-256color unless BENCH_TERM says
// otherwise):
//
//   startup_to_menu [runs]
//
// For each program the clock starts just before the fork and stops when the
// text it waits on arrives: for voskset the main menu's last text, over a
// game directory that needs nothing made; for the trivial program (which
// opens the terminal and writes a line) that line.  Then a Q is typed and
// every byte up to the program's end is counted: voskset's start-menu-Q run,
// and the same run drawn by ncurses (ncurses_menu).  Prints the median and
// best times and the byte counts with their ratios.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/real_screens.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  double msToText = 0;
  size_t bytes = 0;
};

// Runs `path` on a new pseudo-terminal; `text` is what to wait for.
Result RunOnce(const std::string& path, const std::string& text, const std::string& term) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const auto start = Clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    setenv("TERM", term.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Result r;
  std::string out;
  bool seen = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO: the program ended and closed the terminal
    out.append(buf, static_cast<size_t>(n));
    if (!seen && out.find(text) != std::string::npos) {
      r.msToText = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      seen = true;
      if (write(master, "q", 1) != 1) break;
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!seen) throw std::runtime_error(path + ": \"" + text + "\" never arrived");
  r.bytes = out.size();
  return r;
}

struct Summary {
  double median = 0, best = 0;
  size_t bytes = 0;
};

Summary Run(const std::string& path, const std::string& text, const std::string& term, int runs) {
  std::vector<double> times;
  Summary s;
  for (int i = 0; i < runs; ++i) {
    Result r = RunOnce(path, text, term);
    times.push_back(r.msToText);
    s.bytes = r.bytes;
  }
  std::sort(times.begin(), times.end());
  s.median = times[times.size() / 2];
  s.best = times.front();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  const char* termEnv = std::getenv("BENCH_TERM");
  const std::string term = termEnv ? termEnv : "xterm-256color";
  try {
    vosk::bench::ScratchGameDir dir;  // the current directory for the programs
    const Summary trivial = Run(VOSK_TRIVIAL_TTY, "trivial program", term, runs);
    const Summary voskset = Run(VOSK_VOSKSET, "uit & Save", term, runs);
    const Summary ncurses = Run(VOSK_NCURSES_MENU, "uit & Save", term, 3);
    std::printf("TERM=%s, 80 x 25, %d runs each\n", term.c_str(), runs);
    std::printf("%-34s %8s %8s\n", "time to the text (ms)", "median", "best");
    std::printf("%-34s %8.2f %8.2f\n", "trivial program: its line", trivial.median, trivial.best);
    std::printf("%-34s %8.2f %8.2f\n", "voskset: the main menu", voskset.median, voskset.best);
    std::printf("%-34s %8.2f %8.2f\n", "ratio", voskset.median / trivial.median, voskset.best / trivial.best);
    std::printf("bytes of the start-menu-Q run: voskset %zu, ncurses %zu, ratio %.3f\n", voskset.bytes,
                ncurses.bytes, double(voskset.bytes) / double(ncurses.bytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_to_menu: %s\n", e.what());
    return 1;
  }
  return 0;
}
