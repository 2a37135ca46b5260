// The tmux harness on simple programs, and the terminal machine in a real
// terminal: glyphs, colours, keys as tmux sends them, signals, the screen
// left behind.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux.hpp"
#include "platform/program_end.hpp"
#include "platform/tty_machine.hpp"

namespace vosk {
namespace {

using e2e::Tmux;

// --- The program the terminal tests run -----------------------------------
//
// This test binary doubles as a small full-screen program: started with
// VOSK_E2E_TTY_PROGRAM=1 it draws a screen, shows every key it reads on row 5
// ("K<byte>" for a plain key, "E<scan>" for an extended one) and ends with
// exit code 7 on 'q'.  ProgramStop and RunError end it with their codes.
// Once it has handed the terminal back it reads one line before it exits, so
// the test can look at the terminal (tmux hides the cursor of a dead pane)
// and type into it.

constexpr int kKeysRow = 5;

int TtyProgram() {
  TextScreen screen;
  std::unique_ptr<TtyMachine> m;
  try {
    m = TtyMachine::Open(screen);
  } catch (const NoTerminal&) {
    return 99;
  }
  int code = 0;
  try {
    screen.SetAttr(0x1E);
    screen.Write("Keys:");
    screen.SetAttr(0x07);
    screen.GotoXY(1, 2);
    screen.Write("\x01\x1b\xFB\xC9\xCD\xBB");
    screen.At(7, 2) = Cell{7, 0x07};  // the BEL byte as a cell is a glyph
    screen.GotoXY(1, 3);
    screen.Write("pid=" + std::to_string(getpid()));
    screen.At(80, 25) = Cell{'Z', 0x4F};
    screen.SetShape(CursorShape::Block);
    std::string shown;
    for (;;) {
      screen.GotoXY(1, kKeysRow);
      screen.Write(shown);
      uint8_t k = m->ReadKey();
      if (k == 'q') break;
      shown.append(k == 0 ? "E" : "K").append(std::to_string(k == 0 ? m->ReadKey() : k)).append(" ");
    }
    screen.GotoXY(1, 10);
    screen.Write("Bye\r\n");
    code = 7;
  } catch (const ProgramStop& stop) {
    screen.GotoXY(1, 10);
    screen.Write("Stopped\r\n");
    code = stop.code;
  } catch (const RunError& e) {
    code = e.number;
  }
  m->Present();
  m->Restore();
  char line[256];
  ssize_t n = read(STDIN_FILENO, line, sizeof line);
  (void)n;
  return code;
}

// Runs before gtest when the binary is started as the program.
const bool kRunAsProgram = [] {
  if (const char* v = std::getenv("VOSK_E2E_TTY_PROGRAM"); v && std::string(v) == "1")
    std::exit(TtyProgram());
  return false;
}();

std::string SelfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

Tmux StartProgram() {
  return Tmux({SelfPath()}, Tmux::Options().WithEnv("VOSK_E2E_TTY_PROGRAM=1"));
}

// Ends the program with 'q' and the line it reads at the end; its exit code.
std::optional<int> Quit(Tmux& t) {
  t.SendText("q");
  if (!t.WaitForText("Bye")) return std::nullopt;
  t.SendKey("Enter");
  return t.WaitExit();
}

::testing::AssertionResult WaitForCursor(Tmux& t, int x, int y) {
  return t.WaitFor(
      [&](const std::string&) {
        Tmux::Cursor c = t.CursorState();
        return c.x == x && c.y == y && c.visible;
      },
      std::chrono::seconds(10), "the cursor to show at " + std::to_string(x) + "," + std::to_string(y));
}

// --- The harness itself ---------------------------------------------------

TEST(TmuxHarness, ReadsTheScreenAndTheExitCode) {
  VOSK_REQUIRE_TMUX();
  Tmux t({"sh", "-c", "printf 'first\\n  second \\342\\210\\232\\n'; exit 3"});
  ASSERT_EQ(t.WaitExit(), 3);
  std::vector<std::string> rows = t.Screen();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "first");
  EXPECT_EQ(t.Row(2), "  second \u221A");
  EXPECT_EQ(t.Row(3), "");
  EXPECT_TRUE(t.WaitForText("second"));
}

TEST(TmuxHarness, TypesIntoAProgram) {
  VOSK_REQUIRE_TMUX();
  Tmux t({"cat"});
  ASSERT_TRUE(t.WaitFor([&](const std::string&) { return t.Pid() > 0; }));
  t.SendText("hello 'quoted' $HOME");
  t.SendKey("Enter");
  // The terminal echoes the line, then cat prints it again.
  ASSERT_TRUE(t.WaitForRow(2, "hello 'quoted' $HOME")) << t.Describe();
  EXPECT_EQ(t.Row(1), "hello 'quoted' $HOME");
  EXPECT_FALSE(t.ExitCode().has_value());
  t.SendKeys({"C-d"});
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(TmuxHarness, ReportsASignalAsItsExitCode) {
  VOSK_REQUIRE_TMUX();
  Tmux t({"sleep", "30"});
  ASSERT_TRUE(t.WaitFor([&](const std::string&) { return t.Pid() > 0; }));
  t.Signal(SIGKILL);
  EXPECT_EQ(t.WaitExit(), 128 + SIGKILL);
}

TEST(TmuxHarness, FailsAWaitWithTheScreenShown) {
  VOSK_REQUIRE_TMUX();
  Tmux t({"sh", "-c", "echo visible; sleep 30"});
  ASSERT_TRUE(t.WaitForText("visible"));
  ::testing::AssertionResult r = t.WaitForText("never", std::chrono::milliseconds(200));
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("|visible"), std::string::npos) << r.message();
}

// --- The terminal machine in a real terminal --------------------------------

TEST(TtyMachineInTmux, DrawsGlyphsAndColoursWithoutScrolling) {
  VOSK_REQUIRE_TMUX();
  Tmux t = StartProgram();
  ASSERT_TRUE(t.WaitForText("Keys:"));
  EXPECT_EQ(t.Row(1), "Keys:");
  EXPECT_EQ(t.Row(2), "\u263A\u2190\u221A\u2554\u2550\u2557\u2022");
  EXPECT_EQ(t.Row(25), std::string(79, ' ') + "Z") << "bottom-right cell drawn, nothing scrolled";
  EXPECT_TRUE(t.CursorState().visible);
  std::string attrs = t.ScreenWithAttributes();
  // Yellow on blue for PC attribute 0x1E, white on red for 0x4F.
  EXPECT_NE(attrs.find("93"), std::string::npos) << attrs;
  EXPECT_NE(attrs.find("44"), std::string::npos) << attrs;
  EXPECT_NE(attrs.find("97"), std::string::npos) << attrs;
  EXPECT_NE(attrs.find("41"), std::string::npos) << attrs;
  EXPECT_EQ(Quit(t), 7);
}

TEST(TtyMachineInTmux, KeysAsTmuxSendsThem) {
  VOSK_REQUIRE_TMUX();
  Tmux t = StartProgram();
  ASSERT_TRUE(t.WaitForText("Keys:"));
  struct Step {
    std::string key;  // tmux key name, or text when it starts with '='
    std::string shown;
  };
  const Step steps[] = {
      {"Up", "E72"},      {"Down", "E80"}, {"Left", "E75"}, {"Right", "E77"},
      {"Home", "E71"},    {"End", "E79"},  {"IC", "E82"},   {"DC", "E83"},
      {"PPage", "E73"},   {"NPage", "E81"}, {"F1", "E59"},  {"F5", "E63"},
      {"F10", "E68"},     {"Enter", "K13"}, {"BSpace", "K8"}, {"C-c", "K3"},
      {"Escape", "K27"},  {"=x", "K120"},  {"=\u221A", "K251"}, {"=\u00E9", "K130"},
  };
  std::string expected;
  for (const Step& s : steps) {
    if (s.key[0] == '=')
      t.SendText(s.key.substr(1));
    else
      t.SendKey(s.key);
    expected += s.shown + " ";
    ASSERT_TRUE(t.WaitForRow(kKeysRow, expected.substr(0, expected.size() - 1))) << s.key;
  }
  EXPECT_EQ(Quit(t), 7);
}

TEST(TtyMachineInTmux, LeavesItsLastLinesAboveThePrompt) {
  VOSK_REQUIRE_TMUX();
  Tmux t = StartProgram();
  ASSERT_TRUE(t.WaitForText("Keys:"));
  t.SendText("q");
  ASSERT_TRUE(WaitForCursor(t, 1, 11));
  EXPECT_EQ(t.Row(10), "Bye");
  EXPECT_EQ(t.Row(25), "") << "below the cursor is erased";
  // Cooked mode is back: the terminal echoes what is typed.
  t.SendText("typed");
  EXPECT_TRUE(t.WaitForRow(11, "typed"));
  t.SendKey("Enter");
  EXPECT_EQ(t.WaitExit(), 7);
}

TEST(TtyMachineInTmux, TermEndsCleanly) {
  VOSK_REQUIRE_TMUX();
  Tmux t = StartProgram();
  ASSERT_TRUE(t.WaitForText("Keys:"));
  t.Signal(SIGTERM);
  ASSERT_TRUE(WaitForCursor(t, 1, 11));
  EXPECT_EQ(t.Row(10), "Stopped");
  t.SendKey("Enter");
  EXPECT_EQ(t.WaitExit(), 128 + SIGTERM);
}

TEST(TtyMachineInTmux, OutsideInterruptIsCtrlBreak) {
  VOSK_REQUIRE_TMUX();
  Tmux t = StartProgram();
  ASSERT_TRUE(t.WaitForText("Keys:"));
  t.Signal(SIGINT);
  // The program hands the terminal back, then waits for a line.  The cursor
  // stood where it ends up before the signal already: wait for the line
  // discipline instead, or Enter may arrive as a key while the program runs.
  const std::string tty = t.Run({"display-message", "-p", "-t", "e2e", "#{pane_tty}"}).out;
  ASSERT_TRUE(t.WaitFor(
      [&](const std::string&) {
        std::string modes = " " + e2e::RunCommand({"stty", "-a", "-F", tty.substr(0, tty.find('\n'))}).out + " ";
        for (char& c : modes)
          if (c == '\n' || c == ';') c = ' ';
        return modes.find(" icanon ") != std::string::npos;
      },
      std::chrono::seconds(10), "canonical mode to come back"));
  t.SendKey("Enter");
  EXPECT_EQ(t.WaitExit(), 255);
}

// A stop needs a shell with job control to come back from (the program's own
// process group in a tmux pane is orphaned, and the kernel ignores a stop
// there), so this one runs the program from an interactive bash.
TEST(TtyMachineInTmux, StopAndContinue) {
  VOSK_REQUIRE_TMUX();
  if (e2e::RunCommand({"bash", "-c", "true"}).status != 0) GTEST_SKIP() << "no bash";
  Tmux t({"bash", "--norc", "--noprofile", "-i"},
         Tmux::Options().WithEnv("VOSK_E2E_TTY_PROGRAM=1"));
  ASSERT_TRUE(t.WaitFor([](const std::string& s) { return s.find_first_not_of(" \n") != s.npos; },
                        std::chrono::seconds(10), "the prompt"));
  t.SendText("clear; " + SelfPath());
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForText("Keys:"));
  t.SendKey("Up");
  ASSERT_TRUE(t.WaitForRow(kKeysRow, "E72"));
  std::string pidRow = t.Row(3);
  ASSERT_EQ(pidRow.rfind("pid=", 0), 0u) << pidRow;
  int pid = std::atoi(pidRow.c_str() + 4);

