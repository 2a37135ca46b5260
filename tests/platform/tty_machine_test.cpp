// The real machine on a pseudo-terminal: raw mode and its undo, keys through
// the line discipline, signals.
#include "platform/tty_machine.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_end.hpp"

namespace vosk {
namespace {

class Pty {
 public:
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    Resize(80, 25);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  bool Ok() const { return master >= 0 && slave >= 0; }

  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(slave, TIOCSWINSZ, &ws);
  }
  void Type(std::string_view keys) { ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size())); }
  // What the program wrote, read until the terminal has been quiet a while.
  std::string Output(int quietMs = 50) {
    std::string out;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, quietMs) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, size_t(n));
    }
    return out;
  }
  termios Attr() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }

  int master = -1, slave = -1;
};

bool Contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

class TtyMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty.Ok()) GTEST_SKIP() << "no pseudo-terminal here";
  }
  std::unique_ptr<TtyMachine> OpenMachine(int escDelayMs = 25) {
    return TtyMachine::OpenOn(screen, pty.slave, pty.slave, {.escDelayMs = escDelayMs});
  }

  Pty pty;
  TextScreen screen;
};

TEST_F(TtyMachineTest, RawModeWhileOpenAndTheOriginalSettingsAfter) {
  termios before = pty.Attr();
  auto m = OpenMachine();
  termios raw = pty.Attr();
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
  EXPECT_FALSE(raw.c_oflag & OPOST);
  EXPECT_EQ(pty.Output(), "") << "nothing is drawn before the first frame";

  screen.Write("Hello");
  m->Present();
  std::string frame = pty.Output();
  EXPECT_TRUE(Contains(frame, "\x1b[?7l")) << frame;
  EXPECT_TRUE(Contains(frame, "Hello"));

  m->Restore();
  std::string leave = pty.Output();
  EXPECT_TRUE(Contains(leave, "\x1b[?7h")) << leave;
  EXPECT_TRUE(Contains(leave, "\x1b[m"));
  termios after = pty.Attr();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_TRUE(m->Restored());

  m->Restore();
  m.reset();
  EXPECT_EQ(pty.Output(), "") << "restoring is done once";
}

TEST_F(TtyMachineTest, KeysArriveAsBiosKeys) {
  auto m = OpenMachine();
  EXPECT_FALSE(m->KeyWaiting());
  pty.Type("\x1b[Ax\x03\x7f\r\n\u221A");
  const int expected[] = {0, 72, 'x', 3, 8, 13, 251};
  for (int k : expected) EXPECT_EQ(m->ReadKey(), k);

  pty.Type("a");
  bool waiting = false;
  for (int i = 0; i < 100 && !waiting; ++i) {
    waiting = m->KeyWaiting();
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(waiting);
  EXPECT_EQ(m->ReadKey(), 'a');

  // A lone Escape comes once the delay has passed.
  pty.Type("\x1b");
  EXPECT_EQ(m->ReadKey(), 27);
}

TEST_F(TtyMachineTest, ReadKeyDrawsBeforeItBlocks) {
  auto m = OpenMachine();
  screen.Write("Waiting for you");
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.Type("k");
  });
  EXPECT_EQ(m->ReadKey(), 'k');
  typist.join();
  EXPECT_TRUE(Contains(pty.Output(), "Waiting for you"));
}

TEST_F(TtyMachineTest, DelayDrawsThenWaits) {
  auto m = OpenMachine();
  screen.Write("Saving");
  int64_t start = m->MonotonicMs();
  m->Delay(30);
  EXPECT_GE(m->MonotonicMs() - start, 30);
  EXPECT_TRUE(Contains(pty.Output(), "Saving"));
  TimeOfDay t = m->Now();
  EXPECT_GE(t.year, 2024);
  EXPECT_LT(t.hundredths, 100);
}

TEST_F(TtyMachineTest, TermAndHupStopTheProgramCleanly) {
  struct Case {
    int signo;
    int code;
  };
  for (Case c : {Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    auto m = OpenMachine();
    raise(c.signo);
    try {
      m->ReadKey();
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.code, c.code);
    }
    // Every later wait stops too, so the program cannot carry on.
    EXPECT_THROW(m->Delay(1), ProgramStop);
    EXPECT_THROW(m->KeyWaiting(), ProgramStop);
    m->Present();  // the exit handler can still draw
    m->Restore();
  }
}

