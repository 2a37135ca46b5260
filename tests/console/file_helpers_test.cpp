// The whole-file helpers on real files in a fresh directory.
#include "console/file_helpers.hpp"

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"
#include "platform/dos_peer.hpp"
#include "support/fake_machine.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using testing::TempGameDir;

class FileHelpersTest : public ::testing::Test {
 protected:
  static void Put(const std::string& name, std::string_view bytes) { TempGameDir::WriteFile(name, bytes); }
  static std::string Get(const std::string& name) { return TempGameDir::ReadFile(name); }
  static bool Has(const std::string& name) { return TempGameDir::Exists(name); }

  TempGameDir dir;
  testing::FakeMachine machine;
  FileState fs{machine};
};

// No file may grow past `bytes` while this lives: writes beyond it fail as
// they do on a full disk.
class FileSpaceLimit {
 public:
  explicit FileSpaceLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSpaceLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  sighandler_t oldSignal_{};
};

TEST_F(FileHelpersTest, CopyFileBytesResults) {
  // Several blocks and a part block, over an older, longer destination.
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  Put("PLANETS.ORG", bytes);
  Put("PLANETS.DAT", std::string(9000, 'o'));
  EXPECT_EQ(CopyFileBytes(fs, "PLANETS.ORG", "PLANETS.DAT"), kCopied);
  EXPECT_EQ(Get("PLANETS.DAT"), bytes);

  // Onto its own name: nothing done.
  EXPECT_EQ(CopyFileBytes(fs, "PLANETS.ORG", "PLANETS.ORG"), kCopySameName);
  EXPECT_EQ(Get("PLANETS.ORG"), bytes);

  // A missing source: nothing created.
  EXPECT_EQ(CopyFileBytes(fs, "ENEMIES.ORG", "ENEMIES.DAT"), kCopyNoSource);
  EXPECT_FALSE(Has("ENEMIES.DAT"));

  // A destination that cannot be made.
  EXPECT_EQ(CopyFileBytes(fs, "PLANETS.ORG", "NODIR/PLANETS.DAT"), kCopyNoDestination);
}

TEST_F(FileHelpersTest, CopyFileBytesOntoAFullDiskIsAShortWriteNotARunTimeError) {
  std::string bytes(5000, 't');
  Put("ENEMIES.ORG", bytes);
  int rc = -1;
  {
    FileSpaceLimit full(3000);
    EXPECT_NO_THROW(rc = CopyFileBytes(fs, "ENEMIES.ORG", "ENEMIES.DAT"));
  }
  EXPECT_EQ(rc, kCopyShortWrite);
  EXPECT_FALSE(Has("ENEMIES.DAT"));  // no half copy left in its place
}

TEST_F(FileHelpersTest, ExistenceDeletionAndAppending) {
  EXPECT_FALSE(FileExists(fs, "ERROR.LOG"));
  AppendLine(fs, "one", "ERROR.LOG");  // created when missing
  AppendLine(fs, "two", "error.log");  // an existing file answers to either case
  EXPECT_EQ(Get("ERROR.LOG"), "one\r\ntwo\r\n");
  EXPECT_EQ(fs.DefaultOpenMode, 2);  // the append put the open mode back at rest
  EXPECT_TRUE(FileExists(fs, "Error.Log"));
  EXPECT_EQ(fs.DefaultOpenMode, 0x40);  // ReadDenyNone stays for the record opens after it

  DeleteIfExists(fs, "ERROR.LOG");
  EXPECT_FALSE(Has("ERROR.LOG"));
  DeleteIfExists(fs, "ERROR.LOG");  // a missing file is no error
}

// A game node holding the file in each DOS sharing mode.
struct HeldCase {
  uint8_t mode;
  const char* name;
  bool readable;  // a ReadDenyNone open gets through
};
constexpr HeldCase kHeldCases[] = {
    {0x02, "compatibility", false}, {0x12, "deny all", false},  {0x22, "deny write", true},
    {0x32, "deny read", false},     {0x42, "deny none", true},
};

TEST_F(FileHelpersTest, AHeldFileIsWaitedForAndNeverTakenForAbsent) {
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.name);
    Put("NODE1.DAT", "the sysop's");
    testing::Peer game(dir.Path() / "NODE1.DAT", c.mode);
    ASSERT_EQ(game.Result(), 0);
    const int64_t start = machine.MonotonicMs();
    EXPECT_EQ(LookForFile(fs, "NODE1.DAT"), c.readable ? FilePresence::Present : FilePresence::Held);
    if (c.readable) {
      EXPECT_TRUE(FileExists(fs, "NODE1.DAT"));
      EXPECT_EQ(machine.MonotonicMs(), start);
    } else {
      try {
        FileExists(fs, "NODE1.DAT");
        ADD_FAILURE() << "a file held past the wait must end the program";
      } catch (const RunError& e) {
        EXPECT_EQ(e.number, 5);
      }
      EXPECT_GE(machine.MonotonicMs() - start, 10'000);  // the whole retry window
      EXPECT_LE(machine.MonotonicMs() - start, 10'500);
    }
    EXPECT_EQ(fs.DefaultOpenMode, 0x40);

    // Deleting: DOS refuses while any other open exists; that too is waited
    // for and ends the program, and the file stays.
    EXPECT_THROW(DeleteIfExists(fs, "NODE1.DAT"), RunError);
    // Appending never makes the file anew: the line is dropped instead.
    AppendLine(fs, "a line", "NODE1.DAT");
    // A template copy never lands on it.
    Put("NODE1.ORG", "template");
    EXPECT_EQ(CopyToNewFile(fs, "NODE1.ORG", "NODE1.DAT"), kCopyNoDestination);
    const std::string after = Get("NODE1.DAT");
    EXPECT_TRUE(after == "the sysop's" || (c.mode == 0x02 && after == "the sysop'sa line\r\n")) << after;
  }
}

TEST_F(FileHelpersTest, AFileLetGoWithinTheWaitIsFound) {
  Put("NODE1.DAT", "the sysop's");
  auto game = std::make_unique<testing::Peer>(dir.Path() / "NODE1.DAT", 0x12);
  machine.onDelay = [&](int64_t waited) {
    if (waited >= 4'000) game.reset();  // the game lets go after 4 s
  };
  EXPECT_TRUE(FileExists(fs, "NODE1.DAT"));
  EXPECT_GE(machine.delays, 4'000);
  EXPECT_LT(machine.delays, 10'000);
}

TEST_F(FileHelpersTest, ATemplateCopyNeverReplacesAFile) {
  Put("ENEMIES.ORG", "template");
  EXPECT_EQ(CopyToNewFile(fs, "ENEMIES.ORG", "ENEMIES.DAT"), kCopied);
  EXPECT_EQ(Get("ENEMIES.DAT"), "template");
  Put("ENEMIES.DAT", "the game's");
  EXPECT_EQ(CopyToNewFile(fs, "ENEMIES.ORG", "ENEMIES.DAT"), kCopyNoDestination);
  EXPECT_EQ(Get("ENEMIES.DAT"), "the game's");
  EXPECT_EQ(machine.delays, 0);  // an existing file is not waited for
}

}  // namespace
}  // namespace vosk
