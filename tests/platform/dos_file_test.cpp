// DOS file services: the sharing table against a second process, what a
// killed peer leaves behind, access checks, DOS error numbers, records.
#include "platform/dos_file.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_peer.hpp"

// Declared so that `posix_spawn` can pass this process's environment on to the tool.
extern char** environ;

namespace vosk {
namespace {

using testing::Peer;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The 15 open modes: access read/write/read-write under each sharing kind.
constexpr std::array<uint8_t, 15> kModes = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x21,
                                           0x22, 0x30, 0x31, 0x32, 0x40, 0x41, 0x42};

// The DOS sharing table: row = the mode another process holds, column = the
// mode of the new open (same order as kModes); Y opens, . fails with 5.
constexpr const char* kTable[15] = {
    //      00 01 02 10 11 12 20 21 22 30 31 32 40 41 42
    /*00*/ " Y  Y  Y  .  .  .  .  .  .  .  .  .  .  .  .",
    /*01*/ " Y  Y  Y  .  .  .  .  .  .  .  .  .  .  .  .",
    /*02*/ " Y  Y  Y  .  .  .  .  .  .  .  .  .  .  .  .",
    /*10*/ " .  .  .  .  .  .  .  .  .  .  .  .  .  .  .",
    /*11*/ " .  .  .  .  .  .  .  .  .  .  .  .  .  .  .",
    /*12*/ " .  .  .  .  .  .  .  .  .  .  .  .  .  .  .",
    /*20*/ " .  .  .  .  .  .  Y  .  .  .  .  .  Y  .  .",
    /*21*/ " .  .  .  .  .  .  .  .  .  Y  .  .  Y  .  .",
    /*22*/ " .  .  .  .  .  .  .  .  .  .  .  .  Y  .  .",
    /*30*/ " .  .  .  .  .  .  .  Y  .  .  .  .  .  Y  .",
    /*31*/ " .  .  .  .  .  .  .  .  .  .  Y  .  .  Y  .",
    /*32*/ " .  .  .  .  .  .  .  .  .  .  .  .  .  Y  .",
    /*40*/ " .  .  .  .  .  .  Y  Y  Y  .  .  .  Y  Y  Y",
    /*41*/ " .  .  .  .  .  .  .  .  .  Y  Y  Y  Y  Y  Y",
    /*42*/ " .  .  .  .  .  .  .  .  .  .  .  .  Y  Y  Y",
};

// Each row string lays out column `wanted` at character `wanted * 3 + 1`. For example, held 0 and
// wanted 0 reads character 1 of row 00, which is 'Y', so the expected result is 0. A '.' there
// gives 5.
int Expected(size_t held, size_t wanted) { return kTable[held][wanted * 3 + 1] == 'Y' ? 0 : 5; }

// For every held mode, a separate peer process holds the file while this process tries all 15
// modes against it. The peer is destroyed at the end of each outer iteration, which releases the
// file before the next held mode.
TEST(DosSharing, AllPairsAgainstAnotherProcess) {
  TempDir dir;
  std::string path = dir / "PLANETS.DAT";
  WriteBytes(path, "data");
  for (size_t h = 0; h < kModes.size(); ++h) {
    Peer peer(path, kModes[h]);
    // With nothing else holding the file, any of the 15 modes must open, so a failure here means
    // the test setup is broken rather than the table.
    ASSERT_EQ(peer.Result(), 0) << "peer could not open with mode " << int(kModes[h]);
    for (size_t w = 0; w < kModes.size(); ++w) {
      dos::File f;
      EXPECT_EQ(dos::OpenExisting(path, kModes[w], f), Expected(h, w))
          << std::hex << "held 0x" << int(kModes[h]) << " new 0x" << int(kModes[w]);
      // A refused open must leave the `File` closed, not half-opened.
      EXPECT_EQ(f.IsOpen(), Expected(h, w) == 0);
    }
  }
}

// The same arbitration applies between handles in one process. Mode 0x41 is allowed next to the
// 0x40 reader because row 40, column 41 of the table is 'Y'.
TEST(DosSharing, OpensInOneProcessArbitrateToo) {
  TempDir dir;
  std::string path = dir / "TRADER.DAT";
  WriteBytes(path, "x");
  dos::File a, b, c;
  ASSERT_EQ(dos::OpenExisting(path, 0x40, a), 0);
  EXPECT_EQ(dos::OpenExisting(path, 0x11, b), 5);  // exclusive while a reader is there
  EXPECT_EQ(dos::OpenExisting(path, 0x41, c), 0);
  dos::Close(a);
  dos::Close(c);
  // `b` is reused after its failed open above, which shows that a refused `File` can be opened
  // again.
  EXPECT_EQ(dos::OpenExisting(path, 0x11, b), 0);  // closing dropped the locks
}

// The peer dies by `SIGKILL` with no chance to clean up, so the sharing state must not outlive the
// process that held it.
TEST(DosSharing, KilledPeerReleasesItsLocks) {
  TempDir dir;
  std::string path = dir / "GAME.DAT";
  WriteBytes(path, "settings");
  Peer peer(path, 0x12);  // deny all, read/write
  ASSERT_EQ(peer.Result(), 0);
  dos::File f;
  EXPECT_EQ(dos::OpenExisting(path, 0x40, f), 5);
  peer.Kill();
  EXPECT_EQ(dos::OpenExisting(path, 0x40, f), 0);
}

// `Create` must run the sharing check before truncating, otherwise a refused create would already
// have destroyed the data. Each peer lives in its own block, so the first is gone before the
// second opens.
TEST(DosSharing, CreateTruncatesOnlyAfterTheCheck) {
  TempDir dir;
  std::string path = dir / "SHIP.DAT";
  WriteBytes(path, "old contents");
  {
    Peer peer(path, 0x20);  // a whole-file reader denying writes
    ASSERT_EQ(peer.Result(), 0);
    dos::File f;
    EXPECT_EQ(dos::Create(path, f), 5);
    EXPECT_EQ(ReadBytes(path), "old contents");
  }
  {
    Peer peer(path, 0x02);  // compatibility with compatibility is fine
    ASSERT_EQ(peer.Result(), 0);
    dos::File f;
    ASSERT_EQ(dos::Create(path, f), 0);
    // `Create` opens with mode 0x02, and the zero length confirms that the truncation did happen
    // once it was allowed.
    EXPECT_EQ(f.Mode(), 0x02);
    int64_t len = -1;
    EXPECT_EQ(dos::Length(f, len), 0);
    EXPECT_EQ(len, 0);
  }
}

// Even a reader that denies nothing (0x40) blocks `Delete` and `Rename`. Once its block ends and
// the peer closes the file, both succeed.
TEST(DosSharing, DeleteAndRenameRefuseAFileInUse) {
  TempDir dir;
  std::string path = dir / "NODE1.DAT";
  WriteBytes(path, "node");
  {
    Peer peer(path, 0x40);
    ASSERT_EQ(peer.Result(), 0);
    EXPECT_EQ(dos::Delete(path), 5);
    EXPECT_EQ(dos::Rename(path, dir / "NODE9.DAT"), 5);
  }
  EXPECT_EQ(dos::Rename(path, dir / "NODE9.DAT"), 0);
  EXPECT_EQ(dos::Delete(dir / "NODE9.DAT"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "NODE9.DAT"));
}

// Processes racing to open the same file exclusively: the gate must make the
// check and the publication one step, so no two ever hold it at once.  Each
// holder increments a counter in the file without any other protection.
TEST(DosSharing, ExclusiveOpensNeverOverlapUnderRacingProcesses) {
  TempDir dir;
  std::string path = dir / "COUNT.DAT";
  // The counter is four zero bytes, read and written as a `uint32_t` record.
  WriteBytes(path, std::string(4, '\0'));
  constexpr int kProcs = 3, kRounds = 150;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // In the child, `_exit` is used instead of `exit` so the forked copy of the test process runs
    // none of its cleanup. The distinct exit codes 2, 3 and 4 tell the parent which step failed.
    if (pid == 0) {
      for (int i = 0; i < kRounds; ++i) {
        dos::File f;
        int tries = 0;
        // Mode 0x12 denies all other opens, so retrying until success serializes the children. `f`
        // is destroyed at the end of each round, which closes it and lets the next child in.
        while (dos::OpenExisting(path, 0x12, f) != 0)
          if (++tries > 1'000'000) _exit(2);
        uint32_t n = 0;
        if (dos::ReadRecord(f, &n, 4) != 0) _exit(3);
        ++n;
        // Seeks back to 0 because `ReadRecord` advanced the position past the counter.
        if (dos::Seek(f, 0) != 0 || dos::WriteRecord(f, &n, 4) != 0) _exit(4);
      }
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::string bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 4u);
  uint32_t n = 0;
  std::memcpy(&n, bytes.data(), 4);
  // Any two overlapping holders would lose an increment, leaving the count below 3 × 150 = 450.
  EXPECT_EQ(n, uint32_t{kProcs * kRounds});
}

TEST(DosSharing, SharelockToolHoldsAFileForTheOtherSide) {
  std::string tool = std::string(VOSK_BINARY_DIR) + "/tools/sharelock";
  if (access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << "sharelock is not built";
  TempDir dir;
  std::string path = dir / "PLANETS.DAT";

  // Spawns the tool with its stdout on a pipe, reads only its first line, and returns the pid
  // without waiting, so a holding tool keeps running.
  auto run = [&](std::vector<std::string> args, std::string& line) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // In the child, the pipe's write end becomes stdout and the read end is closed.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv{tool.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, tool.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The parent closes its copy of the write end so that the read loop sees end of file if the
    // tool exits without printing a newline.
    close(out[1]);
    line.clear();
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    return pid;
  };

  std::string line;
  pid_t holder = run({"--create", path, "0x11", "-1"}, line);
  EXPECT_EQ(line, "OPEN ok mode=0x11");
  dos::File f;
  EXPECT_EQ(dos::OpenExisting(path, 0x40, f), 5);

  // 64 is 0x40 written in decimal. The tool reports the refusal and uses the DOS error number as
  // its exit status.
  pid_t second = run({path, "64", "0"}, line);
  EXPECT_EQ(line, "OPEN failed error=5");
  int status = 0;
  waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);

