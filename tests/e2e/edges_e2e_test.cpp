// voskset at the edges of its terminal: a window too small to show the
// screen, and signals from outside (a kill, a dropped session).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

constexpr const char* kMenuRow5 = "\u221A (G)ame Options";

std::string Format(Tmux& t, const std::string& format) {
  std::string s = t.Run({"display-message", "-p", "-t", "e2e", format}).out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// A game directory whose first run is done: GAME.DAT and SHIP.DAT exist, so
// voskset comes up in its main menu.
void MakeGame(TempGameDir& dir) {
  TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", "");
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", "");
  Tmux first({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(first.WaitForText("[MORE]"));
  first.SendText(" ");
  ASSERT_TRUE(first.WaitForRow(5, kMenuRow5));
  first.SendText("q");
  ASSERT_EQ(first.WaitExit(), 0);
}

std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The terminal modes that raw mode takes away are all on again.
void ExpectSaneTerminal(Tmux& t) {
  const std::string stty = e2e::RunCommand({"stty", "-a", "-F", Format(t, "#{pane_tty}")}).out;
  std::string words = " " + stty + " ";
  for (char& c : words)
    if (c == '\n' || c == ';') c = ' ';
  for (const char* mode : {" icanon ", " echo ", " isig ", " icrnl ", " opost "})
    EXPECT_NE(words.find(mode), std::string::npos) << mode << " not restored:\n" << stty;
}

// Waits until the program has read everything typed into its terminal.
::testing::AssertionResult WaitForInputRead(Tmux& t) {
  const std::string tty = Format(t, "#{pane_tty}");
  int fd = open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << tty;
  ::testing::AssertionResult r = t.WaitFor(
      [&](const std::string&) {
        int unread = -1;
        return ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
      },
      std::chrono::seconds(10), "the typed keys to be read");
  close(fd);
  return r;
}

std::string Sharelock() { return e2e::BinaryPath("tools/sharelock"); }

// Starts sharelock holding `path` open with the DOS open-mode byte `mode`, as
// a game running on another node would; returns once the file is held.
void HoldFile(const std::string& path, const char* mode, pid_t& peer) {
  const std::string tool = Sharelock();
  std::vector<char*> args = {const_cast<char*>(tool.c_str()), const_cast<char*>(path.c_str()),
                             const_cast<char*>(mode), const_cast<char*>("60"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  ASSERT_EQ(posix_spawn(&peer, tool.c_str(), &actions, nullptr, args.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char said[64] = {};
  ASSERT_GT(read(fds[0], said, sizeof said - 1), 0);
  close(fds[0]);
  ASSERT_EQ(std::string(said).rfind("OPEN ok", 0), 0u) << said;
}

void Release(pid_t peer) {
  kill(peer, SIGKILL);
  waitpid(peer, nullptr, 0);
}

// Keys typed into a window too small for the screen reach nothing: the
// options editor's keys, a new value and the menu's Escape are all dropped,
// the menu comes back as it was, and GAME.DAT is saved as it was.
TEST(EdgesInTmux, AWindowTooSmallTakesNoKeys) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  MakeGame(dir);
  const std::string gameBefore = TempGameDir::ReadFile(dir.Path() / "GAME.DAT");

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(t.WaitForRow(5, kMenuRow5));
  const std::string menu = t.ScreenText();

  t.Resize(70, 20);
  ASSERT_TRUE(t.WaitForText("This terminal is 70 x 20"));
  EXPECT_NE(t.ScreenText().find("Keys typed until then are ignored."), std::string::npos) << t.Describe();
  t.SendText("gb42");
  t.SendKey("Enter");
  t.SendText("q");
  t.SendKey("Escape");
  ASSERT_TRUE(WaitForInputRead(t));
  EXPECT_TRUE(t.Running());

  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor([&](const std::string& s) { return s == menu; }, std::chrono::seconds(10),
                        "the menu as it was"));
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "GAME.DAT"), gameBefore);
}

// Ctrl-C in a window too small is the way out: voskset ends as on
// Ctrl-Break, with run-time error 255, the terminal handed back sane, and
// nothing saved (an option changed in memory before never reaches GAME.DAT).
TEST(EdgesInTmux, CtrlCInAWindowTooSmallEndsWithoutSaving) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  MakeGame(dir);
  const std::string gameBefore = TempGameDir::ReadFile(dir.Path() / "GAME.DAT");

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(t.WaitForRow(5, kMenuRow5));
  t.SendText("gc42");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForRow(7, "  (C) Planet Fighting Odds are 42"));

  t.Resize(70, 20);
  ASSERT_TRUE(t.WaitForText("Ctrl-C ends the program here without saving."));
  t.SendKey("C-c");
  ASSERT_EQ(t.WaitExit(), 255);
  EXPECT_TRUE(t.WaitForText("ERROR : 255 Control Break Exit"));
  ExpectSaneTerminal(t);
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "GAME.DAT"), gameBefore);
}

