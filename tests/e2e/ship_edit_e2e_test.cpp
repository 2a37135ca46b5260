// The ship database editor in a real terminal: step to the second model,
// change its price, leave, and find the new price in SHIP.DAT with every
// other byte as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/game_dir.hpp"
#include "ship_image.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::kShipSize;
using e2e::Ship;
using e2e::Tmux;
using testing::TempGameDir;


TEST(ShipEditInTmux, ChangesAPriceAndLeaves) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  const std::string s1 = Ship('\x11', "Scout", 500), s2 = Ship('\x22', "Hauler", 120000);
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", s1 + s2);
  TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", "");
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", "");

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(e2e::PastFirstRunToMenu(t));
  t.SendText("c");
  ASSERT_TRUE(t.WaitForText("VOSK SHIP EDITOR"));
  EXPECT_EQ(t.Row(7), "  (2) Currently editting ship # 1 of 2");
  EXPECT_EQ(t.Row(9), "  (3) Ship model is Scout");

  t.SendText("]");
  ASSERT_TRUE(t.WaitForRow(7, "  (2) Currently editting ship # 2 of 2"));
  EXPECT_EQ(t.Row(21), "  (F) Price is 120,000");
  t.SendText("f");
  t.SendText("7654321");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForRow(21, "  (F) Price is 7654321"));
  t.SendText("q");
  ASSERT_TRUE(t.WaitForText("Space (C)raft Editor"));
  EXPECT_NE(t.ScreenText().find("√ Space (C)raft Editor"), std::string::npos) << t.Describe();
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);

  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "SHIP.DAT"), s1 + Ship('\x22', "Hauler", 7654321));
}

}  // namespace
}  // namespace vosk
