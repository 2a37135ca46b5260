// PLANETS.DAT on disk: counts, reads, write-back, appends, the retry while a
// game holds the file, and the messages of every failure.
#include "data/planet_file.hpp"

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/program_end.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

constexpr size_t kSize = PlanetRecord::kSize;

// A planet whose every byte, reserved stretches included, is noise, so any
// byte the code drops or moves shows.
PlanetRecord NoisyPlanet(uint32_t seed, const std::string& name) {
  std::mt19937 rng(seed);
  PlanetRecord p;
  for (uint8_t& b : p.Bytes()) b = static_cast<uint8_t>(rng());
  p.Set(planet::Name, name);
  return p;
}

std::string BytesOf(const PlanetRecord& p) { return std::string(p.Bytes().begin(), p.Bytes().end()); }

// Counts the retry's waits; can end a peer's hold after a number of them.
class ClockMachine : public FakeMachine {
 public:
  void Delay(int ms) override {
    FakeMachine::Delay(ms);
    if (++waits == releaseAfter && held) dos::Close(*held);
  }
  int waits = 0;
  int releaseAfter = -1;
  dos::File* held = nullptr;
};

class PlanetFileTest : public ::testing::Test {
 protected:
  TempGameDir dir;
  TextScreen screen;
  ClockMachine machine;
  Console con{screen, machine};
  Game game{machine, dir.Dir()};

  void WritePlanets(std::initializer_list<PlanetRecord> planets, const std::string& tail = "") {
    std::string bytes;
    for (const auto& p : planets) bytes += BytesOf(p);
    TempGameDir::WriteFile("PLANETS.DAT", bytes + tail);
  }
  std::string FileBytes() const { return TempGameDir::ReadFile("PLANETS.DAT"); }

  // Runs f, expecting an orderly stop with code 0; returns rows 1 and 2.
  template <class F>
  std::pair<std::string, std::string> Stops(F f) {
    try {
      f();
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& s) {
      EXPECT_EQ(s.code, 0);
    }
    return {screen.RowTrimmed(1), screen.RowTrimmed(2)};
  }
};

TEST_F(PlanetFileTest, ReadsAPlanetAndCountsWholeRecordsOnly) {
  const PlanetRecord a = NoisyPlanet(1, "Alpha"), b = NoisyPlanet(2, "Beta"), c = NoisyPlanet(3, "Gamma");
  WritePlanets({a, b, c}, std::string(100, 'z'));  // a partial fourth record
  ReadPlanetRecord(con, game, 2);
  EXPECT_EQ(game.currentPlanet, b);
  EXPECT_EQ(game.planetCount, 3);
  ReadPlanetRecord(con, game, 3);
  EXPECT_EQ(game.currentPlanet, c);
}

