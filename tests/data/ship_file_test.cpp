#include "data/ship_file.hpp"

#include <gtest/gtest.h>

#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class ShipFileTest : public ConsoleTest {
 protected:
  TempGameDir dir;
  Game game{machine, dir.Dir()};

  static std::string Model(const char* name) {
    ShipRecord s;
    SetDefaultShipModel(s);
    s.Set(ship::Model, name);
    return std::string(s.Bytes().begin(), s.Bytes().end());
  }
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

TEST_F(ShipFileTest, ALockHeldByTheGameIsWaitedFor) {
  TempGameDir::WriteFile(dir.Path() / "SHIP.DAT", Model("One"));
  dos::File held;  // the game writing with a deny-all open
  ASSERT_EQ(dos::OpenExisting("SHIP.DAT", 0x12, held), 0);
  EXPECT_THROW(ReadShipRecord(con, game, 1), ProgramStop);  // held past 3 seconds
  EXPECT_NE(transcript.find("ERROR 5 with file SHIP.DAT File access denied"), std::string::npos);
  dos::Close(held);
  transcript.clear();
  ReadShipRecord(con, game, 1);
  EXPECT_EQ(game.currentShip.Get(ship::Model), "One");
  EXPECT_EQ(transcript, "");
}

TEST_F(ShipFileTest, WriteAndCountFailuresAreRunTimeErrors) {
  try {
    CountShipRecords(game);
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 2);
  }
  EXPECT_THROW(WriteShipRecord(game, 1), RunError);
}

}  // namespace
}  // namespace vosk
