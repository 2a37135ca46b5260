#include "platform/tty_machine.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

// State shared with the signal handlers.  Written before the handlers are
// installed and cleared after they are removed.
std::atomic<TtyMachine*> g_active{nullptr};
volatile sig_atomic_t g_pending[NSIG];
std::atomic<int> g_wakeFd{-1};
std::atomic<int> g_ttyFd{-1};
std::atomic<bool> g_drawn{false};
termios g_saved;
char g_restore[64];
size_t g_restoreLen = 0;

// Signals noted by the handler and acted on by the program between keys:
// the size, the stop and continue, Ctrl-Break, and every signal from outside
// whose default action would end the process (those end it in order, with
// the terminal handed back).
constexpr int kServiceSignals[] = {SIGWINCH, SIGINT, SIGTSTP, SIGCONT};
constexpr int kStopSignals[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE,   SIGALRM, SIGUSR1, SIGUSR2,
                                SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// Faults, and the signals whose default action dumps core because the
// process itself went wrong: the terminal is restored in the handler and the
// signal raised again.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

// Every flagged signal: the service and stop signals and the real-time
// signals (whose default action also ends the process).
std::vector<int> FlagSignals() {
  std::vector<int> all(std::begin(kServiceSignals), std::end(kServiceSignals));
  all.insert(all.end(), std::begin(kStopSignals), std::end(kStopSignals));
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) all.push_back(s);
  return all;
}

// The first pending signal that ends the program in order, or 0.
int PendingStop() {
  for (int s : kStopSignals)
    if (g_pending[s]) return s;
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
    if (g_pending[s]) return s;
  return 0;
}

void OnSignal(int signo) {
  int savedErrno = errno;
  g_pending[signo] = 1;
  int fd = g_wakeFd.load();
  if (fd >= 0) {
    ssize_t r = write(fd, "", 1);  // a full pipe already wakes the reader
    (void)r;
  }
  errno = savedErrno;
}

void OnFatal(int signo) {
  int fd = g_ttyFd.load();
  if (fd >= 0) {
    if (g_drawn.load()) {
      ssize_t r = write(fd, g_restore, g_restoreLen);
      (void)r;
    }
    tcsetattr(fd, TCSANOW, &g_saved);
  }
  // The handler was installed with SA_RESETHAND: this is the default action.
  raise(signo);
}

bool Take(int signo) {
  if (!g_pending[signo]) return false;
  g_pending[signo] = 0;
  return true;
}

sigset_t HandledSet() {
  static const sigset_t kSet = [] {
    sigset_t set;
    sigemptyset(&set);
    for (int s : FlagSignals()) sigaddset(&set, s);
    return set;
  }();
  return kSet;
}

// Blocks the handled signals for one scope (a frame being written).
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set = HandledSet();
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

int64_t ClockMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

