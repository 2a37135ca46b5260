// The trader file operations over small TRADER.DAT and ENEMIES.DAT files:
// whole records, partial tails, missing and empty files, a peer's lock.
#include "data/trader_files.hpp"

#include <gtest/gtest.h>

#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// A record-sized string whose byte i is seed + 7i wrapped to a char, so seed 1 gives 1, 8, 15, and
// so on; each seed makes a different record, which lets a test tell which record was read.
template <class Record>
std::string Noise(uint8_t seed) {
  std::string bytes(Record::kSize, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

class TraderFilesTest : public ConsoleTest {
 protected:
  TempGameDir dir;
  // Declared after dir, since members are built in declaration order and the game is handed dir's
  // directory.
  Game game{machine, dir.Dir()};

  // Runs f and returns the code of the ProgramStop it throws; if f returns normally, it records a
  // failure and returns -1, which no test expects.
  template <class F>
  int StopCode(F f) {
    try {
      f();
    } catch (const ProgramStop& s) {
      return s.code;
    }
    ADD_FAILURE() << "the program did not stop";
    return -1;
  }
};

TEST_F(TraderFilesTest, ReadsAndCountsWholePlayerRecords) {
  // Two whole records and a four-byte tail: the tail is not counted, and record 2 is the one made
  // with seed 2.
  TempGameDir::WriteFile("trader.dat", Noise<PlayerRecord>(1) + Noise<PlayerRecord>(2) + "tail");
  CountPlayerRecords(con, game);
  EXPECT_EQ(game.playerCount, 2);
  ReadPlayerRecord(con, game, 2);
  const auto& bytes = game.currentPlayer.Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Noise<PlayerRecord>(2));
  EXPECT_EQ(transcript, "");
}

TEST_F(TraderFilesTest, ReadFailuresStopWithTheirMessagesAndCodes) {
  // Missing file: code 1, so the abnormal-exit report follows.
  EXPECT_EQ(StopCode([&] { ReadPlayerRecord(con, game, 1); }), 1);
  EXPECT_EQ(transcript, "TRADER.DAT not found!\nHalting!\n");

  TempGameDir::WriteFile("TRADER.DAT", "");
  CountPlayerRecords(con, game);
  EXPECT_EQ(game.playerCount, 0);
  TempGameDir::WriteFile("TRADER.DAT", Noise<PlayerRecord>(1));
  // With one record in the file, both 0 and 2 are out of range, and each stops with code 0.
  for (int n : {0, 2}) {
    transcript.clear();
    EXPECT_EQ(StopCode([&] { ReadPlayerRecord(con, game, n); }), 0) << n;
    EXPECT_EQ(transcript, "An error occurred reading TRADER.DAT!\nHalting!!!\n") << n;
  }
}

TEST_F(TraderFilesTest, CountingAHeldOrMissingFileRetriesThenLogsAndStops) {
  EXPECT_EQ(StopCode([&] { CountPlayerRecords(con, game); }), 0);
  EXPECT_NE(transcript.find("ERROR 2 with file TRADER.DAT"), std::string::npos) << transcript;

  TempGameDir::WriteFile("TRADER.DAT", Noise<PlayerRecord>(1));
  dos::File held;  // the game, writing with a deny-all open
  // 0x12 asks for read/write access with deny-all sharing, so the count's own open gets DOS error
  // 5 while this handle stays open.
  ASSERT_EQ(dos::OpenExisting("TRADER.DAT", 0x12, held), 0);
  transcript.clear();
  EXPECT_EQ(StopCode([&] { CountPlayerRecords(con, game); }), 0);
  EXPECT_NE(transcript.find("ERROR 5 with file TRADER.DAT"), std::string::npos) << transcript;
  EXPECT_NE(TempGameDir::ReadFile("ERROR.LOG").find("TRADER.DAT"), std::string::npos);
  dos::Close(held);
}

TEST_F(TraderFilesTest, AppendNpcCreatesTheFileOrWritesOverAPartialTail) {
  game.currentNpc.Bytes() = {};
  std::copy_n(Noise<NpcRecord>(5).begin(), NpcRecord::kSize, game.currentNpc.Bytes().begin());
  AppendNpcRecord(game);
  EXPECT_EQ(TempGameDir::ReadFile("ENEMIES.DAT"), Noise<NpcRecord>(5));

  // Seven stray bytes follow one record: the append lands at the record boundary, overwriting
  // them, so the file ends up exactly two records long.
  TempGameDir::WriteFile("ENEMIES.DAT", Noise<NpcRecord>(1) + "partial");
  AppendNpcRecord(game);
  EXPECT_EQ(TempGameDir::ReadFile("ENEMIES.DAT"), Noise<NpcRecord>(1) + Noise<NpcRecord>(5));
}

}  // namespace
}  // namespace vosk
