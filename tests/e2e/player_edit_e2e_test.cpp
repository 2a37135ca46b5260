// The player editor in a real terminal: open the first player, rename it,
// leave, and find the new handle in TRADER.DAT with every other byte as it
// was.
#include <gtest/gtest.h>

#include <string>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

constexpr size_t kPlayerSize = 689;

// A player record by hand: noise everywhere, a handle (string[25] at 0), a
// BBS name (string[25] at 26), male (423 = 1), not cloaked (422), not on
// (583), organization none (665).
std::string Player(char noise, const std::string& handle, const std::string& realName) {
  std::string r(kPlayerSize, noise);
  r[0] = static_cast<char>(handle.size());
  r.replace(1, handle.size(), handle);
  r[26] = static_cast<char>(realName.size());
  r.replace(27, realName.size(), realName);
  r[422] = 0;
  r[423] = 1;
  r[583] = 0;
  r[665] = 0;
  return r;
}

TEST(PlayerEditInTmux, RenamesAPlayerAndLeaves) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  const std::string p1 = Player('\x11', "Old Handle", "Jane Doe"), p2 = Player('\x22', "Second", "John Roe");
  TempGameDir::WriteFile(dir.Path() / "TRADER.DAT", p1 + p2);
  TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", "");
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", "");

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(e2e::PastFirstRunToMenu(t));
  t.SendText("u");
  ASSERT_TRUE(t.WaitForText("EDITTING PLAYER 1 OF 2"));
  // No TIME.DAT: day 0, and the noise is the last day played (0x1111).
  EXPECT_EQ(t.Row(3), "√ (A) Player Name          : Old Handle  (played -4,369 days ago");
  EXPECT_EQ(t.Row(4), "  (B) Player Real Name     : Jane Doe");
  EXPECT_EQ(t.Row(5), "  (C) Trader is Male");

  t.SendText("a");
  t.SendText("Star Rider");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForText("Player Name          : Star Rider"));
  t.SendText("]");
  ASSERT_TRUE(t.WaitForText("EDITTING PLAYER 2 OF 2"));
  EXPECT_EQ(t.Row(4), "  (B) Player Real Name     : John Roe");
  t.SendText("[");
  ASSERT_TRUE(t.WaitForText("Player Name          : Star Rider"));
  t.SendText("q");
  ASSERT_TRUE(t.WaitForRow(9, "√ (U)se Player Editor"));
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);

  std::string expected = p1;
  expected[0] = 10;
  expected.replace(1, 10, "Star Rider");
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "TRADER.DAT"), expected + p2);
}

}  // namespace
}  // namespace vosk
