// Every place where the program decides between reading a file and making
// it, run with a game node holding that file in each DOS sharing mode: the
// file stays the sysop's, and a file that stays held is waited for and then
// ends the program as run-time error 5.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/app.hpp"
#include "data/game_settings.hpp"
#include "platform/dos_peer.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

const std::string kEnemiesOrg(1309 * 2, '\x05');
const std::string kPlanetsOrg(2269 * 3, '\x07');

std::string NodeOne(const std::string& bbsName) {
  std::string s = "**Morrow's Node Data System, for node 1\r\nBBSNAME " + bbsName + "\r\nBBSTYPE DOORSYS\r\n";
  for (int i = 4; i <= 16; ++i) s += ";UNUSED\r\n";
  return s;
}

// A game directory as a sysop has it: every file made and some changed.
class HeldFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put("ENEMIES.ORG", kEnemiesOrg);
    Put("PLANETS.ORG", kPlanetsOrg);
    ConsoleWorld w;
    App app(w.con, dir.Dir());
    w.machine.Type(" Q");
    ASSERT_EQ(RunVoskset(app), 0);
    GameSettings s;
    SetGameDefaults(s);
    s.Set(game::BbsName, "The Board");
    Put("GAME.DAT", std::string(s.Bytes().begin(), s.Bytes().end()));
    Put("NODE1.DAT", NodeOne("Sysop's Own BBS"));
    Put("TIME.DAT", "7\r\n");
    Put("TRADER.DAT", std::string(689, '\x03'));
    Put("PLANETS.DAT", std::string(2269, '\x09'));
    Put("ENEMIES.DAT", std::string(1309, '\x0A'));
  }

  void Put(const std::string& name, std::string_view bytes) { TempGameDir::WriteFile(dir.Path() / name, bytes); }
  std::string File(const std::string& name) const { return TempGameDir::ReadFile(dir.Path() / name); }

  TempGameDir dir;
};

struct Decision {
  const char* file;       // the file a game node holds
  const char* keys;       // what the sysop types
  const char* forbidden;  // what would show the file taken for absent
};
constexpr Decision kDecisions[] = {
    {"GAME.DAT", "Q", "CREATING THE GAME.DAT FILE"},
    {"SHIP.DAT", "Q", "ship dat does not exist!"},
    {"ENEMIES.DAT", "Q", "Creating new ENEMIES.DAT"},
    {"PLANETS.DAT", "Q", "Creating new PLANETS.DAT"},
    {"TIME.DAT", "Q", "unused"},
    {"NODE1.DAT", "SQQ", "A Pretty Cool BBS"},             // the node editor's load
    {"NODE2.DAT", "S]QQ", "Creating Node 2's data"},        // ] onto a held node
    {"TRADER.DAT", "RY Q", "All finished!"},                // the game reset
};

struct Holder {
  uint8_t mode;
  const char* name;
  bool readable;  // a ReadDenyNone open gets through it
};
constexpr Holder kHolders[] = {
    {0x02, "compatibility", false}, {0x12, "deny all", false},  {0x22, "deny write", true},
    {0x32, "deny read", false},     {0x42, "deny none", true},
};

TEST_F(HeldFilesTest, EachExistenceDecisionWaitsForAHeldFileAndNeverRemakesIt) {
  Put("NODE2.DAT", NodeOne("Second Node BBS"));
  for (const Decision& d : kDecisions) {
    for (const Holder& h : kHolders) {
      SCOPED_TRACE(std::string(d.file) + " held " + h.name);
      const std::string before = File(d.file);
      ConsoleWorld w;
      App app(w.con, dir.Dir());
      // No sysop at the wait's prompt: a hold that outlasts the wait fails.
      app.game.files.holds = nullptr;
      w.machine.Type(d.keys);
      int code = -1;
      {
        Peer game(dir.Path() / d.file, h.mode);
        ASSERT_EQ(game.Result(), 0);
        code = RunVoskset(app);
      }
      EXPECT_EQ(File(d.file), before);
      EXPECT_FALSE(Wrote(w, d.forbidden));
      if (!h.readable) {
        EXPECT_EQ(code, 5);
        EXPECT_GE(w.machine.delays, 10'000);
      }
      if (code != 0) {
        EXPECT_EQ(code, 5);
        EXPECT_TRUE(Wrote(w, "ERROR : 5 File access denied"));
      }
    }
  }
}

// The game lets go of NODE1.DAT after 4 seconds: the editor shows the
// sysop's own settings and leaves them in the file.
TEST_F(HeldFilesTest, ANodeFileLetGoDuringTheWaitIsReadNotReplaced) {
  ConsoleWorld w;
  App app(w.con, dir.Dir());
  auto game = std::make_unique<Peer>(dir.Path() / "NODE1.DAT", 0x12);
  ASSERT_EQ(game->Result(), 0);
  w.machine.onDelay = [&](int64_t waited) {
    if (waited >= 4'000) game.reset();
  };
  w.machine.Type("SQQ");
  ASSERT_EQ(RunVoskset(app), 0);
  EXPECT_TRUE(Wrote(w, "Sysop's Own BBS"));
  EXPECT_FALSE(Wrote(w, "A Pretty Cool BBS"));
  EXPECT_GE(w.machine.delays, 4'000);
  EXPECT_EQ(File("NODE1.DAT").find("BBSNAME Sysop's Own BBS\r\n"), NodeOne("x").find("BBSNAME"));
}

}  // namespace
}  // namespace vosk
