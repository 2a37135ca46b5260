#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "config/app.hpp"
#include "config/editors.hpp"
#include "console/file_helpers.hpp"
#include "data/game_settings.hpp"
#include "data/ship_record.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

const std::string kEnemiesOrg(1309 * 2, '\x05');
const std::string kPlanetsOrg(2269 * 3, '\x07');

class StartUpTest : public ::testing::Test {
 protected:
  TempGameDir dir;

  // Runs the whole program once with the given keys; returns its exit code.
  int Run(const std::string& keys, ConsoleWorld& w) {
    App app(w.con, dir.Dir());
    w.machine.Type(keys);
    return RunVoskset(app);
  }
  int Run(const std::string& keys) {
    last_ = std::make_unique<ConsoleWorld>();
    return Run(keys, *last_);
  }
  const ConsoleWorld& Last() const { return *last_; }
  std::string File(const char* name) const { return TempGameDir::ReadFile(dir.Path() / name); }
  void Put(const char* name, std::string_view bytes) { TempGameDir::WriteFile(dir.Path() / name, bytes); }
  bool Has(const char* name) const { return TempGameDir::Exists(dir.Path() / name); }

  static std::string DefaultSettingsBytes() {
    GameSettings s;
    SetGameDefaults(s);
    return std::string(s.Bytes().begin(), s.Bytes().end());
  }

  std::unique_ptr<ConsoleWorld> last_;
};

TEST_F(StartUpTest, FirstRunCreatesTheGameThenASecondRunIsQuiet) {
  Put("ENEMIES.ORG", kEnemiesOrg);
  Put("PLANETS.ORG", kPlanetsOrg);
  ASSERT_EQ(Run(" Q"), 0);  // a key for the MORE pause, then Quit
  const std::string& t = Last().transcript;
  const auto at = [&](std::string_view s) { return t.find(s); };
  ASSERT_NE(at("[Creating new ENEMIES.DAT file from ENEMIES.ORG]"), std::string::npos);
  ASSERT_NE(at("[Creating new PLANETS.DAT file from PLANETS.ORG]"), std::string::npos);
  ASSERT_NE(at("** CREATING THE GAME.DAT FILE **"), std::string::npos);
  EXPECT_LT(at("ENEMIES.DAT file"), at("PLANETS.DAT file"));
  EXPECT_LT(at("PLANETS.DAT file"), at("CREATING THE GAME.DAT"));
  EXPECT_TRUE(Wrote(Last(), "  your BBS \"CALL START <NODE NUM>\" to run that configuration!\n"));
  EXPECT_TRUE(Wrote(Last(), "  EXAMPLE:  CALL START 1  (runs the node 1 configuration)\n\n"));
  EXPECT_TRUE(Wrote(Last(), "ship dat does not exist!\n"));
  EXPECT_TRUE(Wrote(Last(), "(S)etup Nodes With BBS <= DO THIS FIRST!"));

  EXPECT_EQ(File("ENEMIES.DAT"), kEnemiesOrg);
  EXPECT_EQ(File("PLANETS.DAT"), kPlanetsOrg);
  EXPECT_EQ(File("GAME.DAT"), DefaultSettingsBytes());
  ShipRecord scow;
  SetDefaultShipModel(scow);
  EXPECT_EQ(File("SHIP.DAT"), std::string(scow.Bytes().begin(), scow.Bytes().end()));

  ASSERT_EQ(Run("Q"), 0);
  for (const char* quiet : {"Creating new", "CREATING THE GAME.DAT", "ship dat does not exist!"})
    EXPECT_FALSE(Wrote(Last(), quiet)) << quiet;
  EXPECT_EQ(File("SHIP.DAT").size(), 146u);
}

// A directory with none of the game's files is asked about before anything
// is written; anything but Y leaves it as it was.
TEST_F(StartUpTest, ADirectoryWithoutAGameIsAskedAboutFirst) {
  Put("notes.txt", "the sysop's own file");
  for (const char* answer : {"N", "\r", "\x1b", "q"}) {
    ASSERT_EQ(Run(answer), 0) << answer;
    EXPECT_TRUE(Wrote(Last(), "  Make a new game in this directory? [N] : ")) << answer;
    EXPECT_TRUE(Wrote(Last(), "  Nothing was written.\n")) << answer;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << answer;
  }
  ASSERT_EQ(Run("y Q"), 0);
  EXPECT_TRUE(Has("GAME.DAT"));
  EXPECT_TRUE(Has("SHIP.DAT"));
  // A game directory is never asked about, whichever of the files is there.
  for (const char* name : {"PLANETS.ORG", "PLANETS.DAT", "ENEMIES.ORG", "ENEMIES.DAT", "GAME.DAT"}) {
    TempGameDir other;
    const bool settings = name == std::string("GAME.DAT");
    TempGameDir::WriteFile(other.Path() / name, settings ? DefaultSettingsBytes() : "");
    ConsoleWorld w;
    App app(w.con, other.Dir());
    w.machine.Type(settings ? "Q" : " Q");  // the MORE pause after GAME.DAT is made
    ASSERT_EQ(RunVoskset(app), 0) << name;
    EXPECT_FALSE(Wrote(w, "Make a new game")) << name;
  }
}