// SIGTERM and SIGHUP end voskset without saving: the terminal is handed back
// sane, one line below the screen names the cause, ERROR.LOG has it too,
// and the exit status is 128 + the signal.  An option changed in memory
// before the signal never reaches GAME.DAT.
TEST(EdgesInTmux, TermAndHangUpEndWithAReportAndNoSave) {
  VOSK_REQUIRE_TMUX();
  struct Case {
    int signo;
    const char* line;
  };
  const Case cases[] = {
      {SIGTERM, "voskset: terminated (SIGTERM); GAME.DAT and open edits not saved."},
      {SIGHUP, "voskset: hang-up (SIGHUP); GAME.DAT and open edits not saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempGameDir dir;
    MakeGame(dir);
    const std::string gameBefore = TempGameDir::ReadFile(dir.Path() / "GAME.DAT");

    Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
    ASSERT_TRUE(t.WaitForRow(5, kMenuRow5));
    t.SendText("gb");
    t.SendText("42");
    t.SendKey("Enter");
    ASSERT_TRUE(t.WaitForText("grafitti is 42"));
    t.Signal(c.signo);
    ASSERT_EQ(t.WaitExit(), 128 + c.signo);

    const std::string screen = t.ScreenText();
    EXPECT_EQ(screen.find("ABNORMAL EXIT"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Unknown Error"), std::string::npos) << screen;
    // The report stands alone on its line, under the screen voskset left.
    const std::vector<std::string> rows = t.Screen();
    const auto at = std::find(rows.begin(), rows.end(), c.line);
    ASSERT_NE(at, rows.end()) << t.Describe();
    EXPECT_NE(screen.find("grafitti is 42"), std::string::npos) << "the last screen stays readable";
    ExpectSaneTerminal(t);

    EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "GAME.DAT"), gameBefore);
    const std::string log = TempGameDir::ReadFile(dir.Path() / "ERROR.LOG");
    EXPECT_NE(log.find(std::string("   ") + c.line + "\r\n"), std::string::npos) << log;
  }
}

// A dropped session while GAME.DAT is being written back: the write waits
// for a running game that holds the file, the hang-up arrives, and voskset
// ends with the old GAME.DAT in place and no work file beside it.
TEST(EdgesInTmux, HangUpDuringAWriteBackLeavesTheOldFileWhole) {
  VOSK_REQUIRE_TMUX();
  if (access(Sharelock().c_str(), X_OK) != 0) GTEST_SKIP() << "sharelock is not built";
  TempGameDir dir;
  MakeGame(dir);
  const std::string gameBefore = TempGameDir::ReadFile(dir.Path() / "GAME.DAT");
  const std::vector<std::string> namesBefore = Names(dir.Path());

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(t.WaitForRow(5, kMenuRow5));
  t.SendText("gb");
  t.SendText("42");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForText("grafitti is 42"));
  t.SendText("q");
  ASSERT_TRUE(t.WaitForRow(5, kMenuRow5));

  // A game on another node holds GAME.DAT, denying everyone else.
  pid_t peer = -1;
  ASSERT_NO_FATAL_FAILURE(HoldFile((dir.Path() / "GAME.DAT").string(), "0x12", peer));

  // Quit & Save: the cursor shows once leaving has begun, and the only wait
  // after that is the write-back's wait for the held file.
  t.SendText("q");
  ASSERT_TRUE(t.WaitFor([&](const std::string&) { return t.CursorState().visible; },
                        std::chrono::seconds(10), "the write-back to begin"));
  t.Signal(SIGHUP);
  const auto code = t.WaitExit();
  Release(peer);
  ASSERT_EQ(code, 128 + SIGHUP);

  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "GAME.DAT"), gameBefore);
  std::vector<std::string> namesAfter = Names(dir.Path());
  std::erase(namesAfter, "ERROR.LOG");
  EXPECT_EQ(namesAfter, namesBefore) << "no work file is left";
  EXPECT_NE(t.ScreenText().find("voskset: hang-up (SIGHUP); GAME.DAT and open edits not saved."), std::string::npos)
      << t.Describe();
  EXPECT_EQ(t.ScreenText().find("Saving changes"), std::string::npos) << "the save never finished";
  ExpectSaneTerminal(t);
}

// scrnpack in its key mode (the add pass, here waiting for a library that a
// running game holds) hands the terminal back on every signal that ends it,
// not only on SIGINT, SIGTERM, SIGHUP and SIGQUIT; the signal still ends it.
TEST(EdgesInTmux, ScrnpackHandsTheTerminalBackOnEverySignal) {
  VOSK_REQUIRE_TMUX();
  if (access(Sharelock().c_str(), X_OK) != 0) GTEST_SKIP() << "sharelock is not built";
  for (int signo : {SIGTERM, SIGUSR1, SIGALRM, SIGRTMIN + 1}) {
    SCOPED_TRACE("signal " + std::to_string(signo));
    TempGameDir dir;
    const std::string library = "@#BANK\r\nold bank\r\n";
    TempGameDir::WriteFile(dir.Path() / "PLANTXT.DAT", library);
    TempGameDir::WriteFile(dir.Path() / "bank.ans", "new bank\r\n");
    // Readers may read it; replacing it has to wait.
    pid_t peer = -1;
    ASSERT_NO_FATAL_FAILURE(HoldFile((dir.Path() / "PLANTXT.DAT").string(), "0x20", peer));

    Tmux t({e2e::BinaryPath("scrnpack"), "bank.ans", "PLANTXT.DAT"}, Tmux::Options().InDir(dir.Dir()));
    const std::string tty = Format(t, "#{pane_tty}");
    auto stty = [&] { return " " + e2e::RunCommand({"stty", "-a", "-F", tty}).out + " "; };
    ASSERT_TRUE(t.WaitFor([&](const std::string&) { return stty().find(" -icanon ") != std::string::npos; },
                          std::chrono::seconds(10), "key mode"));
    t.Signal(signo);
    const auto code = t.WaitExit();
    Release(peer);
    EXPECT_EQ(code, 128 + signo);
    ExpectSaneTerminal(t);
    EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "PLANTXT.DAT"), library);
  }
}

}  // namespace
}  // namespace vosk
