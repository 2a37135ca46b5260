// The editors' changes as they reach the disk while another program (a game
// on another node, another tool) uses the same files: what that program
// wrote meanwhile survives the sysop's save, a held file is waited for, a
// hold that lasts is the sysop's to wait out or to stop (run-time error 5,
// nothing written), and a copy or move of an IGM that cannot be written
// leaves the IGM where it was and says which file and why.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/immutable.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/game_settings.hpp"
#include "npc_fixture.hpp"
#include "planet_fixture.hpp"
#include "platform/dos_peer.hpp"
#include "player_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;
namespace fs = std::filesystem;

constexpr uint8_t kDenyAll = 0x12;

// Another program's write of `bytes` at `offset`, in place, as a game does.
void WriteInPlace(const fs::path& file, std::size_t offset, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <class Record>
std::string Image(const Record& r) {
  return std::string(r.Bytes().begin(), r.Bytes().end());
}

// A file no one may write, root included (the immutable attribute), while
// the object lives; not every file system has it.
class Unwritable {
 public:
  explicit Unwritable(const fs::path& file) : file_(file) { ok_ = SetImmutable(true); }
  ~Unwritable() {
    if (ok_) SetImmutable(false);
  }
  bool ok() const { return ok_; }

 private:
  bool SetImmutable(bool on) { return testing::SetImmutable(file_.string(), on); }
  fs::path file_;
  bool ok_ = false;
};

// A game directory with every file the editors touch, and the whole program
// run in it with a scripted keyboard.
class WriteBackTest : public EditorWorld {
 protected:
  WriteBackTest() {
    GameSettings s;
    SetGameDefaults(s);
    TempGameDir::WriteFile("GAME.DAT", Image(s));
    WriteRecords("PLANETS.DAT", {TestPlanet(1), TestPlanet(2), TestPlanet(3)});
    WriteRecords("TRADER.DAT", {TestPlayer(1), TestPlayer(2)});
    WriteRecords("ENEMIES.DAT", {TestNpc(1), TestNpc(2)});
    WriteRecords("SHIP.DAT", {TestShip(1), TestShip(2), TestShip(3)});
    TempGameDir::WriteFile("TIME.DAT", "7\r\n");
    fs::create_directory("MAIL");
    TempGameDir::WriteFile("MAIL/IGM1.DAT", "Tavern|C:\\TAV|\r\nCasino|C:\\CAS|NOSHOW\r\n");
    TempGameDir::WriteFile("MAIL/IGM2.DAT", "Arena|C:\\ARENA|\r\n");
  }

  int Run(const std::string& keys) {
    machine.Type(keys);
    const int code = RunVoskset(app);
    EXPECT_EQ(machine.KeysLeft(), 0u) << keys;
    return code;
  }

  // A game on another node takes `file` (deny all) when the program reads
  // its n-th key.
  void HoldAt(int n, const std::string& file) {
    AtRead(n, [=, this] {
      holder = std::make_unique<Peer>((dir.Path() / file).string(), kDenyAll);
      ASSERT_EQ(holder->Result(), 0);
    });
  }

  std::unique_ptr<Peer> holder;
};

std::string Bytes(const char* file) { return TempGameDir::ReadFile(file); }

// Every file of the game directory (the current directory), MAIL included,
// by name.
std::map<std::string, std::string> AllFiles() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file()) files[e.path().lexically_relative(".").string()] = TempGameDir::ReadFile(e.path());
  return files;
}

// Equal bytes, or where they first differ (a whole record file is too long
// to print).
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << at;
}
template <class Record>
::testing::AssertionResult SameRecord(const Record& actual, const Record& expected) {
  return SameBytes(Image(actual), Image(expected));
}

// ---- No lost update --------------------------------------------------------

