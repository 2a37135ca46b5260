// Whole-file replacement: all or nothing, and polite to other opens.
#include "fileio/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fileio/work_files.hpp"
#include "platform/dos_path.hpp"
#include "platform/dos_peer.hpp"

namespace vosk {
namespace {

using testing::Peer;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Lists every DOS-visible name in the directory, so a test can check that no work file is left
// beside the target.
std::vector<std::string> Files(const TempDir& dir) { return ListDosFiles(dir.Path(), "*.*"); }

// A file much longer than the new content is cut to the new length rather than overwritten only at
// the start. The upper-case name resolves to the existing lower-case file, which keeps its own
// name, and no second entry appears.
TEST(ReplaceFile, CreatesOrReplacesTheWholeFile) {
  TempDir dir;
  EXPECT_EQ(ReplaceFile(dir / "GAME.DAT", "first"), 0);
  EXPECT_EQ(ReadBytes(dir / "GAME.DAT"), "first");
  WriteBytes(dir / "node1.dat", "a much longer old content");
  EXPECT_EQ(ReplaceFile(dir / "NODE1.DAT", "new"), 0);  // found case-insensitively
  EXPECT_EQ(ReadBytes(dir / "node1.dat"), "new");
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"GAME.DAT", "node1.dat"}));
}

// Both a nonzero code from the writer (101 is passed back) and an exception leave the old bytes in
// place and discard the half-written work file.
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

// A holder opened with 0x20 (read, deny write) makes the replacement fail with 5, leaving "old". A
// compatibility-mode reader (0x00) does not block it.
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

// The replacement keeps the old file's 0640 mode bits. A target in a directory that does not exist
// gives 3.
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

// Probes whether this directory's file system can make an O_TMPFILE file. Closing the descriptor
// discards the probe file, because it never had a name.
bool HasUnnamedFiles(const std::string& dir) {
  const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Both ways of making the new file: unnamed, and named from the start (file
// systems without O_TMPFILE).
class WorkFileKinds : public ::testing::TestWithParam<bool> {
 protected:
  // The unnamed case is skipped where O_TMPFILE is unavailable, so the run does not fail on such
  // file systems.
  void SetUp() override {
    if (GetParam() && !HasUnnamedFiles(dir.Path())) GTEST_SKIP() << "no O_TMPFILE here";
    UseUnnamedWorkFiles(GetParam());
  }
  // Sets unnamed work files back on, so that later tests do not inherit the named mode.
  void TearDown() override { UseUnnamedWorkFiles(true); }
  TempDir dir;
};
INSTANTIATE_TEST_SUITE_P(ReplaceFile, WorkFileKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// The directory is listed from inside the writer. With unnamed work files only GAME.DAT is
// visible. With named ones a second entry exists, and WorkFileMaker reads the writing process's id
// from its name.
TEST_P(WorkFileKinds, TheNewFileHasANameOnlyWhenUnnamedFilesAreMissing) {
  WriteBytes(dir / "GAME.DAT", "old");
  std::vector<std::string> whileWriting;
  ASSERT_EQ(ReplaceFileWith(dir / "GAME.DAT",
                            [&](dos::File& f) {
                              whileWriting = Files(dir);
                              return dos::Write(f, "new", 3);
                            }),
            0);
  EXPECT_EQ(ReadBytes(dir / "GAME.DAT"), "new");
  if (GetParam()) {
    EXPECT_EQ(whileWriting, (std::vector<std::string>{"GAME.DAT"}));
  } else {
    ASSERT_EQ(whileWriting.size(), 2u);
    EXPECT_EQ(WorkFileMaker(whileWriting[1]), getpid()) << whileWriting[1];
  }
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"GAME.DAT"}));
}