  kill(pid, SIGTSTP);
  // Handed back to the shell: the rows below the cursor's are erased and
  // bash reports the stopped job.
  ASSERT_TRUE(t.WaitForText("Stopped"));
  EXPECT_NE(t.Row(25), std::string(79, ' ') + "Z");
  t.SendText("fg");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForRow(25, std::string(79, ' ') + "Z")) << "full redraw after the stop";
  EXPECT_EQ(t.Row(1), "Keys:");
  t.SendKey("Down");
  ASSERT_TRUE(t.WaitForRow(kKeysRow, "E72 E80")) << "raw mode is back";
  t.SendText("q");
  ASSERT_TRUE(t.WaitForText("Bye"));
  t.SendKey("Enter");
  t.SendText("echo EXIT:$?");
  t.SendKey("Enter");
  EXPECT_TRUE(t.WaitForText("EXIT:7"));
}

TEST(TtyMachineInTmux, SmallTerminalSaysSoUntilResized) {
  VOSK_REQUIRE_TMUX();
  Tmux t = StartProgram();
  ASSERT_TRUE(t.WaitForText("Keys:"));
  t.Resize(60, 20);
  ASSERT_TRUE(t.WaitForText("This terminal is 60 x 20"));
  EXPECT_NE(t.ScreenText().find("80 x 25"), std::string::npos);
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitForText("Keys:"));
  EXPECT_EQ(t.Row(25), std::string(79, ' ') + "Z");
  EXPECT_EQ(Quit(t), 7);
}

}  // namespace
}  // namespace vosk