TEST_F(PlanetFileTest, WriteBackOfAnUnchangedRecordIsByteIdentical) {
  WritePlanets({NoisyPlanet(1, "Alpha"), NoisyPlanet(2, "Beta")}, "tail");
  const std::string before = FileBytes();
  dos::File f;
  ASSERT_EQ(OpenPlanetFile(con, game, "PLANETS.DAT", ShareMode::ReadDenyNone, f, PlanetFailure::Open), 0);
  ReadPlanetAt(con, game, f, 2, PlanetFailure::Read);
  dos::Close(f);
  ASSERT_EQ(OpenPlanetFile(con, game, "PLANETS.DAT", ShareMode::WriteExclusive, f, PlanetFailure::Open), 0);
  WritePlanetAt(con, game, f, 2, PlanetFailure::WriteForward);
  dos::Close(f);
  EXPECT_EQ(FileBytes(), before);

  // A changed field changes its own bytes and nothing else.
  game.currentPlanet.Set(planet::Owner, int16_t{-1});
  ASSERT_EQ(OpenPlanetFile(con, game, "planets.dat", ShareMode::WriteExclusive, f, PlanetFailure::Open), 0);
  WritePlanetAt(con, game, f, 2, PlanetFailure::WriteForward);
  dos::Close(f);
  std::string expected = before;
  expected[kSize + 1911] = '\xFF';
  expected[kSize + 1912] = '\xFF';
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(PlanetFileTest, FailuresReportTheirOwnWordsAndStop) {
  // Missing file.
  EXPECT_EQ(Stops([&] { ReadPlanetRecord(con, game, 1); }),
            (std::pair<std::string, std::string>{
                "Planets.dat not found!  Re unzip VOSK200.ZIP!  This file is in it.", "Halting!"}));
  // A file of 0 bytes has no planet 1.
  screen = TextScreen();
  TempGameDir::WriteFile("PLANETS.DAT", "");
  EXPECT_EQ(Stops([&] { ReadPlanetRecord(con, game, 1); }),
            (std::pair<std::string, std::string>{"An error occurred reading Planet.dat!", "Halting!!!"}));
  EXPECT_EQ(game.planetCount, 0);
  // A planet past the last whole record, with trailing bytes present.
  screen = TextScreen();
  WritePlanets({NoisyPlanet(1, "A")}, std::string(kSize - 1, 'p'));
  EXPECT_EQ(Stops([&] { ReadPlanetRecord(con, game, 2); }).first, "An error occurred reading Planet.dat!");

  const std::pair<PlanetFailure, std::pair<std::string, std::string>> table[] = {
      {PlanetFailure::Open, {"Planets.dat not found!  Re unzip VOSK200.ZIP!  This file is in it.", "Halting!"}},
      {PlanetFailure::Read, {"An error occurred reading Planet.dat!", "Halting!!!"}},
      {PlanetFailure::WriteForward, {"An error occurred reading Planets.dat!", "Halting!!!"}},
      {PlanetFailure::TableOpen, {"PLANETS.DAT not found!", "Halting!"}},
      {PlanetFailure::TableRead, {"An error occurred reading PLANETS.DAT!", "Halting!!!"}},
  };
  for (const auto& row : table) {  // a lambda cannot capture a structured binding before clang 16
    screen = TextScreen();
    EXPECT_EQ(Stops([&] { StopOnPlanetFailure(con, row.first); }), row.second);
  }
}

TEST_F(PlanetFileTest, AppendCreatesAMissingFileAndWritesOverATrailingPartialRecord) {
  game.currentPlanet = NoisyPlanet(7, "First");
  AppendPlanetRecord(game);
  EXPECT_EQ(game.planetCount, 1);
  EXPECT_EQ(FileBytes(), BytesOf(game.currentPlanet));

  const PlanetRecord a = NoisyPlanet(1, "A"), b = NoisyPlanet(2, "B");
  WritePlanets({a, b}, std::string(500, 'q'));
  game.currentPlanet = a;
  game.planetCount = 99;  // whatever was last seen: the file decides
  AppendPlanetRecord(game);
  EXPECT_EQ(game.planetCount, 3);
  EXPECT_EQ(FileBytes(), BytesOf(a) + BytesOf(b) + BytesOf(a));
}

TEST_F(PlanetFileTest, ASharingConflictIsWaitedOut) {
  const PlanetRecord a = NoisyPlanet(1, "A");
  WritePlanets({a});
  dos::File game1;  // a game node holding the file exclusively
  ASSERT_EQ(dos::OpenExisting("PLANETS.DAT", 0x12, game1), 0);
  machine.held = &game1;
  machine.releaseAfter = 3;
  ReadPlanetRecord(con, game, 1);
  EXPECT_EQ(game.currentPlanet, a);
  EXPECT_EQ(machine.waits, 3);
  EXPECT_EQ(machine.delays, 1500);
}

// Never 103 "File not open": the program ends before anything is done with
// the file it could not open.
TEST_F(PlanetFileTest, AConflictThatOutlastsTheWaitEndsAsAccessDenied) {
  WritePlanets({NoisyPlanet(1, "A")});
  dos::File game1;
  ASSERT_EQ(dos::OpenExisting("PLANETS.DAT", 0x12, game1), 0);
  try {
    ReadPlanetRecord(con, game, 1);
    ADD_FAILURE() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 5);
  }
  EXPECT_EQ(machine.waits, 20);  // every 500 ms for 10 seconds
  EXPECT_EQ(screen.RowTrimmed(1), "");
}

TEST_F(PlanetFileTest, AFailedWriteBackClosesAndStops) {
  WritePlanets({NoisyPlanet(1, "A")});
  const std::string before = FileBytes();
  dos::File f;
  ASSERT_EQ(OpenPlanetFile(con, game, "PLANETS.DAT", ShareMode::ReadDenyNone, f, PlanetFailure::Open), 0);
  game.currentPlanet = NoisyPlanet(9, "Other");
  {
    // No room for the write's journal: nothing is written.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    auto stop = Stops([&] { WritePlanetAt(con, game, f, 1, PlanetFailure::WriteForward); });
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(stop.first, "An error occurred reading Planets.dat!");
  }
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(FileBytes(), before);
}

}  // namespace
}  // namespace vosk
