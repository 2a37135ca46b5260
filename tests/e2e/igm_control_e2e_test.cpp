// The IGM control in a real terminal: copy planet 1's IGM to planet 2, see it
// there, leave, and find the line in planet 2's list file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

constexpr size_t kPlanetSize = 2269;

// A planet record by hand: zero bytes, a name (string[50] at 0).
std::string Planet(const std::string& name) {
  std::string r(kPlanetSize, '\0');
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  return r;
}

TEST(IgmControlInTmux, CopiesAnIgmToAnotherPlanet) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", Planet("Terra") + Planet("Vega"));
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", "");
  // The game's installation spelled its directory in lower case.
  std::filesystem::create_directory(dir.Path() / "mail");
  TempGameDir::WriteFile(dir.Path() / "mail" / "igm1.dat", "Tavern Brawl|C:\\DOORS\\BRAWL.BAT|NOSHOW\r\n");

  // Name in 17 columns, a blank, path in 35, two blanks, special.
  const std::string slotOne = "√ (1) Tavern Brawl      C:\\DOORS\\BRAWL.BAT" + std::string(17 + 2, ' ') + "NOSHOW";

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(e2e::PastFirstRunToMenu(t));
  t.SendText("i");
  ASSERT_TRUE(t.WaitForText("EDITTING PLANET 1 OF 2"));
  EXPECT_EQ(t.Row(4), "  Planet Name : Terra");
  EXPECT_EQ(t.Row(8), slotOne);

  t.SendText("c");
  ASSERT_TRUE(t.WaitForText("Copy to planet # :"));
  t.SendText("2");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForRow(9, "  (2) EMPTY"));  // the box has closed
  t.SendText("]");
  ASSERT_TRUE(t.WaitForText("EDITTING PLANET 2 OF 2"));
  EXPECT_EQ(t.Row(4), "  Planet Name : Vega");
  EXPECT_EQ(t.Row(8), slotOne);
  EXPECT_EQ(t.Row(20), "  No IGM's currently installed on this planet.  Use the config program");
  t.SendText("q");
  ASSERT_TRUE(t.WaitForRow(13, "√ (I)GM Control"));
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);

  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "mail" / "IGM2.DAT"), "Tavern Brawl|C:\\DOORS\\BRAWL.BAT|NOSHOW\r\n");
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "mail" / "igm1.dat"), "Tavern Brawl|C:\\DOORS\\BRAWL.BAT|NOSHOW\r\n");
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "MAIL"));
}

}  // namespace
}  // namespace vosk