// Another program (an import, the game) changes the start money while the
// sysop is in the main menu.  Q keeps it, with or without a change of the
// sysop's own to another field; with none it leaves GAME.DAT's bytes and
// time as they were.
TEST_F(WriteBackTest, QKeepsWhatAnotherProgramWroteToGameDat) {
  for (const bool sysopEdits : {false, true}) {
    SCOPED_TRACE(sysopEdits ? "sysop sets the bank limit" : "sysop changes nothing");
    GameSettings s;
    SetGameDefaults(s);
    TempGameDir::WriteFile("GAME.DAT", Image(s));
    GameSettings theirs = s;
    theirs.Set(game::StartMoney, 7777);
    fs::file_time_type written;
    AtRead(machine.reads + 1, [&] {
      WriteInPlace("GAME.DAT", 0, Image(theirs));
      fs::last_write_time("GAME.DAT", fs::last_write_time("GAME.DAT") - std::chrono::hours(1));
      written = fs::last_write_time("GAME.DAT");
    });
    App run(con, dir.Dir());
    machine.Type(sysopEdits ? "GL123\rQQ" : "Q");
    ASSERT_EQ(RunVoskset(run), 0);
    GameSettings expected = theirs;
    if (sysopEdits) expected.Set(game::MaxBankMoney, 123);
    EXPECT_TRUE(SameBytes(Bytes("GAME.DAT"), Image(expected)));
    if (!sysopEdits) {
      EXPECT_EQ(fs::last_write_time("GAME.DAT"), written);
    }
  }
}

// While player 1 is on screen the game gives them money, cargo and
// experience; the sysop sets the experience and steps on with ], then looks
// at player 2, which the game also changes, and leaves without an edit.  The
// game's changes stand wherever the sysop did not type; the sysop's value
// wins the field both changed.
TEST_F(WriteBackTest, APlayerWriteBackMergesTheSysopsFieldsIntoWhatTheGameWrote) {
  PlayerRecord game1 = TestPlayer(1), game2 = TestPlayer(2);
  game1.Set(player::SpaceBucks, 4242);
  game1.Set(player::Cargo, 5, int16_t{555});
  game1.Set(player::Experience, 1);
  game2.Set(player::HyperPower, 77);
  AtRead(2, [&] { WriteInPlace("TRADER.DAT", 0, Image(game1)); });
  AtRead(7, [&] { WriteInPlace("TRADER.DAT", PlayerRecord::kSize, Image(game2)); });
  // U, D 9 9 9 Enter, ] (read 7: player 2 on screen), Q, Q.
  ASSERT_EQ(Run("UD999\r]QQ"), 0);
  PlayerRecord expected1 = game1;
  expected1.Set(player::Experience, 999);
  EXPECT_TRUE(SameRecord(RecordInFile<PlayerRecord>("TRADER.DAT", 1), expected1));
  EXPECT_TRUE(SameRecord(RecordInFile<PlayerRecord>("TRADER.DAT", 2), game2));
}

// The NPC editor merges the same way; a respect entry (one byte of a list)
// that the game changed survives the sysop's edit of the experience.
TEST_F(WriteBackTest, AnNpcWriteBackKeepsTheGamesChangeOfARespectEntry) {
  NpcRecord game1 = TestNpc(1);
  game1.Set(npc::Respect, 3, int8_t{-9});
  AtRead(2, [&] { WriteInPlace("ENEMIES.DAT", 0, Image(game1)); });
  ASSERT_EQ(Run("ND5\rQQ"), 0);
  NpcRecord expected = game1;
  expected.Set(npc::Experience, 5);
  EXPECT_TRUE(SameRecord(RecordInFile<NpcRecord>("ENEMIES.DAT", 1), expected));
}

// The planet editor merges the same way: the game takes planet 1 over (its
// owner) while the sysop renames it.
TEST_F(WriteBackTest, APlanetWriteBackKeepsTheGamesNewOwner) {
  PlanetRecord game1 = TestPlanet(1);
  game1.Set(planet::Owner, int16_t{2});
  AtRead(2, [&] { WriteInPlace("PLANETS.DAT", 0, Image(game1)); });
  ASSERT_EQ(Run("PANew Eden\r]QQ"), 0);
  PlanetRecord expected = game1;
  expected.Set(planet::Name, "New Eden");
  EXPECT_TRUE(SameRecord(RecordInFile<PlanetRecord>("PLANETS.DAT", 1), expected));
  EXPECT_TRUE(SameRecord(RecordInFile<PlanetRecord>("PLANETS.DAT", 2), TestPlanet(2)));
}

