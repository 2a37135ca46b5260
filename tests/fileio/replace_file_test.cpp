// Whole-file replacement: all or nothing, and polite to other opens.
#include "fileio/replace_file.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/dos_path.hpp"
#include "platform/dos_peer.hpp"

namespace vosk {
namespace {

using testing::Peer;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::vector<std::string> Files(const TempDir& dir) { return ListDosFiles(dir.Path(), "*.*"); }

TEST(ReplaceFile, CreatesOrReplacesTheWholeFile) {
  TempDir dir;
  EXPECT_EQ(ReplaceFile(dir / "GAME.DAT", "first"), 0);
  EXPECT_EQ(ReadBytes(dir / "GAME.DAT"), "first");
  WriteBytes(dir / "node1.dat", "a much longer old content");
  EXPECT_EQ(ReplaceFile(dir / "NODE1.DAT", "new"), 0);  // found case-insensitively
  EXPECT_EQ(ReadBytes(dir / "node1.dat"), "new");
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"GAME.DAT", "node1.dat"}));
}

TEST(ReplaceFile, AFailedWriterLeavesTheOldFile) {
  TempDir dir;
  WriteBytes(dir / "GAME.DAT", "old");
  int rc = ReplaceFileWith(dir / "GAME.DAT", [](dos::File& f) {
    dos::Write(f, "half", 4);
    return 101;
  });
  EXPECT_EQ(rc, 101);
  EXPECT_THROW(ReplaceFileWith(dir / "GAME.DAT",
                               [](dos::File& f) -> int {
                                 dos::Write(f, "half", 4);
                                 throw std::runtime_error("stopped");
                               }),
               std::runtime_error);
  EXPECT_EQ(ReadBytes(dir / "GAME.DAT"), "old");
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"GAME.DAT"}));
}

TEST(ReplaceFile, RespectsAGameHoldingTheFile) {
  TempDir dir;
  WriteBytes(dir / "GAME.DAT", "old");
  {
    Peer game(dir / "GAME.DAT", 0x20);  // reading, denying writes
    ASSERT_EQ(game.Result(), 0);
    EXPECT_EQ(ReplaceFile(dir / "GAME.DAT", "new"), 5);
    EXPECT_EQ(ReadBytes(dir / "GAME.DAT"), "old");
  }
  {
    Peer game(dir / "GAME.DAT", 0x00);  // compatibility reader: allowed, as for DOS create
    ASSERT_EQ(game.Result(), 0);
    EXPECT_EQ(ReplaceFile(dir / "GAME.DAT", "new"), 0);
  }
  EXPECT_EQ(ReadBytes(dir / "GAME.DAT"), "new");
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"GAME.DAT"}));
}

TEST(ReplaceFile, KeepsThePermissionsAndReportsAMissingDirectory) {
  TempDir dir;
  WriteBytes(dir / "SHIP.DAT", "old");
  chmod((dir / "SHIP.DAT").c_str(), 0640);
  EXPECT_EQ(ReplaceFile(dir / "SHIP.DAT", "new"), 0);
  struct stat st;
  ASSERT_EQ(stat((dir / "SHIP.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReplaceFile(dir / "NODIR/SHIP.DAT", "new"), 3);
}

}  // namespace
}  // namespace vosk
