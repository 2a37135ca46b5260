#include "console/error_log.hpp"
#include "console/hold_prompt.hpp"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/exit_handler.hpp"
#include "console/screen_writer.hpp"
#include "platform/dos_peer.hpp"
#include "platform/program_end.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"
#include "support/immutable.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class IoRetryTest : public ConsoleTest {
 protected:
  TempGameDir dir;
  FileState fs{machine};
};

TEST_F(IoRetryTest, AConflictThatClearsLeavesNoTrace) {
  IoRetryCheck(con, fs, 0, 0, "");
  int tries = 0;
  while (!IoRetryCheck(con, fs, 300, ++tries < 50 ? 5 : 0, "TRADER.DAT")) {
  }
  EXPECT_EQ(tries, 50);
  EXPECT_EQ(transcript, "");
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "ERROR.LOG"));
}

TEST_F(IoRetryTest, ALastingFailureIsShownLoggedAndEndsQuietly) {
  machine.wallStart = {15, 7, 0, 0, 2026, 6, 21};
  TempGameDir::WriteFile(dir.Path() / "ERROR.LOG", "earlier line\r\n");
  ColorWrite(con, "half a line");
  IoRetryCheck(con, fs, 0, 0, "");
  const int64_t start = machine.MonotonicMs();
  int code = -1;
  try {
    while (!IoRetryCheck(con, fs, 300, 5, "TRADER.DAT")) {
    }
  } catch (const ProgramStop& stop) {
    code = stop.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_GT(machine.MonotonicMs() - start, 3000);
  EXPECT_LT(machine.MonotonicMs() - start, 3100);
  EXPECT_EQ(transcript, "half a line\n  ERROR 5 with file TRADER.DAT File access denied\n");
  EXPECT_EQ(Row(1), "half a line");
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "ERROR.LOG"),
            "earlier line\r\n3:07 PM ON 06-21    ERROR 5 with file TRADER.DAT File access denied\r\n");
}

TEST_F(IoRetryTest, LogIsCreatedWhenMissing) {
  IoRetryCheck(con, fs, 0, 0, "");
  machine.Advance(5000);
  EXPECT_THROW(IoRetryCheck(con, fs, 300, 100, "SHIP.DAT"), ProgramStop);
  EXPECT_NE(TempGameDir::ReadFile(dir.Path() / "ERROR.LOG").find("    ERROR 100 with file SHIP.DAT Disk read error\r\n"),
            std::string::npos);
}

struct CountingHolds : HoldObserver {
  std::vector<std::string> calls;
  std::function<bool()> again;
  void Waiting(std::string_view name) override { calls.push_back("wait " + std::string(name)); }
  bool WaitAgain(std::string_view name) override {
    calls.push_back("again " + std::string(name));
    return again();
  }
  void Settled() override { calls.push_back("settled"); }
};

// A held file is waited for as the retry policy waits: the observer hears of
// it, and R at the end of the window waits another one.
TEST_F(IoRetryTest, AHoldIsToldAndWaitedForAgain) {
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", "ships");
  auto game = std::make_unique<Peer>((dir.Path() / "SHIP.DAT").string(), 0x12);
  CountingHolds holds;
  holds.again = [&] {
    game.reset();  // the game lets go
    return true;
  };
  fs.holds = &holds;
  dos::File f;
  IoRetryStep(con, fs, 300, "SHIP.DAT", [&] { return dos::OpenExisting("SHIP.DAT", 0x20, f); });
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(holds.calls, (std::vector<std::string>{"wait SHIP.DAT", "again SHIP.DAT", "settled"}));
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "ERROR.LOG"));
}

// A file that may not be written is no hold: reported at once, with its cause.
TEST_F(IoRetryTest, APermissionErrorIsReportedAtOnce) {
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", "ships");
  const std::string path = (dir.Path() / "SHIP.DAT").string();
  if (!testing::SetImmutable(path, true)) GTEST_SKIP() << "chattr +i is not available here";
  CountingHolds holds;
  fs.holds = &holds;
  dos::File f;
  EXPECT_THROW(IoRetryStep(con, fs, 300, "SHIP.DAT", [&] { return dos::OpenExisting("SHIP.DAT", 0x12, f); }),
               ProgramStop);
  testing::SetImmutable(path, false);
  EXPECT_EQ(machine.delays, 0);
  EXPECT_TRUE(holds.calls.empty());
  EXPECT_EQ(transcript, "\n  ERROR 5 with file SHIP.DAT File access denied (permission denied)\n");
}