  // After the holder is terminated and reaped, its locks are gone and the open succeeds.
  kill(holder, SIGTERM);
  waitpid(holder, &status, 0);
  EXPECT_EQ(dos::OpenExisting(path, 0x40, f), 0);
}

// The low digit of the mode limits access. The 0x40 handle refuses writes and the 0x41 handle
// refuses reads, each with 5.
TEST(DosFile, ReadsAndWritesHonourTheAccessOfTheOpen) {
  TempDir dir;
  std::string path = dir / "A.DAT";
  WriteBytes(path, "abcdef");
  char buf[8];
  size_t n = 99;
  dos::File r, w;
  ASSERT_EQ(dos::OpenExisting(path, 0x40, r), 0);
  EXPECT_EQ(dos::Write(r, "x", 1), 5);
  // `Read` returns the six bytes available even though eight were asked for.
  EXPECT_EQ(dos::Read(r, buf, 8, n), 0);
  EXPECT_EQ(std::string(buf, n), "abcdef");
  ASSERT_EQ(dos::OpenExisting(path, 0x41, w), 0);
  EXPECT_EQ(dos::Read(w, buf, 8, n), 5);
  // `n` held 6 from the previous read, so this shows that a refused read resets it to 0.
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(dos::Seek(w, 2), 0);
  EXPECT_EQ(dos::Write(w, "XY", 2), 0);
  int64_t pos = 0;
  EXPECT_EQ(dos::Tell(w, pos), 0);
  EXPECT_EQ(pos, 4);
  // After seeking to 2 and writing two bytes the position is 4, so the file is cut to "abXY".
  EXPECT_EQ(dos::TruncateHere(w), 0);
  EXPECT_EQ(dos::SeekEnd(w, pos), 0);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(ReadBytes(path), "abXY");
}