TEST_F(TtyMachineTest, SignalWakesABlockedRead) {
  auto m = OpenMachine();
  std::thread killer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGTERM);
  });
  EXPECT_THROW(m->ReadKey(), ProgramStop);
  killer.join();
}

TEST_F(TtyMachineTest, SignalCutsADelayShort) {
  auto m = OpenMachine();
  std::thread killer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGHUP);
  });
  int64_t start = m->MonotonicMs();
  EXPECT_THROW(m->Delay(60'000), ProgramStop);
  EXPECT_LT(m->MonotonicMs() - start, 30'000);
  killer.join();
}

TEST_F(TtyMachineTest, OutsideInterruptIsCtrlBreak) {
  auto m = OpenMachine();
  raise(SIGINT);
  try {
    m->ReadKey();
    ADD_FAILURE() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 255);
  }
  pty.Type("z");
  EXPECT_EQ(m->ReadKey(), 'z') << "Ctrl-Break is reported once";
}

TEST_F(TtyMachineTest, ResizeRedrawsInFull) {
  auto m = OpenMachine();
  screen.Write("Menu");
  m->Present();
  pty.Output();

  pty.Resize(60, 20);
  raise(SIGWINCH);
  m->Present();
  std::string small = pty.Output();
  EXPECT_TRUE(Contains(small, "60 x 20")) << small;
  EXPECT_FALSE(Contains(small, "Menu"));

  pty.Resize(80, 25);
  raise(SIGWINCH);
  m->Present();
  std::string full = pty.Output();
  EXPECT_TRUE(Contains(full, "\x1b[2J"));
  EXPECT_TRUE(Contains(full, "Menu"));
}

// While the terminal is too small no key reaches the program: keys typed
// then, and keys typed before that were not yet read, are dropped; once it
// is large again the screen comes back and keys count again.
TEST_F(TtyMachineTest, TooSmallTakesNoKeys) {
  auto m = OpenMachine();
  screen.Write("Menu");
  pty.Type("a");
  m->Present();
  pty.Output();

  pty.Resize(70, 20);
  raise(SIGWINCH);
  pty.Type("gb42\r\x1b[A");
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(m->KeyWaiting());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  m->Present();
  std::string notice = pty.Output();
  EXPECT_TRUE(Contains(notice, "70 x 20")) << notice;
  EXPECT_TRUE(Contains(notice, "ignored")) << notice;

  // A key typed while small and blocked in ReadKey is dropped too; the
  // resize wakes it, the screen is drawn again, and the next key counts.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.Type("q");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.Resize(80, 25);
    kill(getpid(), SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.Type("z");
  });
  EXPECT_EQ(m->ReadKey(), 'z');
  typist.join();
  EXPECT_TRUE(Contains(pty.Output(), "Menu"));
}

// Ctrl-C is the way out of a window too small to be used: typed then, it
// ends the program as Ctrl-Break does, from a blocked ReadKey and from
// KeyWaiting alike; the notice says so.  Once the window is large again it
// is an ordinary key.
TEST_F(TtyMachineTest, CtrlCInATooSmallWindowIsCtrlBreak) {
  auto m = OpenMachine();
  pty.Resize(70, 20);
  raise(SIGWINCH);
  m->Present();
  EXPECT_TRUE(Contains(pty.Output(), "Ctrl-C ends the program here without saving."));

  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.Type("abz");
  });
  try {
    m->ReadKey();
    ADD_FAILURE() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 255);
  }
  typist.join();

  pty.Type("[A");
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    try {
      m->KeyWaiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, 255);
      ended = true;
    }
  }
  EXPECT_TRUE(ended);

  pty.Resize(80, 25);
  raise(SIGWINCH);
  pty.Type("");
  EXPECT_EQ(m->ReadKey(), 3);
}

