// The ship file operations over small SHIP.DAT files: whole records, a
// partial tail, missing files, reads past the end and another process
// holding the file.
#include "data/ship_file.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/dos_file.hpp"
#include "platform/dos_peer.hpp"
#include "platform/program_end.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// The default model's bytes under another name.
std::string Model(const char* name) {
  ShipRecord s;
  SetDefaultShipModel(s);
  s.Set(ship::Model, name);
  return std::string(s.Bytes().begin(), s.Bytes().end());
}

class ShipFileTest : public ConsoleTest {
 protected:
  TempGameDir dir;
  Game game{machine, dir.Dir()};

  std::string ShipDat() const { return TempGameDir::ReadFile(dir.Path() / "SHIP.DAT"); }
};

TEST_F(ShipFileTest, DefaultModelOnlyWhenMissing) {
  MakeDefaultShipDatabase(con, game);
  EXPECT_EQ(transcript, "ship dat does not exist!\n");
  EXPECT_EQ(ShipDat(), Model("Garbage Scow"));
  EXPECT_EQ(game.shipCount, 1);
  transcript.clear();
  MakeDefaultShipDatabase(con, game);
  EXPECT_EQ(transcript, "");
  EXPECT_EQ(ShipDat().size(), 146u);
}

TEST_F(ShipFileTest, CountReadWriteAppendOverAPartialRecord) {
  const std::string file = Model("One") + Model("Two") + "partial";
  TempGameDir::WriteFile(dir.Path() / "ship.dat", file);  // found whatever its case
  CountShipRecords(game);
  EXPECT_EQ(game.shipCount, 2);
  ReadShipRecord(con, game, 2);
  EXPECT_EQ(game.currentShip.Get(ship::Model), "Two");
  game.currentShip.Set(ship::Model, "Three");
  AppendShipRecord(game);
  EXPECT_EQ(game.shipCount, 3);
  const auto onDisk = [&] { return TempGameDir::ReadFile(dir.Path() / "ship.dat"); };
  EXPECT_EQ(onDisk(), Model("One") + Model("Two") + Model("Three"));
  game.currentShip.Set(ship::Model, "First");
  WriteShipRecord(game, 1);
  EXPECT_EQ(onDisk(), Model("First") + Model("Two") + Model("Three"));
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "SHIP.DAT"));
}

TEST_F(ShipFileTest, ReadingPastTheEndRetriesThenLogsAndStops) {
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", Model("One"));
  for (int n : {0, 2}) {
    transcript.clear();
    EXPECT_THROW(ReadShipRecord(con, game, n), ProgramStop) << n;
    EXPECT_NE(transcript.find("  ERROR 100 with file SHIP.DAT Disk read error"), std::string::npos) << transcript;
  }
  EXPECT_NE(TempGameDir::ReadFile(dir.Path() / "ERROR.LOG").find("SHIP.DAT"), std::string::npos);
  EXPECT_EQ(ShipDat(), Model("One"));
}

// The game on another node holds SHIP.DAT with a deny-all open (a second
// process, as the game is).  The read retries on the replaceable clock for 3
// seconds, then shows the ERROR line, logs it with the time stamp and stops
// with code 0, leaving CurrentShip as it was.
TEST_F(ShipFileTest, AGameHoldingTheFilePastTheTimeoutIsLoggedAndStops) {
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", Model("One"));
  Peer game1("SHIP.DAT", 0x12);
  ASSERT_EQ(game1.Result(), 0);
  SetDefaultShipModel(game.currentShip);
  const int64_t start = machine.MonotonicMs();
  try {
    ReadShipRecord(con, game, 1);
    ADD_FAILURE() << "the program did not stop";
  } catch (const ProgramStop& s) {
    EXPECT_EQ(s.code, 0);
  }
  const int64_t waited = machine.MonotonicMs() - start;
  EXPECT_GT(waited, 3000);
  EXPECT_LT(waited, 3100);
  EXPECT_EQ(transcript, "\n  ERROR 5 with file SHIP.DAT File access denied\n");
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "ERROR.LOG"),
            "3:07 PM ON 06-21    ERROR 5 with file SHIP.DAT File access denied\r\n");
  EXPECT_EQ(game.currentShip.Get(ship::Model), "Garbage Scow");
}