// Maps failures to DOS numbers. A missing file gives 2, while a missing directory or a regular
// file used as a directory gives 3. A directory opened as a file gives 5. An access digit of 3 or
// a sharing digit of 5, both outside the 15 valid modes, gives 12. A closed handle gives 6 for
// every operation, including `Close`.
TEST(DosFile, ErrorNumbers) {
  TempDir dir;
  WriteBytes(dir / "HERE.DAT", "x");
  std::filesystem::create_directory(dir / "SUBDIR");
  dos::File f;
  struct Case {
    std::string path;
    uint8_t mode;
    int rc;
  } cases[] = {
      {dir / "MISSING.DAT", 0x40, 2},  {dir / "NODIR/X.DAT", 0x40, 3}, {dir / "HERE.DAT/X", 0x40, 3},
      {dir / "SUBDIR", 0x40, 5},       {dir / "HERE.DAT", 0x03, 12},   {dir / "HERE.DAT", 0x50, 12},
      {dir / "HERE.DAT", 0x42, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos::OpenExisting(c.path, c.mode, f), c.rc) << c.path << " mode " << int(c.mode);
    // The same `f` is reused for every case, so this also checks that each failed open leaves it
    // closed.
    EXPECT_EQ(f.IsOpen(), c.rc == 0);
  }
  EXPECT_EQ(dos::Create(dir / "NODIR/X.DAT", f), 3);
  EXPECT_EQ(dos::Create(dir / "SUBDIR", f), 5);
  EXPECT_EQ(dos::Delete(dir / "MISSING.DAT"), 2);
  EXPECT_EQ(dos::Delete(dir / "NODIR/X.DAT"), 3);
  EXPECT_EQ(dos::Delete(dir / "SUBDIR"), 5);
  EXPECT_EQ(dos::Rename(dir / "MISSING.DAT", dir / "B.DAT"), 2);

  // A closed handle.
  dos::File closed;
  char c;
  size_t n;
  int64_t v;
  EXPECT_EQ(dos::Read(closed, &c, 1, n), 6);
  EXPECT_EQ(dos::Write(closed, &c, 1), 6);
  EXPECT_EQ(dos::Seek(closed, 0), 6);
  EXPECT_EQ(dos::Length(closed, v), 6);
  EXPECT_EQ(dos::Close(closed), 6);
}