int EscDelayFromEnv() {
  const char* s = std::getenv("ESCDELAY");
  if (!s || !*s) return KeyDecoder::kDefaultEscDelayMs;
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (*end != '\0' || v < 0 || v > 10'000) return KeyDecoder::kDefaultEscDelayMs;
  return static_cast<int>(v);
}

void SetAttr(int fd, const termios& t) {
  while (tcsetattr(fd, TCSADRAIN, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

std::vector<int> StopSignals() {
  std::vector<int> all(std::begin(kStopSignals), std::end(kStopSignals));
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) all.push_back(s);
  return all;
}

std::vector<int> FatalSignals() { return {std::begin(kFatalSignals), std::end(kFatalSignals)}; }

std::unique_ptr<TtyMachine> TtyMachine::Open(TextScreen& screen) {
  Options options;
  options.escDelayMs = EscDelayFromEnv();
  const char* term = std::getenv("TERM");
  options.dialect = term ? DialectOf(term) : TerminalDialect::Xterm;
  options.cursorShape = !(term && std::strncmp(term, "linux", 5) == 0) && options.dialect == TerminalDialect::Xterm;
  options.charset = CharsetFromEnvironment();
  options.backColorErase = term && TerminalHasBce(term);

  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::unique_ptr<TtyMachine> m(
        new TtyMachine(screen, STDIN_FILENO, STDOUT_FILENO, false, options));
    m->Setup();
    return m;
  }
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    throw NoTerminal(std::string("This program draws an 80 x 25 screen and needs a terminal; "
                                 "there is none (/dev/tty: ") +
                     std::strerror(errno) + ")");
  std::unique_ptr<TtyMachine> m;
  try {
    m.reset(new TtyMachine(screen, fd, fd, true, options));
  } catch (...) {
    close(fd);
    throw;
  }
  m->Setup();
  return m;
}

std::unique_ptr<TtyMachine> TtyMachine::OpenOn(TextScreen& screen, int inFd, int outFd,
                                               Options options) {
  std::unique_ptr<TtyMachine> m(new TtyMachine(screen, inFd, outFd, false, options));
  m->Setup();
  return m;
}

TtyMachine::TtyMachine(TextScreen& screen, int inFd, int outFd, bool ownFd, Options options)
    : inFd_(inFd),
      outFd_(outFd),
      ownFd_(ownFd),
      options_(options),
      renderer_(screen, [this](std::string_view b) { WriteAll(b); },
                TerminalRenderer::Options{.cursorShape = options.cursorShape,
                                          .charset = options.charset,
                                          .backColorErase = options.backColorErase,
                                          .dialect = options.dialect}),
      decoder_(options.escDelayMs) {}

void TtyMachine::Setup() {
  // Any failure below undoes what was done so far, then throws.
  try {
    if (ownFd_) undo_.push_back([fd = inFd_] { close(fd); });
    if (!isatty(inFd_) || tcgetattr(inFd_, &saved_) != 0)
      throw NoTerminal(std::string("This program draws an 80 x 25 screen and needs a terminal: ") +
                       std::strerror(errno));

    TtyMachine* expected = nullptr;
    if (!g_active.compare_exchange_strong(expected, this))
      throw std::logic_error("a terminal machine is already open");
    undo_.push_back([] { g_active = nullptr; });

    if (pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0)
      throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    undo_.push_back([this] {
      close(wakePipe_[0]);
      close(wakePipe_[1]);
      wakePipe_[0] = wakePipe_[1] = -1;
    });

    // What the handlers need, before they exist.
    for (int s : FlagSignals()) g_pending[s] = 0;
    g_saved = saved_;
    std::string restore = "\x1b[0m";
    if (options_.cursorShape) restore += "\x1b[0 q";
    if (options_.dialect != TerminalDialect::AnsiSys) restore += "\x1b[?25h\x1b[?7h";
    restore += "\x1b[25;1H\r\n";
    std::memcpy(g_restore, restore.data(), restore.size());
    g_restoreLen = restore.size();
    g_drawn = false;
    g_wakeFd = wakePipe_[1];
    g_ttyFd = outFd_;
    undo_.push_back([] {
      g_wakeFd = -1;
      g_ttyFd = -1;
      g_drawn = false;
    });

    for (int s : FlagSignals()) {
      struct sigaction sa{}, old{};
      sa.sa_handler = OnSignal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = 0;  // no SA_RESTART: a blocked poll must wake up
      sigaction(s, &sa, &old);
      undo_.push_back([s, old] { sigaction(s, &old, nullptr); });
    }
    for (int s : kFatalSignals) {
      struct sigaction sa{}, old{};
      sa.sa_handler = OnFatal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESETHAND | SA_NODEFER;
      sigaction(s, &sa, &old);
      undo_.push_back([s, old] { sigaction(s, &old, nullptr); });
    }

    EnterRaw();
    undo_.push_back([this] { SetAttr(inFd_, saved_); });
    undo_.push_back([this] {
      SignalBlock block;
      renderer_.Leave();
      g_drawn = false;
    });
    QuerySize();
  } catch (...) {
    restored_ = true;
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
    undo_.clear();
    throw;
  }
}

TtyMachine::~TtyMachine() { Restore(); }

void TtyMachine::EnterRaw() {
  termios raw = saved_;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  SetAttr(inFd_, raw);
}

void TtyMachine::QuerySize() {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0 && ioctl(inFd_, TIOCGWINSZ, &ws) != 0) ws = {};
  renderer_.SetSize(ws.ws_col, ws.ws_row);
}

void TtyMachine::Restore() {
  if (restored_) return;
  try {
    // The last frame's cells and the leaving sequence in one write; the
    // renderer's own undo below then has nothing left to send.
    SignalBlock block;
    renderer_.Finish();
    g_drawn = false;
  } catch (...) {
    // Handing the terminal back matters more than the last frame.
  }
  restored_ = true;
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
  undo_.clear();
}

void TtyMachine::CheckOpen() const {
  if (restored_) throw std::logic_error("the terminal was already handed back");
}

void TtyMachine::Draw() {
  if (restored_) return;
  SignalBlock block;
  renderer_.Render();
  g_drawn = renderer_.Entered();
}

void TtyMachine::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(outFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{outFd_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      // The terminal is gone (EIO after a hang-up): end as on SIGHUP.
      g_pending[SIGHUP] = 1;
      return;
    }
  }
}