// ---- Holds -------------------------------------------------------------------

// Every step of the ship editor, and the NPC and planet appends, waits out a
// game that holds the file for 3 seconds and then does what was asked.
TEST_F(WriteBackTest, EachOperationWaitsOutAThreeSecondHold) {
  struct Case {
    const char* what;
    const char* file;
    std::string keys;
    int holdAt;  // the key read at which the game takes the file
    std::function<void()> check;
  };
  const ShipRecord s1 = TestShip(1), s2 = TestShip(2);
  ShipRecord x1 = s1, x2 = s2;
  x1.Set(ship::Model, "X");
  x2.Set(ship::Model, "X");
  auto ships = [](std::initializer_list<ShipRecord> list) {
    std::string bytes;
    for (const auto& s : list) bytes += Image(s);
    return bytes;
  };
  const Case cases[] = {
      {"entering the ship editor", "SHIP.DAT", "CQQ", 1, [&] { EXPECT_TRUE(SameBytes(Bytes("SHIP.DAT"), ships({s1, s2, TestShip(3)}))); }},
      {"]", "SHIP.DAT", "C3X\r]QQ", 5, [&] { EXPECT_TRUE(SameBytes(Bytes("SHIP.DAT"), ships({x1, s2, TestShip(3)}))); }},
      {"[", "SHIP.DAT", "C]3X\r[QQ", 6, [&] { EXPECT_TRUE(SameBytes(Bytes("SHIP.DAT"), ships({s1, x2, TestShip(3)}))); }},
      {"Q", "SHIP.DAT", "C3X\rQQ", 5, [&] { EXPECT_TRUE(SameBytes(Bytes("SHIP.DAT"), ships({x1, s2, TestShip(3)}))); }},
      {"swap (I)", "SHIP.DAT", "CI2\rQQ", 2, [&] { EXPECT_TRUE(SameBytes(Bytes("SHIP.DAT"), ships({s2, s1, TestShip(3)}))); }},
      {"append (1)", "SHIP.DAT", "C1QQ", 2,
       [&] { EXPECT_TRUE(SameBytes(Bytes("SHIP.DAT"), ships({s1, s2, TestShip(3), s1}))); }},
      {"NPC append (M)", "ENEMIES.DAT", "NEMQQQ", 3,
       [&] { EXPECT_TRUE(SameBytes(Bytes("ENEMIES.DAT"), Image(TestNpc(1)) + Image(TestNpc(2)) + Image(TestNpc(1)))); }},
      {"planet append (A)", "PLANETS.DAT", "AA Q", 2,
       [&] { EXPECT_TRUE(SameRecord(RecordInFile<PlanetRecord>("PLANETS.DAT", 4), TestPlanet(1))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRecords("PLANETS.DAT", {TestPlanet(1), TestPlanet(2), TestPlanet(3)});
    WriteRecords("ENEMIES.DAT", {TestNpc(1), TestNpc(2)});
    WriteRecords("SHIP.DAT", {TestShip(1), TestShip(2), TestShip(3)});
    ConsoleWorld w;
    App run(w.con, dir.Dir());
    std::unique_ptr<Peer> game;
    int64_t heldFrom = 0;
    w.machine.onRead = [&] {
      if (w.machine.reads != c.holdAt) return;
      game = std::make_unique<Peer>((dir.Path() / c.file).string(), kDenyAll);
      heldFrom = w.machine.delays;
    };
    w.machine.onDelay = [&](int64_t waited) {
      if (game && waited - heldFrom >= 3'000) game.reset();
    };
    w.machine.Type(c.keys);
    EXPECT_EQ(RunVoskset(run), 0);
    EXPECT_EQ(w.machine.KeysLeft(), 0u);
    EXPECT_GE(w.machine.delays - heldFrom, 3'000) << "the hold was waited for";
    EXPECT_FALSE(game) << "the game let go";
    c.check();
  }
}

// A hold that outlasts the wait asks the sysop on the bottom row; R, after
// the game has let go, waits again and the change is made.
TEST_F(WriteBackTest, RWaitsAgainAfterALastingHold) {
  HoldAt(5, "SHIP.DAT");
  bool asked = false;
  AtRead(6, [&] {
    asked = true;
    EXPECT_EQ(Row(25), "SHIP.DAT is in use by another program.  R to wait again, any other key to stop.");
    holder.reset();
  });
  ASSERT_EQ(Run("C3X\r]RQQ"), 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(RecordInFile<ShipRecord>("SHIP.DAT", 1).Get(ship::Model), "X");
}

// Any other key stops: the program ends as run-time error 5 -- never 103
// "File not open" -- with nothing more written, whichever editor met the
// hold.  An edit written before the hold stays written.
TEST_F(WriteBackTest, StoppingTheWaitEndsWithFiveAndNothingWritten) {
  struct Case {
    const char* what;
    const char* file;
    std::string keys;  // the last one answers the prompt
    int holdAt;
    uint8_t mode = kDenyAll;
  };
  const Case cases[] = {
      {"ship editor ]", "SHIP.DAT", "C3X\r]x", 5},
      {"entering the ship editor", "SHIP.DAT", "Cx", 1},
      {"player editor", "TRADER.DAT", "Ux", 1},
      // The editor reads player 2 while the game takes the file, so the game
      // reads too (and denies writing).
      {"player editor ] after a written edit", "TRADER.DAT", "UD999\r]D5\r]x", 11, 0x20},
      {"NPC editor", "ENEMIES.DAT", "Nx", 1},
      {"planet editor", "PLANETS.DAT", "Px", 1},
      {"IGM planet table", "PLANETS.DAT", "Ix", 1},
      {"planet append", "PLANETS.DAT", "Ax", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWorld w;
    App run(w.con, dir.Dir());
    std::unique_ptr<Peer> game;
    const auto before = AllFiles();
    int asked = 0;
    const auto prompt = std::string(c.file) + " is in use by another program.";
    w.machine.onRead = [&] {
      if (w.machine.reads == c.holdAt) game = std::make_unique<Peer>((dir.Path() / c.file).string(), c.mode);
      // A name longer than SHIP.DAT puts the prompt's first sentence on row 24.
      const std::string bottom = w.screen.RowTrimmed(24) + " " + w.screen.RowTrimmed(25);
      if (w.machine.reads > c.holdAt && bottom.find(prompt) != std::string::npos) ++asked;
    };
    w.machine.Type(c.keys);
    EXPECT_EQ(RunVoskset(run), 5);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Wrote(w, "ERROR : 5 File access denied"));
    EXPECT_FALSE(Wrote(w, "103"));
    game.reset();
    auto after = AllFiles();
    if (c.holdAt == 11) {
      EXPECT_EQ(RecordInFile<PlayerRecord>("TRADER.DAT", 1).Get(player::Experience), 999);
      EXPECT_TRUE(SameRecord(RecordInFile<PlayerRecord>("TRADER.DAT", 2), TestPlayer(2)));
      WriteRecords("TRADER.DAT", {TestPlayer(1), TestPlayer(2)});
      after["TRADER.DAT"] = before.at("TRADER.DAT");
    }
    EXPECT_TRUE(after == before) << "every file as it was, and no file more or less";
  }
}

// ---- IGM copy and move -------------------------------------------------------

// The target's list is held past the wait (and the sysop stops waiting), or
// cannot be written at all: nothing is appended, the source keeps the IGM,
// and a box names the target file and why.  The IGM control goes on.
TEST_F(WriteBackTest, AnIgmThatCannotReachItsTargetStaysWhereItWas) {
  const std::string igm1 = Bytes("MAIL/IGM1.DAT"), igm2 = Bytes("MAIL/IGM2.DAT");
  for (const bool held : {true, false}) {
    for (const char* action : {"C", "M"}) {
      SCOPED_TRACE(std::string(action) + (held ? " to a held target" : " to an unwritable target"));
      ConsoleWorld w;
      App run(w.con, dir.Dir());
      std::unique_ptr<Peer> game;
      std::unique_ptr<Unwritable> locked;
      if (!held) {
        locked = std::make_unique<Unwritable>(dir.Path() / "MAIL" / "IGM2.DAT");
        if (!locked->ok()) GTEST_SKIP() << "no immutable files here";
      }
      // I, the action, 2, Enter, [the prompt's answer], the box's key, Q, Q.
      const int boxRead = held ? 6 : 5;
      bool boxed = false;
      w.machine.onRead = [&] {
        if (held && w.machine.reads == 2) game = std::make_unique<Peer>((dir.Path() / "MAIL/IGM2.DAT").string(), kDenyAll);
        if (w.machine.reads != boxRead) return;
        boxed = true;
        const std::string screen = w.screen.RowText(10) + w.screen.RowText(11) + w.screen.RowText(12);
        EXPECT_NE(screen.find("MAIL\\IGM2.DAT could not be written:"), std::string::npos) << screen;
        EXPECT_NE(screen.find(held ? "in use" : "ermission"), std::string::npos) << screen;
        EXPECT_NE(screen.find(action[0] == 'M' ? "Nothing was moved." : "Nothing was copied."), std::string::npos);
      };
      w.machine.Type(std::string("I") + action + "2\r" + (held ? "x" : "") + " QQ");
      EXPECT_EQ(RunVoskset(run), 0);
      EXPECT_EQ(w.machine.KeysLeft(), 0u);
      EXPECT_TRUE(boxed);
      game.reset();
      locked.reset();
      EXPECT_EQ(Bytes("MAIL/IGM1.DAT"), igm1);
      EXPECT_EQ(Bytes("MAIL/IGM2.DAT"), igm2);
    }
  }
}

// ---- A game directory that cannot be written ------------------------------

// The game's files may be written but their directories may not (a game
// shared between the BBS's user and the sysop): the journal goes to the
// sysop's state directory, and a player edit, the options saved on Q and an
// IGM moved to another planet all land, with no journal left anywhere.
TEST_F(WriteBackTest, AnUnwritableGameDirectoryTakesEveryChange) {
  char stateTemplate[] = "/tmp/vosk-state-XXXXXX";
  ASSERT_NE(mkdtemp(stateTemplate), nullptr);
  const fs::path state = stateTemplate;
  {
    Unwritable lockedDir(dir.Path()), lockedMail(dir.Path() / "MAIL");
    if (!lockedDir.ok() || !lockedMail.ok()) {
      fs::remove_all(state);
      GTEST_SKIP() << "no immutable directories here";
    }
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    // U, D 999 Enter, ] and Q; G, L 123 Enter and Q; I, M 2 Enter and Q; Q.
    EXPECT_EQ(Run("UD999\r]QGL123\rQIM2\rQQ"), 0);
    unsetenv("XDG_STATE_HOME");
  }
  PlayerRecord expected = TestPlayer(1);
  expected.Set(player::Experience, 999);
  EXPECT_TRUE(SameRecord(RecordInFile<PlayerRecord>("TRADER.DAT", 1), expected));
  EXPECT_EQ(RecordInFile<GameSettings>("GAME.DAT", 1).Get(game::MaxBankMoney), 123);
  EXPECT_EQ(Bytes("MAIL/IGM2.DAT"), "Arena|C:\\ARENA|\r\nTavern|C:\\TAV|\r\n");
  EXPECT_EQ(Bytes("MAIL/IGM1.DAT").find("Tavern"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(state / "vosk")) << "a journal was left in the state directory";
  for (const auto& [name, bytes] : AllFiles()) EXPECT_EQ(name.find("VOSKJRNL"), std::string::npos) << name;
  fs::remove_all(state);
}

}  // namespace
}  // namespace vosk