// Without the third argument, `Rename` refuses to overwrite an existing target and leaves it
// intact. Passing true replaces the target and removes the source name.
TEST(DosFile, RenameReplacesOnlyWhenAsked) {
  TempDir dir;
  WriteBytes(dir / "NEW.DAT", "new");
  WriteBytes(dir / "OLD.DAT", "old");
  EXPECT_EQ(dos::Rename(dir / "NEW.DAT", dir / "OLD.DAT"), 5);
  EXPECT_EQ(ReadBytes(dir / "OLD.DAT"), "old");
  EXPECT_EQ(dos::Rename(dir / "NEW.DAT", dir / "OLD.DAT", true), 0);
  EXPECT_EQ(ReadBytes(dir / "OLD.DAT"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir / "NEW.DAT"));
}

// /dev/full accepts the open but fails every write. Both `Write` and `WriteRecord` report this as
// 101.
TEST(DosFile, FullDiskIsAWriteFault) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  dos::File f;
  ASSERT_EQ(dos::OpenExisting("/dev/full", 0x41, f), 0);
  EXPECT_EQ(dos::Write(f, "x", 1), 101);
  EXPECT_EQ(dos::WriteRecord(f, "abcd", 4), 101);
}

TEST(DosFile, TooManyOpenFiles) {
  TempDir dir;
  std::string path = dir / "A.DAT";
  WriteBytes(path, "x");
  // The descriptor limit is lowered in a forked child so that the test process keeps its own
  // limit. The child's exit status carries the result of the first failed open.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Descriptors already open in the process count toward the 16, so the open fails well before
    // all 32 files are open.
    rlimit lim{16, 16};
    setrlimit(RLIMIT_NOFILE, &lim);
    std::vector<dos::File> files(32);
    int rc = 0;
    for (auto& f : files)
      if ((rc = dos::OpenExisting(path, 0x40, f)) != 0) break;
    _exit(rc);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
}

// Three 5-byte records plus a 2-byte tail make a 17-byte file. `RecordCount` counts whole records
// only: 17 / 5 rounds down to 3.
TEST(DosFile, RecordsAreWholeAndCountedWhole) {
  TempDir dir;
  std::string path = dir / "REC.DAT";
  dos::File f;
  ASSERT_EQ(dos::Create(path, f), 0);
  for (char c : std::string("ABC")) {
    std::string rec(5, c);
    ASSERT_EQ(dos::WriteRecord(f, rec.data(), rec.size()), 0);
  }
  ASSERT_EQ(dos::Write(f, "zz", 2), 0);  // a partial record at the end
  int64_t count = 0;
  EXPECT_EQ(dos::RecordCount(f, 5, count), 0);
  EXPECT_EQ(count, 3);

  char rec[5];
  EXPECT_EQ(dos::SeekRecord(f, 1, 5), 0);
  EXPECT_EQ(dos::ReadRecord(f, rec, 5), 0);
  EXPECT_EQ(std::string(rec, 5), "BBBBB");
  EXPECT_EQ(dos::SeekRecord(f, 3, 5), 0);
  // Record 3 starts at offset 15, where only 2 bytes remain. A short record is reported as 100
  // rather than returned partially.
  EXPECT_EQ(dos::ReadRecord(f, rec, 5), 100);  // only the partial record is left
  // A negative record number fails with 156.
  EXPECT_EQ(dos::SeekRecord(f, -1, 5), 156);
}

// Backslash and mixed separators resolve to the existing lowercase names. `Path()` reports the
// spelling found on disk, while a new file keeps the name as written. Creating an existing name in
// another case truncates that same file instead of making a second one.
TEST(DosFile, NamesAreFoundCaseInsensitively) {
  TempDir dir;
  std::filesystem::create_directory(dir / "mail");
  WriteBytes(dir / "mail/igm1.dat", "igm");
  dos::File f;
  ASSERT_EQ(dos::OpenExisting(dir.Path() + "\\MAIL\\IGM1.DAT", 0x40, f), 0);
  EXPECT_EQ(f.Path(), dir / "mail/igm1.dat");
  ASSERT_EQ(dos::Create(dir.Path() + "/MAIL\\IGM2.DAT", f), 0);
  EXPECT_EQ(f.Path(), dir / "mail/IGM2.DAT");
  ASSERT_EQ(dos::Create(dir / "MAIL/IGM1.DAT", f), 0);  // truncates the existing one
  EXPECT_EQ(ReadBytes(dir / "mail/igm1.dat"), "");
  EXPECT_EQ(dos::Delete(dir / "Mail/Igm2.Dat"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/IGM2.DAT"));
}

}  // namespace
}  // namespace vosk
