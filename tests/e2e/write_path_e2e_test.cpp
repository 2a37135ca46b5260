// A change killed halfway in a real terminal: voskset is killed (SIGKILL, at
// the write path's fault-injection point) right after the first byte of a
// ship edit reached SHIP.DAT; the next start puts the file back as it was,
// says so in ERROR.LOG, and comes up as usual.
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


TEST(WritePathInTmux, AShipEditKilledHalfwayIsRolledBackAtTheNextStart) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  std::string ships;
  ASSERT_TRUE(e2e::MakeShipGame(dir, ships));
  {
    // Step 4 of a commit: the journal is written and flushed, the record
    // written, the file not yet flushed nor the journal removed.
    Tmux killed({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()).WithEnv("VOSK_WRITE_FAULT_STEP=4"));
    ASSERT_TRUE(killed.WaitForText("(G)ame Options"));
    killed.SendText("c");
    ASSERT_TRUE(killed.WaitForText("VOSK SHIP EDITOR"));
    killed.SendText("f");
    killed.SendText("7654321");
    killed.SendKey("Enter");
    ASSERT_TRUE(killed.WaitForRow(21, "  (F) Price is 7654321"));
    killed.SendText("q");
    ASSERT_EQ(killed.WaitExit(), 128 + 9);
  }
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "SHIP.DAT"), Ship('\x11', "Scout", 7654321) + ships.substr(kShipSize));

  Tmux next({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(next.WaitForText("(G)ame Options"));
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "SHIP.DAT"), ships);
  const std::string log = TempGameDir::ReadFile(dir.Path() / "ERROR.LOG");
  EXPECT_NE(log.find(" Rolled back an unfinished change of SHIP.DAT\r\n"), std::string::npos) << log;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string().find("VOSKJRNL"), std::string::npos) << e.path();
  next.SendText("q");
  ASSERT_EQ(next.WaitExit(), 0);
}

}  // namespace
}  // namespace vosk