// A clock whose waits can let the other process go.
struct HookedMachine : FakeMachine {
  std::function<void()> onDelay;
  void Delay(int ms) override {
    FakeMachine::Delay(ms);
    if (onDelay) onDelay();
  }
};

TEST(ShipFileRetry, AConflictThatClearsWithinTheTimeoutLeavesNoTrace) {
  TempGameDir dir;
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", Model("One") + Model("Two"));
  TextScreen screen;
  HookedMachine machine;
  Console con{screen, machine};
  Game game{machine, dir.Dir()};
  std::string shown;
  screen.echo = [&](uint8_t ch, uint8_t) { shown.push_back(static_cast<char>(ch)); };

  Peer game1("SHIP.DAT", 0x12);
  ASSERT_EQ(game1.Result(), 0);
  const int64_t start = machine.MonotonicMs();
  machine.onDelay = [&] {
    if (machine.MonotonicMs() - start >= 2900) game1.Stop();
  };
  ReadShipRecord(con, game, 2);
  EXPECT_EQ(game.currentShip.Get(ship::Model), "Two");
  EXPECT_GE(machine.MonotonicMs() - start, 2900);
  EXPECT_EQ(shown, "");
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "ERROR.LOG"));
}

template <class F>
int RunErrorOf(F f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.number;
  }
  ADD_FAILURE() << "no run-time error";
  return 0;
}

TEST_F(ShipFileTest, WriteAndCountFailuresAreRunTimeErrors) {
  EXPECT_EQ(RunErrorOf([&] { CountShipRecords(game); }), 2);
  EXPECT_EQ(RunErrorOf([&] { WriteShipRecord(game, 1); }), 2);
}

// Writes and appends wait for a game that holds the file as every open does;
// without a screen to ask on, a hold that outlasts the wait ends them with
// run-time error 5, and the file keeps its bytes.
TEST_F(ShipFileTest, WritesAndAppendsWaitForAHolder) {
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", Model("One"));
  CountShipRecords(game);
  Peer reader("SHIP.DAT", 0x20);
  ASSERT_EQ(reader.Result(), 0);
  SetDefaultShipModel(game.currentShip);
  EXPECT_EQ(RunErrorOf([&] { WriteShipRecord(game, 1); }), 5);
  EXPECT_EQ(RunErrorOf([&] { AppendShipRecord(game); }), 5);
  EXPECT_EQ(machine.delays, 2 * 10'000);
  EXPECT_EQ(game.shipCount, 1);
  EXPECT_EQ(ShipDat(), Model("One"));
}

// A brief hold (a game reading the file for 2 seconds) is waited out by
// every step of the editor, the count included; so are the writes.
TEST_F(ShipFileTest, ABriefHoldIsWaitedOut) {
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", Model("One") + Model("Two"));
  auto reader = std::make_unique<Peer>("SHIP.DAT", 0x10);  // read, deny all
  ASSERT_EQ(reader->Result(), 0);
  machine.onDelay = [&](int64_t waited) {
    if (waited >= 2'000) reader.reset();
  };
  SetShareMode(game.files, ShareMode::WriteExclusive);
  CountShipRecords(game);
  EXPECT_EQ(game.shipCount, 2);
  EXPECT_GE(machine.delays, 2'000);
  reader = std::make_unique<Peer>("SHIP.DAT", 0x10);
  machine.delays = 0;
  SetDefaultShipModel(game.currentShip);
  WriteShipRecord(game, 2);
  EXPECT_EQ(ShipDat(), Model("One") + Model("Garbage Scow"));
}

}  // namespace
}  // namespace vosk
