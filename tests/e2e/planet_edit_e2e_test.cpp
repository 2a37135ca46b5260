// The planet editor in a real terminal: open a planet, rename it, leave, and
// find the new name in PLANETS.DAT with every other byte as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

constexpr size_t kPlanetSize = 2269;

// A planet record by hand: noise everywhere, a name (string[50] at 0), a
// trading-center name (string[40] at 706) and the deleted flag (1874) off.
std::string Planet(char noise, const std::string& name) {
  std::string r(kPlanetSize, noise);
  r[1874] = 0;
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  const std::string center = "Dust Bazaar";
  r[706] = static_cast<char>(center.size());
  r.replace(707, center.size(), center);
  return r;
}

TEST(PlanetEditInTmux, RenamesAPlanetAndLeaves) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  const std::string p1 = Planet('\x11', "Old Name"), p2 = Planet('\x22', "Second");
  TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", p1 + p2);
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", "");

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(e2e::PastFirstRunToMenu(t));
  t.SendText("p");
  ASSERT_TRUE(t.WaitForText("EDITTING PLANET 1 OF 2"));
  EXPECT_EQ(t.Row(3), "√ (A) Planet Name          : Old Name");
  EXPECT_EQ(t.Row(5), "  (C) Trading Center Name  : Dust Bazaar");

  t.SendText("a");
  t.SendText("Nova Prime");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForText("Planet Name          : Nova Prime"));
  t.SendText("q");
  ASSERT_TRUE(t.WaitForRow(7, "√ (P)lanet Editor"));
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);

  std::string expected = p1;
  expected[0] = 10;
  expected.replace(1, 10, "Nova Prime");
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "PLANETS.DAT"), expected + p2);
}

}  // namespace
}  // namespace vosk