// Y in an empty directory copies the starter universe (made in the build
// tree as the package installs it), and the usual first run makes the
// working files from its templates: the planet editor opens on planet 1.
TEST_F(StartUpTest, ANewGameStartsFromTheStarterUniverse) {
  const std::string starter = FindNewGameDir(VOSK_BINARY_DIR);
  ASSERT_EQ(starter, std::string(VOSK_BINARY_DIR) + "/share/vosk/new-game/");
  Put("PLGRAPH.DAT", "@#P1\r\nthe sysop's own pictures\r\n@#\r\n");
  ConsoleWorld w;
  App app(w.con, dir.Dir());
  app.newGameDir = starter;
  w.machine.Type("Y P");  // a new game, the MORE pause after GAME.DAT is made, the planet editor
  EXPECT_THROW(RunVoskset(app), KeysRanDry);
  EXPECT_TRUE(Wrote(w, "  Y copies the starter universe here (PLANETS.ORG, ENEMIES.ORG, SHIP.DAT,\n"));
  EXPECT_TRUE(Wrote(w, "[Creating new PLANETS.DAT file from PLANETS.ORG]"));
  EXPECT_FALSE(Wrote(w, "ship dat does not exist!"));
  EXPECT_EQ(w.Row(1), std::string(27, ' ') + "EDITTING PLANET 1 OF 11");
  EXPECT_EQ(w.Row(3), "\xFB (A) Planet Name          : Haven's Rest");

  for (const char* name : {"PLANETS.ORG", "ENEMIES.ORG", "SHIP.DAT"})
    EXPECT_EQ(File(name), TempGameDir::ReadFile(starter + name)) << name;
  EXPECT_EQ(File("PLANETS.DAT"), File("PLANETS.ORG"));
  EXPECT_EQ(File("ENEMIES.DAT"), File("ENEMIES.ORG"));
  EXPECT_EQ(File("PLGRAPH.DAT"), "@#P1\r\nthe sysop's own pictures\r\n@#\r\n");  // never replaced
  EXPECT_FALSE(Has("TRADER.DAT"));  // a new game has no players

  // Without a starter universe the question says what Y still makes.
  TempGameDir bare;
  ConsoleWorld w2;
  App app2(w2.con, bare.Dir());
  w2.machine.Type("N");
  ASSERT_EQ(RunVoskset(app2), 0);
  EXPECT_TRUE(Wrote(w2, "  Y makes only GAME.DAT and SHIP.DAT; planets and NPCs need their .ORG files.\n"));
}

// Installed, the starter universe lies in <prefix>/share/vosk/new-game beside
// <prefix>/bin; a directory that lacks one of its files does not count.
TEST_F(StartUpTest, TheInstalledStarterUniverseIsFoundBesideTheProgram) {
  const std::filesystem::path prefix = dir.Path() / "usr";
  const std::filesystem::path data = prefix / "share/vosk/new-game";
  std::filesystem::create_directories(prefix / "bin");
  std::filesystem::create_directories(data);
  for (const char* name : kNewGameFiles) {
    EXPECT_EQ(FindNewGameDir((prefix / "bin").string()), "") << "before " << name;
    TempGameDir::WriteFile(data / name, "x");
  }
  EXPECT_EQ(FindNewGameDir((prefix / "bin").string()), data.string() + "/");
  EXPECT_EQ(FindNewGameDir((prefix / "bin/").string()), data.string() + "/");
}

TEST_F(StartUpTest, OnlyTheMissingTemplateCopyIsAnnounced) {
  Put("ENEMIES.DAT", "x");
  Put("PLANETS.ORG", kPlanetsOrg);
  ASSERT_EQ(Run(" Q"), 0);
  EXPECT_FALSE(Wrote(Last(), "ENEMIES.DAT file from"));
  EXPECT_TRUE(Wrote(Last(), "[Creating new PLANETS.DAT file from PLANETS.ORG]"));
  EXPECT_EQ(File("ENEMIES.DAT"), "x");
}

