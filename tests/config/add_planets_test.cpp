/*
 * Drives AddOrResetPlanets over a PLANETS.DAT written through the PlanetWorld fixture, queuing the
 * keys before each run and then checking screen rows, file bytes and app.game.planetCount. Append
 * adds a copy of planet 1 at the end, reset cuts the file down to planet 1, and Enter, Q or a No
 * answer leaves the file unchanged. A missing or empty file stops the program before the menu. A
 * file the reset cannot delete ends the run as run-time error 5.
 */
#include <gtest/gtest.h>

#include "config/editors.hpp"
#include "planet_fixture.hpp"
#include "platform/dos_file.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class AddPlanetsTest : public PlanetWorld {
 protected:
  const PlanetRecord p1 = TestPlanet(1), p2 = TestPlanet(2), p3 = TestPlanet(3);
  void Run(const std::string& keys) {
    machine.Type(keys);
    AddOrResetPlanets(app);
    // Every queued key must have been read, so a run that returns earlier than the keys expect
    // fails here.
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
};

TEST_F(AddPlanetsTest, AppendsACopyOfPlanetOne) {
  PlanetRecord first = p1;
  first.Set(planet::Deleted, true);  // copied too, like every other byte
  WritePlanets({first, p2, p3});
  machine.onRead = [&] {
    // Checks only at the first key read, while the menu waits for its answer.
    if (machine.reads != 1) return;
    EXPECT_EQ(Row(3), "  (A)ppend to end of PLANETS.DAT file");
    EXPECT_EQ(Row(4), "  (R)eset PLANETS.DAT file and make this planet the first one");
    EXPECT_EQ(Row(5), "  (Q)uit");
    EXPECT_EQ(Row(7), "  Which one? [Q] :");
    EXPECT_EQ(Cursor(), (std::pair{20, 7}));
    EXPECT_EQ(screen.Shape(), CursorShape::Underline);
  };
  Run("a ");  // the second key answers the MORE pause
  EXPECT_EQ(Row(9), "  ** PLANET ADDED - USING PLANET 1 AS TEMPLATE **");
  // The appended copy carries the Deleted flag set above, so the file is the three records as
  // written plus that flagged record.
  EXPECT_EQ(FileBytes(), BytesOf(first) + BytesOf(p2) + BytesOf(p3) + BytesOf(first));
  EXPECT_EQ(app.game.planetCount, 4);
}

TEST_F(AddPlanetsTest, ResetKeepsPlanetOneAlone) {
  // The trailing partial record goes too: afterwards the file holds exactly planet 1's bytes.
  WritePlanets({p1, p2, p3}, "partial");
  Run("ry ");
  EXPECT_EQ(Row(9), "  Are you SURE you want to reset the PLANETS.DAT file? [N] :");
  EXPECT_EQ(Row(11), "  ** PLANET.DAT FILE IS NOW RESET WITH ONLY 1 PLANET **");
  EXPECT_EQ(FileBytes(), BytesOf(p1));
  EXPECT_EQ(app.game.planetCount, 1);
}

TEST_F(AddPlanetsTest, EnterOrQOrNoLeavesTheFileAlone) {
  WritePlanets({p1, p2});
  const std::string before = FileBytes();
  // An unknown key such as x is passed over until a real answer comes, and Enter or n at the reset
  // question means No.
  for (const std::string keys : {"\r", "q", "xQ", "R\r", "rn", "RxN"}) {
    Run(keys);
    EXPECT_EQ(FileBytes(), before) << keys;
  }
}

TEST_F(AddPlanetsTest, MissingOrEmptyFileStopsBeforeTheMenu) {
  ExpectStop([&] { Run(""); });
  EXPECT_TRUE(Wrote(*this, "Planets.dat not found!  Re unzip VOSK200.ZIP!  This file is in it.\nHalting!\n"));
  EXPECT_FALSE(Wrote(*this, "Which one?"));
  TempGameDir::WriteFile("PLANETS.DAT", "");
  ExpectStop([&] { Run(""); });
  EXPECT_TRUE(Wrote(*this, "An error occurred reading Planet.dat!\nHalting!!!\n"));
  EXPECT_EQ(FileBytes(), "");
}

TEST_F(AddPlanetsTest, AResetThatCannotDeleteTheFileChangesNothing) {
  WritePlanets({p1, p2});
  const std::string before = FileBytes();
  dos::File node;  // a game node reading the file: it cannot be deleted
  // Sharing mode 0x40 is a DOS read-only open that denies nobody; while it is held, the file
  // cannot be deleted.
  ASSERT_EQ(dos::OpenExisting("PLANETS.DAT", 0x40, node), 0);
  try {
    Run("RYx");  // x: no more waiting for the game node
    ADD_FAILURE() << "no run-time error";
  } catch (const RunError& e) {
    // Error 5 is DOS file access denied.
    EXPECT_EQ(e.number, 5);
  }
  EXPECT_FALSE(Wrote(*this, "RESET WITH ONLY 1 PLANET"));
  EXPECT_EQ(FileBytes(), before);
}

}  // namespace
}  // namespace vosk