// An extended key whose 0 went out before the terminal shrank still gets
// its scan code, so the program is never left reading half a key.
TEST_F(TtyMachineTest, HalfAnExtendedKeyIsNeverDropped) {
  auto m = OpenMachine();
  pty.Type("\x1b[B");
  EXPECT_EQ(m->ReadKey(), 0);
  pty.Resize(70, 20);
  raise(SIGWINCH);
  EXPECT_EQ(m->ReadKey(), 80);
  EXPECT_FALSE(m->KeyWaiting());
}

// A CP437 terminal types CP437 bytes.
TEST_F(TtyMachineTest, Cp437TerminalTypesCp437) {
  auto m = TtyMachine::OpenOn(screen, pty.slave, pty.slave, {.charset = Charset::Cp437});
  pty.Type("\xFB\x82x\x1b[A");
  for (int k : {251, 130, int('x'), 0, 72}) EXPECT_EQ(m->ReadKey(), k);
}

TEST_F(TtyMachineTest, OneMachineAtATime) {
  auto m = OpenMachine();
  EXPECT_THROW(OpenMachine(), std::logic_error);
  EXPECT_FALSE(pty.Attr().c_lflag & ICANON) << "the failed open changed nothing";
  m->Restore();
  auto again = OpenMachine();
  EXPECT_FALSE(again->Restored());
}

TEST_F(TtyMachineTest, NotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_THROW(TtyMachine::OpenOn(screen, fds[0], fds[1], {}), NoTerminal);
  close(fds[0]);
  close(fds[1]);
  // A failed open leaves nothing behind.
  OpenMachine()->Restore();
}

TEST_F(TtyMachineTest, NoControllingTerminalAtAll) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();  // no controlling terminal any more
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    try {
      TextScreen s;
      TtyMachine::Open(s);
    } catch (const NoTerminal& e) {
      _exit(std::string(e.what()).find("terminal") != std::string::npos ? 0 : 2);
    } catch (...) {
      _exit(3);
    }
    _exit(4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(TtyMachineTest, CrashRestoresTheTerminal) {
  termios before = pty.Attr();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TextScreen s;
    auto m = TtyMachine::OpenOn(s, pty.slave, pty.slave, {});
    s.Write("Crashing");
    m->Present();
    abort();
  }
  std::string out;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) out += pty.Output(10);
  out += pty.Output(10);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  size_t drawn = out.find("Crashing");
  ASSERT_NE(drawn, std::string::npos);
  EXPECT_NE(out.find("\x1b[?7h", drawn), std::string::npos) << "autowrap back on";
  EXPECT_NE(out.find("\x1b[?25h", drawn), std::string::npos) << "cursor shown";
  EXPECT_EQ(pty.Attr().c_lflag, before.c_lflag);
}

// The character set is chosen at start from the environment: a program
// started on the pseudo-terminal as its controlling terminal draws a box
// corner, a line, the check mark and an escape byte as that set's bytes.
TEST_F(TtyMachineTest, CharacterSetFromTheEnvironment) {
  struct Case {
    const char* name;
    std::vector<const char*> env;  // NAME=value; LC_ALL, LC_CTYPE, VOSK_CHARSET unset first
    std::string row;
  };
  const Case cases[] = {
      {"UTF-8 locale", {"TERM=xterm", "LANG=en_US.UTF-8"}, "[\u2554\u2550\u221A\u2190]"},
      {"SyncTERM", {"TERM=syncterm", "LANG=en_US.UTF-8"}, "[\xC9\xCD\xFB<]"},
      {"VOSK_CHARSET", {"TERM=xterm", "LANG=C", "VOSK_CHARSET=cp437"}, "[\xC9\xCD\xFB<]"},
      {"plain C locale", {"TERM=xterm", "LANG=C"}, "[+-*<]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setsid();
      ioctl(pty.slave, TIOCSCTTY, 0);
      dup2(pty.slave, STDIN_FILENO);
      dup2(pty.slave, STDOUT_FILENO);
      for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "VOSK_CHARSET"}) unsetenv(name);
      for (const char* e : c.env) putenv(const_cast<char*>(e));
      TextScreen s;
      auto m = TtyMachine::Open(s);
      s.Write(std::string_view("[\xC9\xCD\xFB\x1B]"));
      m->Present();
      m->Restore();
      _exit(0);
    }
    std::string out;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) out += pty.Output(10);
    out += pty.Output(10);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(out.find(c.row), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace vosk
