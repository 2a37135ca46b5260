// voskset in a real terminal: tmux at 80 x 25.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

// Runs voskset under sh so that the terminal's state after it ends can be
// read back (stty.txt), while the pane's exit code is voskset's own.
std::vector<std::string> VosksetThenStty() {
  return {"sh", "-c", "\"$0\"; rc=$?; stty -a > stty.txt; exit $rc", e2e::BinaryPath("voskset")};
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteDefaultGame(const std::filesystem::path& dir) {
  // A directory that needs nothing made: the first run of another test made
  // these bytes; here only their presence matters.
  TempGameDir::WriteFile(dir / "PLANETS.DAT", "");
  TempGameDir::WriteFile(dir / "ENEMIES.DAT", "");
}

TEST(VosksetInTmux, MenuMarkWrapsAndQuitLeavesASaneTerminal) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  WriteDefaultGame(dir.Path());
  {
    // Make GAME.DAT and SHIP.DAT first, so the menu comes up directly.
    Tmux first({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
    ASSERT_TRUE(first.WaitForText("[MORE]"));
    first.SendText(" ");
    ASSERT_TRUE(first.WaitForRow(5, "√ (G)ame Options"));
    first.SendText("q");
    ASSERT_EQ(first.WaitExit(), 0);
  }
  Tmux t(VosksetThenStty(), Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(t.WaitForRow(5, "√ (G)ame Options"));
  EXPECT_EQ(t.Row(3), "                    VOSK CONFIGURE V2.00 Beta 4");
  EXPECT_EQ(t.Row(6), "  (S)etup Nodes With BBS <= DO THIS FIRST!");
  EXPECT_EQ(t.Row(14), "  (Q)uit & Save");

  t.SendKey("Up");  // wraps from the first item to the last
  ASSERT_TRUE(t.WaitForRow(14, "√ (Q)uit & Save"));
  EXPECT_EQ(t.Row(5), "  (G)ame Options");
  t.SendKey("Down");  // and from the last back to the first
  ASSERT_TRUE(t.WaitForRow(5, "√ (G)ame Options"));
  t.SendKey("Down");
  ASSERT_TRUE(t.WaitForRow(6, "√ (S)etup Nodes With BBS <= DO THIS FIRST!"));

  t.SendText("Q");
  ASSERT_EQ(t.WaitExit(), 0);
  const std::string screen = t.ScreenText();
  EXPECT_NE(screen.find("  Saving changes.  Thanks for using this product."), std::string::npos) << screen;
  const std::string stty = Slurp(dir.Path() / "stty.txt");
  // stty -a lists each mode after a blank or at the start of a line, with a
  // "-" in front when it is off.
  std::string words = " " + stty;
  for (char& c : words)
    if (c == '\n') c = ' ';
  for (const char* mode : {" icanon ", " echo ", " isig ", " icrnl ", " opost "})
    EXPECT_NE(words.find(mode), std::string::npos) << mode << " not restored:\n" << stty;
}

TEST(VosksetInTmux, FirstRunFromTemplatesThenAQuietSecondRun) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.ORG", std::string(1309, 'E'));
  TempGameDir::WriteFile(dir.Path() / "PLANETS.ORG", std::string(2269, 'P'));
  {
    Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
    ASSERT_TRUE(t.WaitForText("[MORE]"));
    EXPECT_EQ(t.Row(3), "  ** CREATING THE GAME.DAT FILE **");
    EXPECT_EQ(t.Row(5), "  Done.  You can now play locally by typing START from dos, for");
    t.SendKey("Enter");
    ASSERT_TRUE(t.WaitForText("DO THIS FIRST!"));
    t.SendKey("Escape");
    ASSERT_EQ(t.WaitExit(), 0);
  }
  for (const char* made : {"ENEMIES.DAT", "PLANETS.DAT", "GAME.DAT", "SHIP.DAT"})
    EXPECT_TRUE(TempGameDir::Exists(dir.Path() / made)) << made;
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "GAME.DAT"), 2020u);
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "SHIP.DAT"), 146u);
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "PLANETS.DAT"), std::string(2269, 'P'));

  Tmux again({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(again.WaitForRow(5, "√ (G)ame Options"));
  again.SendText("q");
  ASSERT_EQ(again.WaitExit(), 0);
  const std::string screen = again.ScreenText();
  for (const char* quiet : {"Creating new", "CREATING", "ship dat does not exist!"})
    EXPECT_EQ(screen.find(quiet), std::string::npos) << quiet;
}

TEST(VosksetInTmux, AnOutsideInterruptIsControlBreak) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  WriteDefaultGame(dir.Path());
  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(t.WaitForText("[MORE]"));
  t.Signal(SIGINT);
  ASSERT_EQ(t.WaitExit(), 255);
  const std::string screen = t.ScreenText();
  EXPECT_NE(screen.find("  ** ABNORMAL EXIT **"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  ERROR : 255 Control Break Exit"), std::string::npos) << screen;
}

TEST(VosksetInTmux, NoTerminalIsRefused) {
  const e2e::CommandResult r = e2e::RunCommand({"setsid", "-w", e2e::BinaryPath("voskset")});  // no controlling terminal
  EXPECT_NE(r.status, 0);
}

}  // namespace
}  // namespace vosk
