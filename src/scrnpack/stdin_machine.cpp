#include "scrnpack/stdin_machine.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace vosk::scrnpack {

namespace {

// The terminal settings to give back; a signal handler needs them, so they
// live here (there is only one standard input).
struct termios gSaved;
volatile sig_atomic_t gChanged = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction gOldActions[std::size(kSignals)];

// tcsetattr from a process that has since been put in the background would
// stop it with SIGTTOU; with SIGTTOU blocked the call simply goes through.
void SetTerminal(const struct termios& t) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  while (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void RestoreAndReraise(int sig) {
  if (gChanged) tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);  // async-signal-safe
  gChanged = 0;
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

StdinMachine::StdinMachine() = default;

StdinMachine::~StdinMachine() { SetKeyMode(false); }

void StdinMachine::SetKeyMode(bool on) {
  if (on == keyMode_) return;
  if (on) {
    if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
    struct termios t;
    if (tcgetattr(STDIN_FILENO, &t) != 0) return;
    gSaved = t;
    struct sigaction sa {};
    sa.sa_handler = RestoreAndReraise;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &gOldActions[i]);
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    gChanged = 1;
    SetTerminal(t);
    keyMode_ = true;
  } else {
    SetTerminal(gSaved);
    gChanged = 0;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &gOldActions[i], nullptr);
    keyMode_ = false;
  }
}

uint8_t StdinMachine::ReadKey() {
  if (!keyMode_) return 0;
  for (;;) {
    uint8_t b = 0;
    ssize_t n = read(STDIN_FILENO, &b, 1);
    if (n == 1) return b;
    if (n < 0 && errno == EINTR) continue;
    return 0;  // the terminal went away: nothing to wait for
  }
}

bool StdinMachine::KeyWaiting() {
  if (!keyMode_) return false;
  // Asked once per library line: most calls only count down, and only every
  // kCallsPerClockLook-th reads the clock (a few microseconds of lines).
  if (--callsToClock_ > 0) return false;
  callsToClock_ = kCallsPerClockLook;
  const int64_t now = MonotonicMs();
  if (now - lastLook_ < 10) return false;
  lastLook_ = now;
  struct pollfd p {STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

void StdinMachine::Delay(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t StdinMachine::MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TimeOfDay StdinMachine::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  TimeOfDay d;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.hundredths = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10);
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  return d;
}

}  // namespace vosk::scrnpack
