#include "scrnpack/stdin_machine.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/tty_machine.hpp"

namespace vosk::scrnpack {

namespace {

// The terminal settings to give back and the key mode to take up again after
// a stop; the signal handlers need them, so they live here (there is only one
// standard input).
struct termios gSaved;
struct termios gKeyMode;
volatile sig_atomic_t gChanged = 0;

// Every signal on which the terminal is handed back: Ctrl-Break (SIGINT),
// every other signal from outside whose default action ends the process,
// and the faults; the same set as voskset's.  A signal that was ignored when
// key mode began (SIGPIPE, set so by main; SIGHUP under nohup) stays so.
std::vector<int> EndingSignals() {
  std::vector<int> all = {SIGINT};
  for (int s : StopSignals()) all.push_back(s);
  for (int s : FatalSignals()) all.push_back(s);
  return all;
}
const std::vector<int>& Handled() {
  static const std::vector<int> kHandled = [] {
    std::vector<int> all = EndingSignals();
    all.push_back(SIGTSTP);
    all.push_back(SIGCONT);
    return all;
  }();
  return kHandled;
}
struct sigaction gOldActions[NSIG];
bool gInstalled[NSIG];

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

// The handlers use async-signal-safe calls only.
void RestoreAndReraise(int sig) {
  if (gChanged) tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  gChanged = 0;
  // Installed with SA_RESETHAND and SA_NODEFER: this is the default action.
  raise(sig);
}

// A stop (Ctrl-Z is not a key in key mode, but a kill -TSTP is): the shell
// gets its terminal as it was, and the process stops.
void OnStop(int) {
  const int savedErrno = errno;
  if (gChanged) tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  struct sigaction dfl {}, mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &old);
  raise(SIGTSTP);  // stops here; SIGCONT takes key mode up again
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  errno = savedErrno;
}

// Continued: back in key mode, once the terminal is ours (in the foreground).
void OnContinue(int) {
  const int savedErrno = errno;
  if (gChanged && tcgetpgrp(STDIN_FILENO) == getpgrp()) tcsetattr(STDIN_FILENO, TCSANOW, &gKeyMode);
  errno = savedErrno;
}

void Install() {
  for (int s : Handled()) {
    struct sigaction old {};
    sigaction(s, nullptr, &old);
    gInstalled[s] = old.sa_handler != SIG_IGN;
    if (!gInstalled[s]) continue;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (s == SIGTSTP) {
      sa.sa_handler = OnStop;
    } else if (s == SIGCONT) {
      sa.sa_handler = OnContinue;
    } else {
      sa.sa_handler = RestoreAndReraise;
      sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    }
    sigaction(s, &sa, &gOldActions[s]);
  }
}

void Uninstall() {
  for (int s : Handled())
    if (gInstalled[s]) sigaction(s, &gOldActions[s], nullptr);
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
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    gKeyMode = t;
    Install();
    gChanged = 1;
    SetTerminal(t);
    keyMode_ = true;
  } else {
    SetTerminal(gSaved);
    gChanged = 0;
    Uninstall();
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