// CreateOnly refuses with kFileExists when the target is already there. It also refuses when
// another writer creates the target while the work file is being written, and keeps that writer's
// bytes.
TEST_P(WorkFileKinds, CreateOnlyNeverTouchesAnExistingFile) {
  EXPECT_EQ(ReplaceFile(dir / "ENEMIES.DAT", "template", ReplaceMode::CreateOnly), 0);
  EXPECT_EQ(ReadBytes(dir / "ENEMIES.DAT"), "template");
  EXPECT_EQ(ReplaceFile(dir / "ENEMIES.DAT", "again", ReplaceMode::CreateOnly), kFileExists);
  // One that appears while the new file is written is not replaced either.
  EXPECT_EQ(ReplaceFileWith(
                dir / "PLANETS.DAT",
                [&](dos::File& f) {
                  WriteBytes(dir / "PLANETS.DAT", "the game's");
                  return dos::Write(f, "template", 8);
                },
                ReplaceMode::CreateOnly),
            kFileExists);
  EXPECT_EQ(ReadBytes(dir / "ENEMIES.DAT"), "template");
  EXPECT_EQ(ReadBytes(dir / "PLANETS.DAT"), "the game's");
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"ENEMIES.DAT", "PLANETS.DAT"}));
}

// Writers killed at random moments (as by kill -9) leave the old content or
// the new, never a mix; whatever work files they leave, the next start's
// sweep removes.
TEST_P(WorkFileKinds, AKilledWriterLeavesOldOrNewAndNoWorkFileAfterTheSweep) {
  // The two contents differ in length (256 KiB and 300 KiB), so any mix of old and new would show
  // up as a wrong size or wrong bytes.
  const std::string a(256 * 1024, 'a'), b(300 * 1024, 'b');
  WriteBytes(dir / "GAME.DAT", a);
  unsigned seed = static_cast<unsigned>(getpid());
  int leftBehind = 0;
  for (int trial = 0; trial < 30; ++trial) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // The child loops until it is killed, alternating the two contents so that every moment of a
      // replacement can be hit.
      for (int i = 0;; ++i) ReplaceFile(dir / "GAME.DAT", i % 2 ? a : b);
    }
    // The kill comes after a random 0 to 20 ms, seeded from this process's id.
    usleep(rand_r(&seed) % 20'000);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    const std::string now = ReadBytes(dir / "GAME.DAT");
    EXPECT_TRUE(now == a || now == b) << "trial " << trial << ": " << now.size() << " bytes";
  }
  // Every entry besides GAME.DAT is a work file stranded by a kill.
  leftBehind = static_cast<int>(Files(dir).size()) - 1;
  if (!GetParam()) {
    EXPECT_GT(leftBehind, 0) << "the named work files are what the sweep is for";
  }
  RecordProperty("WorkFilesLeftBehind", leftBehind);
  // The sweep's return value is the number of work files it removed, and it must match the count
  // of stranded files exactly.
  EXPECT_EQ(SweepStaleWorkFiles(dir.Path()), leftBehind);
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"GAME.DAT"}));
}

TEST(SweepStaleWorkFiles, RemovesOnlyWorkFilesWhoseMakerIsGone) {
  TempDir dir;
  // A child that exits at once supplies the id of a process known to be gone.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  // These three names are expected to be swept: two from the dead process, and one carrying this
  // test's own id, which the sweep also treats as stale.
  for (const std::string& name : {"GAME.DAT.tmp" + dead + "-1", "PLANTXT.DAT.tmp" + dead + "-12",
                                  "NODE1.DAT.tmp" + std::to_string(getpid()) + "-3"})
    WriteBytes(dir / name, "stale");
  // These are kept: the maker is alive, the text after ".tmp" has no dash, nothing follows the
  // dash, the name has no ".tmp" part, or nothing comes before ".tmp".
  const std::vector<std::string> kept = {"GAME.DAT", "GAME.DAT.tmp" + alive + "-1", "NOTES.tmp" + dead,
                                         "X.tmp" + dead + "-", "temp.dat", ".tmp" + dead + "-1"};
  for (const std::string& name : kept) WriteBytes(dir / name, "keep");
  // A directory that matches the work-file pattern is not removed.
  mkdir((dir / ("MAIL.tmp" + dead + "-1")).c_str(), 0755);
  EXPECT_EQ(SweepStaleWorkFiles(dir.Path()), 3);
  std::vector<std::string> expected = kept;
  expected.push_back("MAIL.tmp" + dead + "-1");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> now;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) now.push_back(e.path().filename().string());
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, expected);
}

}  // namespace
}  // namespace vosk
