// The whole-file helpers on real files in a fresh directory.
#include "console/file_helpers.hpp"

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"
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

  // A file held open by a game node stays; the failure is not reported.
  dos::File game;
  ASSERT_EQ(dos::OpenExisting("ERROR.LOG", dos::ModeByte(dos::Access::Read, dos::Sharing::DenyNone), game), 0);
  DeleteIfExists(fs, "ERROR.LOG");
  EXPECT_TRUE(Has("ERROR.LOG"));
  game = dos::File();
  DeleteIfExists(fs, "ERROR.LOG");
  EXPECT_FALSE(Has("ERROR.LOG"));
  DeleteIfExists(fs, "ERROR.LOG");  // a missing file is no error
}

}  // namespace
}  // namespace vosk