// The bottom row while a held file is waited for: the waiting line while
// the retry waits, another window on R, a stop on any other key, and the row
// as it was afterwards.
TEST_F(IoRetryTest, TheBottomRowShowsTheWaitAndAsks) {
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", "ships");
  screen.GotoXY(1, 25);
  ColorWrite(con, "the menu's last row");
  HoldPrompt holds(con);
  fs.holds = &holds;
  Peer game((dir.Path() / "SHIP.DAT").string(), 0x12);
  std::vector<std::string> rows;
  machine.onDelay = [&](int64_t) {
    if (rows.empty() || rows.back() != screen.RowTrimmed(25)) rows.push_back(screen.RowTrimmed(25));
  };
  machine.Type("r");
  machine.Type(std::string("\0\x3b", 2));  // F1: an extended key stops, whole
  dos::File f;
  EXPECT_EQ(RetryWhileLocked(fs, "SHIP.DAT", [&] { return dos::OpenExisting("SHIP.DAT", 0x12, f); }), 5);
  EXPECT_EQ(machine.KeysLeft(), 0u);
  EXPECT_EQ(rows, std::vector<std::string>{"Waiting for SHIP.DAT, in use by another program..."});
  EXPECT_EQ(screen.RowTrimmed(25), "the menu's last row");
  EXPECT_EQ(machine.delays, 2 * 10'000);
}

TEST(RunErrorTextTable, TextsAndUnknowns) {
  EXPECT_EQ(RunErrorText(5), "File access denied");
  EXPECT_EQ(RunErrorText(163), "Strange Ass Error?! (unknown)");
  EXPECT_EQ(RunErrorText(203), "Heap overflow error");
  EXPECT_EQ(RunErrorText(255), "Control Break Exit");
  for (int unknown : {0, 7, 153, 155, 217, 254, 256})
    EXPECT_EQ(RunErrorText(unknown), "Unknown Error") << unknown;
}

TEST(ExitHandlerReport, OnlyForANonZeroCode) {
  ConsoleWorld w;
  w.screen.SetAttr(0x1E);
  w.con.startAttr = 0x07;
  ExitHandler(w.con, 0);
  EXPECT_EQ(w.transcript, "");
  EXPECT_EQ(w.screen.Attr(), 0x07);
  ExitHandler(w.con, 203);
  EXPECT_EQ(w.transcript, "  ** ABNORMAL EXIT **\n\n  ERROR : 203 Heap overflow error\n\n");
  EXPECT_EQ(w.screen.Shape(), CursorShape::Underline);
}

// The report is written over whatever screen is there: each of its lines,
// the empty ones too, clears the rest of its row; the rows below stay.  A
// line that fills its row to the edge leaves the next row alone.
TEST(ExitHandlerReport, EachLineClearsTheRestOfItsRow) {
  ConsoleWorld w;
  const std::string full(80, '#');
  for (int y = 1; y <= 25; ++y) {
    w.screen.GotoXY(1, y);
    w.screen.Write(std::string_view(full).substr(0, y == 25 ? 79 : 80));
  }
  w.screen.GotoXY(1, 10);
  ExitHandler(w.con, 5);
  EXPECT_EQ(w.Row(9), full);
  EXPECT_EQ(w.Row(10), "  ** ABNORMAL EXIT **");
  EXPECT_EQ(w.Row(11), "");
  EXPECT_EQ(w.Row(12), "  ERROR : 5 File access denied");
  EXPECT_EQ(w.Row(13), "");
  EXPECT_EQ(w.Row(14), full);

  w.screen.GotoXY(1, 20);
  ReportLine(w.con, std::string(80, '='));
  EXPECT_EQ(w.Row(20), std::string(80, '='));
  EXPECT_EQ(w.Row(21), full);
  EXPECT_EQ(w.Cursor(), (std::pair{1, 22}));
  PlainReportLine(w.con, "`plain");
  EXPECT_EQ(w.Row(22), "`plain");
}

// An end by a signal from outside writes nothing over the screen (its
// report comes after the terminal is handed back) and leaves the cursor at
// the screen's end, so all of it stays above that report.  A run-time error
// after such a signal still gets its block.
TEST(ExitHandlerReport, NothingOnTheScreenForASignalFromOutside) {
  ConsoleWorld w;
  w.machine.stopSignal = SIGHUP;
  w.screen.SetWindow(10, 5, 40, 12);
  w.screen.GotoXY(3, 3);
  ExitHandler(w.con, 128 + SIGHUP);
  EXPECT_EQ(w.transcript, "");
  EXPECT_EQ(w.screen.CursorX(), 80);
  EXPECT_EQ(w.screen.CursorY(), 25);
  ExitHandler(w.con, 101);
  EXPECT_NE(w.transcript.find("ERROR : 101 Disk write error"), std::string::npos) << w.transcript;
}

TEST(SignalEnd, ReportLineAndLog) {
  struct Case {
    int signo;
    const char* cause;
  };
  const Case cases[] = {
      {SIGTERM, "terminated (SIGTERM)"}, {SIGHUP, "hang-up (SIGHUP)"}, {SIGQUIT, "quit (SIGQUIT)"},
      {SIGPIPE, "broken pipe (SIGPIPE)"}, {SIGRTMIN + 2, nullptr},    {0, "signal 0"},
  };
  for (const Case& c : cases) {
    const std::string cause = SignalCause(c.signo);
    if (c.cause)
      EXPECT_EQ(cause, c.cause);
    else
      EXPECT_EQ(cause, "real-time signal " + std::to_string(SIGRTMIN + 2) + " (SIGRTMIN+2)");
  }
  EXPECT_EQ(SignalEndLine("voskset", SIGHUP, "GAME.DAT and open edits not saved."),
            "voskset: hang-up (SIGHUP); GAME.DAT and open edits not saved.");
  EXPECT_EQ(SignalEndLine("scrnpack", SIGTERM, ""), "scrnpack: terminated (SIGTERM)");

  TempGameDir dir;
  FakeMachine m;
  FileState fs{m};
  LogEndLine(fs, m, "voskset: quit (SIGQUIT); GAME.DAT and open edits not saved.");
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "ERROR.LOG"),
            "3:07 PM ON 06-21    voskset: quit (SIGQUIT); GAME.DAT and open edits not saved.\r\n");
}

}  // namespace
}  // namespace vosk
