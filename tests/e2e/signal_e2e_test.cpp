// Every signal that would end the program hands the terminal back as it
// was: line discipline (stty), a visible cursor and autowrap.  Runs the small
// full-screen program of tmux_smoke_test.cpp (this binary, started with
// VOSK_E2E_TTY_PROGRAM=1) in a real terminal and signals it from outside.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;

std::string SelfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string Format(Tmux& t, const std::string& format) {
  std::string s = t.Run({"display-message", "-p", "-t", "e2e", format}).out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// What the terminal looks like now: its termios as stty shows it, and
// tmux's view of the cursor and autowrap.
struct TerminalState {
  std::string stty;
  bool cursorVisible = false;
  bool autowrap = false;
};

TerminalState Look(Tmux& t) {
  TerminalState s;
  s.stty = e2e::RunCommand({"stty", "-a", "-F", Format(t, "#{pane_tty}")}).out;
  s.cursorVisible = Format(t, "#{cursor_flag}") == "1";
  s.autowrap = Format(t, "#{wrap_flag}") == "1";
  return s;
}

// The words of stty's report: flags are "name" when on and "-name" when off.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == ';') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  return words;
}

// The cooked settings that raw mode takes away, each on again.
void ExpectHandedBack(const TerminalState& s) {
  const std::vector<std::string> words = Words(s.stty);
  for (const char* flag : {"isig", "icanon", "echo", "iexten", "icrnl", "ixon", "opost"})
    EXPECT_NE(std::find(words.begin(), words.end(), flag), words.end()) << flag << " in\n" << s.stty;
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_TRUE(s.autowrap);
}

Tmux StartProgram() { return Tmux({SelfPath()}, Tmux::Options().WithEnv("VOSK_E2E_TTY_PROGRAM=1")); }

// Signals from outside that end the program in order: it stops at its next
// key, hands the terminal back and ends with 128 + the signal (Ctrl-Break,
// SIGINT, as run-time error 255).
TEST(SignalsInTmux, OrderlyStopsHandTheTerminalBack) {
  VOSK_REQUIRE_TMUX();
  std::vector<int> signals = {SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                              SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGRTMIN + 1, SIGINT};
  for (int signo : signals) {
    SCOPED_TRACE("signal " + std::to_string(signo));
    Tmux t = StartProgram();
    ASSERT_TRUE(t.WaitForText("Keys:"));
    ASSERT_FALSE(Look(t).autowrap) << "the program draws with autowrap off";
    t.Signal(signo);
    // The program has handed the terminal back and waits for a line.  (Its
    // cursor shows while it runs too: wait for the line discipline.)
    ASSERT_TRUE(t.WaitFor(
        [&](const std::string&) {
          const std::vector<std::string> words = Words(Look(t).stty);
          return std::find(words.begin(), words.end(), "icanon") != words.end();
        },
        std::chrono::seconds(10), "canonical mode to come back"));
    ExpectHandedBack(Look(t));
    if (signo != SIGINT) {
      EXPECT_EQ(t.Row(10), "Stopped");
    }
    t.SendKey("Enter");
    EXPECT_EQ(t.WaitExit(), signo == SIGINT ? 255 : 128 + signo);
  }
}

// Faults and the core-dumping signals: the terminal is restored in the
// handler and the signal raised again, so the process dies of it.
TEST(SignalsInTmux, FatalSignalsRestoreTheTerminalAndStillKill) {
  VOSK_REQUIRE_TMUX();
  // No core files from the programs killed here.
  rlimit old{};
  getrlimit(RLIMIT_CORE, &old);
  rlimit none = old;
  none.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &none);
  for (int signo : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP}) {
    SCOPED_TRACE("signal " + std::to_string(signo));
    Tmux t = StartProgram();
    ASSERT_TRUE(t.WaitForText("Keys:"));
    t.Signal(signo);
    EXPECT_EQ(t.WaitExit(), 128 + signo);
    ExpectHandedBack(Look(t));
  }
  setrlimit(RLIMIT_CORE, &old);
}

}  // namespace
}  // namespace vosk
