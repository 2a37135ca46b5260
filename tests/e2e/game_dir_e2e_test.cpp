// voskset on a game directory named on its command line, from another
// directory, in a real terminal: tmux at 80 x 25.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

// An empty game directory given as the argument: the new game is made there
// (not in the directory voskset was started in) from the starter universe of
// the build tree, and the planet editor opens on its first planet.
TEST(GameDirInTmux, ANewGameInTheNamedDirectoryHasTheStarterPlanets) {
  VOSK_REQUIRE_TMUX();
  TempGameDir game, elsewhere;
  Tmux t({e2e::BinaryPath("voskset"), game.Dir()}, Tmux::Options().InDir(elsewhere.Dir()));
  ASSERT_TRUE(t.WaitForText("Make a new game in this directory? [N] :"));
  EXPECT_TRUE(t.WaitForText("Y copies the starter universe here"));
  t.SendText("y");
  ASSERT_TRUE(t.WaitForText("[MORE]"));
  t.SendText(" ");
  ASSERT_TRUE(t.WaitForRow(5, "√ (G)ame Options"));
  t.SendText("p");
  ASSERT_TRUE(t.WaitForRow(1, "                           EDITTING PLANET 1 OF 11"));
  EXPECT_EQ(t.Row(3), "√ (A) Planet Name          : Haven's Rest");
  t.SendText("q");
  ASSERT_TRUE(t.WaitForRow(7, "√ (P)lanet Editor"));
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);
  for (const char* made : {"PLANETS.ORG", "ENEMIES.ORG", "SHIP.DAT", "PLGRAPH.DAT", "PLANETS.DAT", "ENEMIES.DAT",
                           "GAME.DAT"})
    EXPECT_TRUE(TempGameDir::Exists(game.Path() / made)) << made;
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

// A game directory that does not exist, or is no directory, is refused
// before the terminal is touched: the message stands alone on the first row
// of the pane, nothing was cleared or drawn, and the exit status is 2.
TEST(GameDirInTmux, AMissingDirectoryIsRefusedBeforeTheTerminalIsTouched) {
  VOSK_REQUIRE_TMUX();
  TempGameDir base;
  TempGameDir::WriteFile(base.Path() / "GAME.DAT", "");
  const struct {
    std::string dir, message;
  } cases[] = {
      {(base.Path() / "no-such-game").string(), ": No such file or directory"},
      {(base.Path() / "GAME.DAT").string(), ": not a directory"},
  };
  for (const auto& c : cases) {
    Tmux t({e2e::BinaryPath("voskset"), c.dir}, Tmux::Options().InDir(base.Dir()));
    ASSERT_EQ(t.WaitExit(), 2) << c.dir;
    EXPECT_EQ(t.Row(1), "voskset: " + c.dir + c.message);
    EXPECT_EQ(t.Row(2), "");
  }
  EXPECT_FALSE(TempGameDir::Exists(base.Path() / "no-such-game"));
  // Two directories are a usage error too.
  const e2e::CommandResult two = e2e::RunCommand({e2e::BinaryPath("voskset"), base.Dir(), base.Dir()});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.out, "");
}

}  // namespace
}  // namespace vosk