TEST_F(StartUpTest, RevisionZeroIsUpgradedAndSavedAtOnce) {
  GameSettings s;
  SetGameDefaults(s);
  s.Set(game::SettingsRevision, 0);
  s.Set(game::PlanetFightOdds, 80);
  Put("GAME.DAT", std::string(s.Bytes().begin(), s.Bytes().end()));
  // The program ends on a key the scripted keyboard does not have: GAME.DAT
  // must already hold the upgrade.
  ConsoleWorld w;
  EXPECT_THROW(Run("", w), KeysRanDry);
  GameSettings onDisk(GameSettings::Image{});
  const std::string bytes = File("GAME.DAT");
  ASSERT_EQ(bytes.size(), 2020u);
  std::copy(bytes.begin(), bytes.end(), onDisk.Bytes().begin());
  EXPECT_EQ(onDisk.Get(game::PlanetFightOdds), 55);
  EXPECT_EQ(onDisk.Get(game::SettingsRevision), 1);

  s.Set(game::SettingsRevision, 1);
  Put("GAME.DAT", std::string(s.Bytes().begin(), s.Bytes().end()));
  ASSERT_EQ(Run("Q"), 0);
  EXPECT_EQ(File("GAME.DAT"), std::string(s.Bytes().begin(), s.Bytes().end()));  // odds 80 kept
}

TEST_F(StartUpTest, NodeFileAndDayCounterAreNoticed) {
  Put("node1.dat", "x\r\n");
  Put("TIME.DAT", "  42  \r\n7\r\n");
  ConsoleWorld w;
  App app(w.con, dir.Dir());
  w.machine.Type("Y Q");  // a new game here; the MORE pause after GAME.DAT is made, then Quit
  ASSERT_EQ(RunVoskset(app), 0);
  EXPECT_TRUE(app.nodesReady);
  EXPECT_EQ(app.timeDatValue, 42);
  EXPECT_FALSE(Wrote(w, "DO THIS FIRST"));
}

TEST_F(StartUpTest, BadFilesEndTheRunAndAreLeftAsTheyWere) {
  struct Case {
    const char* file;
    std::string bytes;
    int code;
    const char* text;
  } cases[] = {
      {"TIME.DAT", "soon\r\n", 106, "ERROR : 106 Invalid numeric format"},
      {"TIME.DAT", "99999999999\r\n", 106, "ERROR : 106 Invalid numeric format"},
      {"GAME.DAT", std::string(2019, '\x01'), 100, "ERROR : 100 Disk read error"},
  };
  for (const Case& c : cases) {
    TempGameDir fresh;
    Put("SHIP.DAT", std::string(146, '\0'));
    TempGameDir::WriteFile(fresh.Path() / c.file, c.bytes);
    ConsoleWorld w;
    App app(w.con, fresh.Dir());
    w.machine.Type(std::string(c.file) == "GAME.DAT" ? "Q" : "YQ");  // TIME.DAT alone: yes, a new game
    EXPECT_EQ(RunVoskset(app), c.code) << c.file;
    EXPECT_TRUE(Wrote(w, "  ** ABNORMAL EXIT **\n\n")) << c.file;
    EXPECT_TRUE(Wrote(w, c.text)) << c.file;
    EXPECT_EQ(TempGameDir::ReadFile(fresh.Path() / c.file), c.bytes) << c.file;
  }
}

// Work files that a killed save left behind (their maker is gone) are
// removed at the next start, in the game directory and in MAIL; those of a
// program still at work, and every other file, stay.
TEST_F(StartUpTest, StaleWorkFilesAreSweptAtTheStart) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  std::filesystem::create_directory(dir.Path() / "mail");
  Put("SHIP.DAT", std::string(146, '\0'));
  Put(("GAME.DAT.tmp" + dead + "-1").c_str(), "stale");
  Put(("mail/IGM3.DAT.tmp" + dead + "-2").c_str(), "stale");
  Put(("NODE1.DAT.tmp" + alive + "-1").c_str(), "another program's");
  Put("temp.dat", "kept");
  ASSERT_EQ(Run("Y Q"), 0);
  EXPECT_FALSE(Has(("GAME.DAT.tmp" + dead + "-1").c_str()));
  EXPECT_FALSE(Has(("mail/IGM3.DAT.tmp" + dead + "-2").c_str()));
  EXPECT_TRUE(Has(("NODE1.DAT.tmp" + alive + "-1").c_str()));
  EXPECT_TRUE(Has("temp.dat"));
}

