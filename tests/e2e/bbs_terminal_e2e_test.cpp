// voskset on a BBS terminal's TERM, in a real terminal (tmux at 80 x 25):
// the screens read as on any other terminal, drawn with the sequences the
// terminal kind knows.
#include <gtest/gtest.h>

#include <regex>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

// TERM=ansi-bbs: the main menu as usual, its bright colours as bold (tmux
// keeps SGR 1 as an attribute of its own, and 90-97 as those colours), the
// cursor never hidden; Q leaves as usual.  The glyphs go out as UTF-8 here
// (VOSK_CHARSET), since the pane reads UTF-8.
TEST(BbsTerminalInTmux, AnsiBbsDrawsTheMenuWithBoldForBright) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", "");
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", "");
  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()).Term("ansi-bbs").WithEnv("VOSK_CHARSET=utf-8"));
  ASSERT_TRUE(t.WaitForText("[MORE]"));
  t.SendText(" ");
  ASSERT_TRUE(t.WaitForRow(5, "√ (G)ame Options"));
  EXPECT_EQ(t.Row(3), "                    VOSK CONFIGURE V2.00 Beta 4");
  EXPECT_EQ(t.Row(14), "  (Q)uit & Save");
  EXPECT_TRUE(t.CursorState().visible);
  const std::string attrs = t.ScreenWithAttributes();
  EXPECT_FALSE(std::regex_search(attrs, std::regex("\x1b\\[([0-9;]*;)?9[0-7][;m]"))) << attrs;
  EXPECT_TRUE(std::regex_search(attrs, std::regex("\x1b\\[([0-9;]*;)?1[;m]"))) << attrs;
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_NE(t.ScreenText().find("  Saving changes.  Thanks for using this product."), std::string::npos);
}

}  // namespace
}  // namespace vosk