void TtyMachine::ServiceSignals(bool mayThrow) {
  char drain[64];
  while (read(wakePipe_[0], drain, sizeof drain) > 0) {
  }
  if (Take(SIGWINCH)) QuerySize();
  if (Take(SIGTSTP)) Suspend();
  if (Take(SIGCONT)) {
    // Continued after a stop we did not see coming: the shell may have
    // changed the terminal meanwhile.
    EnterRaw();
    QuerySize();
    renderer_.Invalidate();
  }
  if (!mayThrow) return;
  if (const int s = PendingStop()) {
    stopSignal_ = s;
    throw ProgramStop{128 + s};
  }
  if (Take(SIGINT)) throw RunError{255};
  if (ctrlCWhileTooSmall_) {
    ctrlCWhileTooSmall_ = false;
    throw RunError{255};
  }
}

void TtyMachine::Suspend() {
  {
    SignalBlock block;
    renderer_.Leave();
    g_drawn = false;
  }
  SetAttr(inFd_, saved_);
  struct sigaction dfl{}, old{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &old);
  sigset_t set, oldMask;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &set, &oldMask);
  raise(SIGTSTP);  // stops here until SIGCONT
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
  g_pending[SIGCONT] = 0;
  EnterRaw();
  QuerySize();
  renderer_.Invalidate();
}

void TtyMachine::Pump(int timeoutMs) {
  pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
  int n = poll(fds, 2, timeoutMs);
  if (n <= 0) return;  // timed out, or a signal (EINTR)
  if (fds[0].revents & POLLIN) {
    char buf[1024];
    ssize_t r = read(inFd_, buf, sizeof buf);
    if (r > 0) {
      if (renderer_.TooSmall() && !midExtended_) {
        // Typed while the screen cannot be seen: dropped, but for Ctrl-C,
        // the one way out of a window that cannot be made larger.  It ends
        // the program as Ctrl-Break does.  (Byte 3 is never part of an
        // escape sequence or of a UTF-8 character.)
        if (std::string_view(buf, static_cast<size_t>(r)).find('\x03') != std::string_view::npos)
          ctrlCWhileTooSmall_ = true;
        DropKeys();
        return;
      }
      std::string_view in(buf, static_cast<size_t>(r));
      std::string fromCp437;
      if (options_.charset == Charset::Cp437) {
        // A CP437 terminal types CP437 bytes: the decoder takes their
        // glyphs in UTF-8 and gives the same bytes back.
        for (char c : in) {
          const auto b = static_cast<uint8_t>(c);
          if (b < 0x80)
            fromCp437 += c;
          else
            fromCp437 += Cp437ToUtf8(b);
        }
        in = fromCp437;
      }
      decoder_.Feed(in, MonotonicMs());
      return;
    }
    if (r == 0 || (errno != EINTR && errno != EAGAIN)) g_pending[SIGHUP] = 1;
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    g_pending[SIGHUP] = 1;
  }
}

void TtyMachine::DropKeys() { decoder_ = KeyDecoder(options_.escDelayMs); }

std::optional<uint8_t> TtyMachine::NextKey() {
  if (renderer_.TooSmall() && !midExtended_) {
    DropKeys();
    return std::nullopt;
  }
  auto k = decoder_.Next(MonotonicMs());
  if (k) midExtended_ = !midExtended_ && *k == 0;
  return k;
}

uint8_t TtyMachine::ReadKey() {
  CheckOpen();
  for (;;) {
    ServiceSignals(true);
    Pump(0);
    if (auto k = NextKey()) return *k;
    ServiceSignals(true);
    Draw();
    Pump(decoder_.MsUntilSettled(MonotonicMs()));
  }
}

bool TtyMachine::KeyWaiting() {
  CheckOpen();
  ServiceSignals(true);
  Pump(0);
  if (renderer_.TooSmall() && !midExtended_) {
    DropKeys();
    ServiceSignals(true);  // a Ctrl-C just read ends the program
    return false;
  }
  return decoder_.Ready(MonotonicMs());
}

void TtyMachine::Delay(int milliseconds) {
  if (restored_) {
    if (milliseconds > 0) usleep(static_cast<useconds_t>(milliseconds) * 1000);
    return;
  }
  ServiceSignals(true);
  Draw();
  int64_t deadline = MonotonicMs() + std::max(0, milliseconds);
  for (;;) {
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) return;
    pollfd p{wakePipe_[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) != 0) {
      ServiceSignals(true);
      Draw();  // a resize or a resume redraws at once
    }
  }
}

int64_t TtyMachine::MonotonicMs() { return ClockMs(CLOCK_MONOTONIC); }

TimeOfDay TtyMachine::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  TimeOfDay t;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  return t;
}

void TtyMachine::Present() {
  if (restored_) return;
  ServiceSignals(false);
  Draw();
}

}  // namespace vosk