TEST_F(StartUpTest, EscapeSavesLikeQ) {
  ASSERT_EQ(Run("Y Q"), 0);
  GameSettings s;
  SetGameDefaults(s);
  s.Set(game::BbsName, "Changed In Memory");
  ConsoleWorld w;
  App app(w.con, dir.Dir());
  w.machine.Type(kEsc);
  app.game.settings = s;  // as an editor would leave it; start-up reloads, so change it after
  w.machine.onRead = [&] { app.game.settings.Set(game::BbsName, "Changed In Memory"); };
  ASSERT_EQ(RunVoskset(app), 0);
  EXPECT_EQ(File("GAME.DAT"), std::string(s.Bytes().begin(), s.Bytes().end()));
  EXPECT_TRUE(Wrote(w, "  Saving changes.  Thanks for using this product.\n"));
}

class ResetTest : public StartUpTest {
 protected:
  void SetUp() override {
    Put("ENEMIES.ORG", kEnemiesOrg);
    Put("PLANETS.ORG", kPlanetsOrg);
    ASSERT_EQ(Run(" Q"), 0);
    // A game in progress, with names the reset must keep.
    GameSettings s;
    SetGameDefaults(s);
    s.Set(game::BbsName, "The Board");
    s.Set(game::SysopName, "Sam Sysop");
    s.Set(game::Reserved32, 77);
    s.Set(game::StartMoney, 123);
    Put("GAME.DAT", std::string(s.Bytes().begin(), s.Bytes().end()));
    for (const char* f : {"TRADER.DAT", "CARTEL.DAT", "LOGNOW.TXT", "LOGOLD.TXT", "TIME.DAT", "NODE1.DAT"})
      Put(f, "7\r\n");
    Put("PLANETS.DAT", "changed");
    Put("ENEMIES.DAT", "changed");
  }
};

TEST_F(ResetTest, AnythingButYLeavesEveryFile) {
  for (const std::string& answer : {std::string("N"), std::string("\r"), kEsc, std::string("x")}) {
    ASSERT_EQ(Run("R" + answer + "Q"), 0);
    EXPECT_TRUE(Wrote(Last(), "  Do it? [N] : ")) << answer;
    for (const char* f : {"TRADER.DAT", "CARTEL.DAT", "LOGNOW.TXT", "LOGOLD.TXT", "TIME.DAT"})
      EXPECT_TRUE(Has(f)) << f;
    EXPECT_EQ(File("PLANETS.DAT"), "changed");
    GameSettings s(GameSettings::Image{});
    std::string bytes = File("GAME.DAT");
    std::copy(bytes.begin(), bytes.end(), s.Bytes().begin());
    EXPECT_EQ(s.Get(game::StartMoney), 123);
  }
}

TEST_F(ResetTest, LowerCaseYResetsAndLeavingSavesDefaultsWithTheNames) {
  ASSERT_EQ(Run("Ry Q"), 0);  // y, a key for the MORE pause, Quit
  EXPECT_TRUE(Wrote(Last(), "  Do it? [N] : Y\n"));
  EXPECT_TRUE(Wrote(Last(), "  **STANDBY, NOW RESETTING GAME**"));
  EXPECT_TRUE(Wrote(Last(), "  All finished!  "));
  for (const char* f : {"TRADER.DAT", "CARTEL.DAT", "LOGNOW.TXT", "LOGOLD.TXT", "TIME.DAT"})
    EXPECT_FALSE(Has(f)) << f;
  EXPECT_EQ(File("PLANETS.DAT"), kPlanetsOrg);
  EXPECT_EQ(File("ENEMIES.DAT"), kEnemiesOrg);
  EXPECT_TRUE(Has("NODE1.DAT"));
  EXPECT_TRUE(Has("PLANETS.ORG"));
  GameSettings expected;
  SetGameDefaults(expected);
  expected.Set(game::BbsName, "The Board");
  expected.Set(game::SysopName, "Sam Sysop");
  expected.Set(game::Reserved32, 77);
  EXPECT_EQ(File("GAME.DAT"), std::string(expected.Bytes().begin(), expected.Bytes().end()));
}

TEST(ProgramDir, FromTheProgramsFullPath) {
  EXPECT_EQ(ProgramDirOf("C:\\GAME\\VOSKSET.EXE", "VOSKSET.EXE"), "C:\\GAME\\");
  EXPECT_EQ(ProgramDirOf("", "VOSKSET.EXE"), "\\");
}

}  // namespace
}  // namespace vosk
