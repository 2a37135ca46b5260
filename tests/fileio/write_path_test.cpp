// The write path: in place, all or nothing, only the sysop's changes, and
// every wait and failure told.
#include "fileio/write_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "fileio/retry.hpp"
#include "platform/dos_path.hpp"
#include "platform/dos_peer.hpp"
#include "support/immutable.hpp"
#include "support/fake_machine.hpp"
#include "support/write_path_support.hpp"

namespace vosk {
namespace {

using testing::FakeMachine;
using testing::Peer;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr uint8_t kDenyAll = 0x12;  // read/write, deny all: a game at work

struct World {
  TempDir dir;
  FakeMachine m;
  FileState fs{m};
  std::string Dir() const { return dir.Path() + "/"; }
  std::string operator/(const std::string& n) const { return dir / n; }
};

struct ScriptedHolds : HoldObserver {
  std::vector<std::string> calls;
  std::function<bool()> again = [] { return false; };
  void Waiting(std::string_view name) override { calls.push_back("wait " + std::string(name)); }
  bool WaitAgain(std::string_view name) override {
    calls.push_back("again " + std::string(name));
    return again();
  }
  void Settled() override { calls.push_back("settled"); }
};

TEST(WriteTransaction, ChangesTheFileInPlace) {
  World w;
  WriteBytes(w / "SHIP.DAT", "AAAABBBBCCCC");
  chmod((w / "SHIP.DAT").c_str(), 0640);
  ASSERT_EQ(link((w / "SHIP.DAT").c_str(), (w / "LINK.DAT").c_str()), 0);
  struct stat before;
  stat((w / "SHIP.DAT").c_str(), &before);
  int reader = open((w / "SHIP.DAT").c_str(), O_RDONLY);  // a game that has it open

  WriteTransaction tx(w.fs, w.Dir());
  tx.WriteAt(w.Dir() + "ship.dat", 4, "bbbb");
  tx.WriteAt(w.Dir() + "LINK.DAT", 12, "DDDD");  // the same file under its other name
  ASSERT_EQ(tx.Commit(), 0);

  struct stat after;
  stat((w / "SHIP.DAT").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_nlink, 2u);
  char seen[16] = {};
  EXPECT_EQ(pread(reader, seen, 16, 0), 16);
  EXPECT_EQ(std::string(seen, 16), "AAAAbbbbCCCCDDDD");
  EXPECT_EQ(ReadBytes(w / "LINK.DAT"), "AAAAbbbbCCCCDDDD");
  close(reader);
  EXPECT_EQ(testing::JournalsIn(w.dir.Path()), 0);
}

TEST(WriteTransaction, AppendsAndReplaces) {
  World w;
  WriteBytes(w / "PLANETS.DAT", "1111222233");  // a torn record at the end
  WriteBytes(w / "NODE1.DAT", "a long old content");
  WriteTransaction tx(w.fs, w.Dir());
  tx.AppendRecord(w.Dir() + "PLANETS.DAT", "3333", 4);
  tx.AppendRecord(w.Dir() + "PLANETS.DAT", "4444", 4);
  tx.AppendRecord(w.Dir() + "ENEMIES.DAT", "5555", 4);  // missing: created
  tx.Replace(w.Dir() + "NODE1.DAT", "short");
  ASSERT_EQ(tx.Commit(), 0);
  EXPECT_EQ(ReadBytes(w / "PLANETS.DAT"), "111122223333" "4444");
  EXPECT_EQ(ReadBytes(w / "ENEMIES.DAT"), "5555");
  EXPECT_EQ(ReadBytes(w / "NODE1.DAT"), "short");
}

TEST(WriteTransaction, AnAppendedLineIsALineOfItsOwn) {
  const std::string z = "\x1a";
  struct Case {
    const char* what;
    std::string before;  // nullopt-like: "<missing>" for no file
    std::string after;
  } cases[] = {
      {"missing file", "<missing>", "new\r\n"},
      {"empty file", "", "new\r\n"},
      {"ends in CR LF", "old\r\n", "old\r\nnew\r\n"},
      {"no final line end", "old", "old\r\nnew\r\n"},
      {"a bare CR", "old\r", "old\r\nnew\r\n"},
      {"a bare LF", "old\n", "old\nnew\r\n"},
      {"Ctrl-Z after CR LF", "old\r\n" + z, "old\r\nnew\r\n"},
      {"Ctrl-Z and junk after the text", "old" + z + "junk", "old\r\nnew\r\n"},
      {"only a Ctrl-Z", z, "new\r\n"},
  };
  for (const Case& c : cases) {
    World w;
    if (c.before != "<missing>") WriteBytes(w / "IGM1.DAT", c.before);
    WriteTransaction tx(w.fs, w.Dir());
    tx.AppendLine(w.Dir() + "IGM1.DAT", "new");
    ASSERT_EQ(tx.Commit(), 0) << c.what;
    EXPECT_EQ(ReadBytes(w / "IGM1.DAT"), c.after) << c.what;
  }
  // A Ctrl-Z in an earlier 128-byte block is text, as the text driver reads it.
  World w;
  std::string early = "a" + z + std::string(200, 'b');
  WriteBytes(w / "IGM1.DAT", early);
  WriteTransaction tx(w.fs, w.Dir());
  tx.AppendLine(w.Dir() + "IGM1.DAT", "new");
  ASSERT_EQ(tx.Commit(), 0);
  EXPECT_EQ(ReadBytes(w / "IGM1.DAT"), early + "\r\nnew\r\n");
}

TEST(WriteTransaction, MergeTakesOnlyTheSysopsChangedFields) {
  World w;
  //                      name  money level
  const std::string base = "ANN" "0500" "01";
  WriteBytes(w / "TRADER.DAT", "xx" "ANN" "0777" "02" "yy");  // the game changed money and level
  std::string mine = base;
  mine.replace(0, 3, "BOB");   // the sysop renamed
  mine.replace(7, 2, "09");    // and set the level: the sysop wins there
  WriteTransaction tx(w.fs, w.Dir());
  tx.Merge(w.Dir() + "TRADER.DAT", 2, base, mine, {{0, 3}, {3, 4}, {7, 2}});
  ASSERT_EQ(tx.Commit(), 0);
  EXPECT_EQ(ReadBytes(w / "TRADER.DAT"), "xx" "BOB" "0777" "09" "yy");

  // A field is taken whole: the sysop's "0505" over a game's "0777" is not
  // mixed byte by byte.
  WriteBytes(w / "TRADER.DAT", "xx" "ANN" "0777" "02" "yy");
  mine = base;
  mine.replace(3, 4, "0505");
  WriteTransaction tx2(w.fs, w.Dir());
  tx2.Merge(w.Dir() + "TRADER.DAT", 2, base, mine, {{3, 4}});
  ASSERT_EQ(tx2.Commit(), 0);
  EXPECT_EQ(ReadBytes(w / "TRADER.DAT"), "xx" "ANN" "0505" "02" "yy");
}

TEST(WriteTransaction, NothingChangedWritesNothing) {
  World w;
  WriteBytes(w / "GAME.DAT", "settings");
  WriteBytes(w / "NODE1.DAT", "same");
  struct timespec old[2] = {{1'000'000, 0}, {1'000'000, 0}};
  utimensat(AT_FDCWD, (w / "GAME.DAT").c_str(), old, 0);
  utimensat(AT_FDCWD, (w / "NODE1.DAT").c_str(), old, 0);
  WriteTransaction tx(w.fs, w.Dir());
  tx.Merge(w.Dir() + "GAME.DAT", 0, "settings", "settings");
  tx.Merge(w.Dir() + "GAME.DAT", 0, "setXXngs", "setXXngs");  // the file moved on; the sysop did not
  tx.Replace(w.Dir() + "NODE1.DAT", "same");
  ASSERT_EQ(tx.Commit(), 0);
  for (const char* name : {"GAME.DAT", "NODE1.DAT"}) {
    struct stat st;
    stat((w / name).c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000) << name;
  }
  EXPECT_EQ(ReadBytes(w / "GAME.DAT"), "settings");
}

TEST(WriteTransaction, AHeldFileIsWaitedForAndReported) {
  World w;
  WriteBytes(w / "SHIP.DAT", "AAAA");
  WriteBytes(w / "IGM2.DAT", "old\r\n");
  ScriptedHolds holds;
  w.fs.holds = &holds;
  {
    // A hold that outlasts the window; the sysop stops: nothing is written.
    Peer game(w / "IGM2.DAT", kDenyAll);
    WriteTransaction tx(w.fs, w.Dir());
    tx.WriteAt(w.Dir() + "SHIP.DAT", 0, "BBBB");
    tx.AppendLine(w.Dir() + "IGM2.DAT", "entry");
    EXPECT_EQ(tx.Commit(), 5);
    EXPECT_EQ(tx.FailedFile(), "IGM2.DAT");
    EXPECT_EQ(tx.FailedReason(), "in use by another program");
    EXPECT_EQ(holds.calls, (std::vector<std::string>{"wait IGM2.DAT", "again IGM2.DAT", "settled"}));
    EXPECT_EQ(ReadBytes(w / "SHIP.DAT"), "AAAA");
    EXPECT_EQ(ReadBytes(w / "IGM2.DAT"), "old\r\n");

    // R: another window, in which the game lets go.
    holds.calls.clear();
    holds.again = [&] {
      game.Stop();
      return true;
    };
    WriteTransaction tx2(w.fs, w.Dir());
    tx2.AppendLine(w.Dir() + "IGM2.DAT", "entry");
    EXPECT_EQ(tx2.Commit(), 0);
    EXPECT_EQ(holds.calls, (std::vector<std::string>{"wait IGM2.DAT", "again IGM2.DAT", "settled"}));
    EXPECT_EQ(ReadBytes(w / "IGM2.DAT"), "old\r\nentry\r\n");
  }
  // Without an observer the window's end is the end.
  w.fs.holds = nullptr;
  Peer game(w / "SHIP.DAT", kDenyAll);
  WriteTransaction tx3(w.fs, w.Dir());
  tx3.WriteAt(w.Dir() + "SHIP.DAT", 0, "CCCC");
  EXPECT_EQ(tx3.Commit(), 5);
  EXPECT_EQ(w.m.delays, 3 * 10'000);
}

// Runs `body` in a child that has given up root, so that file permissions
// bind; returns its exit code.
int AsNobody(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(WriteTransaction, APermissionErrorIsReportedAtOnce) {
  World w;
  WriteBytes(w / "SHIP.DAT", "AAAA");
  chmod(w.dir.Path().c_str(), 0755);
  chmod((w / "SHIP.DAT").c_str(), 0644);  // nobody may read but not write it
  ScriptedHolds holds;
  w.fs.holds = &holds;
  int code = AsNobody([&] {
    WriteTransaction tx(w.fs, w.Dir());
    tx.WriteAt(w.Dir() + "SHIP.DAT", 0, "BBBB");
    if (tx.Commit() != 5) return 1;
    if (tx.FailedFile() != "SHIP.DAT" || tx.FailedReason() != "permission denied") return 2;
    if (w.m.delays != 0 || !holds.calls.empty()) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(w / "SHIP.DAT"), "AAAA");
}

TEST(WriteTransaction, AnUnwritableDirectoryKeepsItsJournalInTheStateDirectory) {
  World w;
  TempDir state;
  WriteBytes(w / "SHIP.DAT", "AAAABBBB");
  WriteBytes(w / "GAME.DAT", "game");
  if (!testing::SetImmutable(w.dir.Path(), true)) GTEST_SKIP() << "chattr +i is not available here";
  struct Unset {
    std::string d;
    ~Unset() { testing::SetImmutable(d, false); }
  } unset{w.dir.Path()};
  setenv("XDG_STATE_HOME", state.Path().c_str(), 1);

  {
    WriteTransaction tx(w.fs, w.Dir());
    tx.WriteAt(w.Dir() + "GAME.DAT", 0, "GAME");
    ASSERT_EQ(tx.Commit(), 0) << tx.FailedReason();
    EXPECT_EQ(ReadBytes(w / "GAME.DAT"), "GAME");
  }
  // A swap killed after its first record: the next start rolls it back from
  // the state directory.
  int status = testing::RunKilledAt(4, [&] {
    WriteTransaction tx(w.fs, w.Dir());
    tx.WriteAt(w.Dir() + "SHIP.DAT", 0, "BBBB");
    tx.WriteAt(w.Dir() + "SHIP.DAT", 4, "AAAA");
    return tx.Commit();
  });
  ASSERT_EQ(status, testing::kKilled);
  EXPECT_EQ(ReadBytes(w / "SHIP.DAT"), "BBBBBBBB");
  EXPECT_EQ(testing::JournalsIn(state.Path() + "/vosk"), 1);
  std::vector<std::string> rolled;
  EXPECT_EQ(RecoverJournals(w.fs, w.Dir(), rolled), 0);
  EXPECT_EQ(rolled, std::vector<std::string>{"SHIP.DAT"});
  EXPECT_EQ(ReadBytes(w / "SHIP.DAT"), "AAAABBBB");
  EXPECT_EQ(testing::JournalsIn(state.Path() + "/vosk"), 0);
  unsetenv("XDG_STATE_HOME");
}

TEST(WriteTransaction, KilledAtAnyStepEveryFileIsBeforeOrAfter) {
  const std::map<std::string, std::string> before = {
      {"SHIP.DAT", "AAAABBBBCCCC"}, {"IGM1.DAT", "one\r\ntwo\r\n"}, {"NODE1.DAT", "node"}};
  const std::map<std::string, std::string> after = {{"SHIP.DAT", "CCCCBBBBAAAA"},
                                                    {"IGM1.DAT", "one\r\n"},
                                                    {"IGM2.DAT", "two\r\n"},
                                                    {"NODE1.DAT", "a longer node file"}};
  int finished = 0, killedAfter = 0;
  for (int step = 1; finished == 0; ++step) {
    ASSERT_LT(step, 50);
    World w;
    for (auto& [name, bytes] : before) WriteBytes(w / name, bytes);
    int status = testing::RunKilledAt(step, [&] {
      WriteTransaction tx(w.fs, w.Dir());
      tx.WriteAt(w.Dir() + "SHIP.DAT", 0, "CCCC");
      tx.WriteAt(w.Dir() + "SHIP.DAT", 8, "AAAA");
      tx.AppendLine(w.Dir() + "IGM2.DAT", "two");
      tx.Replace(w.Dir() + "IGM1.DAT", "one\r\n");
      tx.Replace(w.Dir() + "NODE1.DAT", "a longer node file");
      return tx.Commit();
    });
    if (status == 0) finished = step;
    ASSERT_TRUE(status == 0 || status == testing::kKilled) << status;
    std::vector<std::string> rolled;
    EXPECT_EQ(RecoverJournals(w.fs, w.Dir(), rolled), 0);
    auto now = testing::FilesIn(w.dir.Path());
    EXPECT_TRUE(now == before || now == after) << "killed at step " << step;
    if (status != 0 && now == after) ++killedAfter;
    if (step <= 3) {
      EXPECT_TRUE(rolled.empty()) << "no file changed before the journal was flushed";
    }
  }
  // Only the last step, the journal's removal, ends with every change made.
  EXPECT_EQ(killedAfter, 1);
  EXPECT_GT(finished, 8);
}

// Bytes that are several journal and copy blocks (1 MB) long and not a
// multiple of them, different at every position for each `seed`.
std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 4093) & 0xFF);
  return s;
}

// A work file holding `bytes`, open for the transaction to read from.
struct SourceFile {
  TempDir dir;
  int fd = -1;
  explicit SourceFile(const std::string& bytes) {
    WriteBytes(dir / "work", bytes);
    fd = open((dir / "work").c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~SourceFile() { close(fd); }
};

TEST(WriteTransaction, StreamedChangesKilledAtAnyStepAreBeforeOrAfter) {
  const size_t big = (2u << 20) + 517;
  const std::map<std::string, std::string> before = {{"PLANETS.DAT", Pattern(big, 1)},
                                                     {"TRADER.DAT", Pattern(big, 2)}};
  const std::string planets = Pattern(big + 1000, 3), trader = Pattern(big, 4);
  std::map<std::string, std::string> after = before;
  after["PLANETS.DAT"] = planets;
  after["TRADER.DAT"].replace(1, (1u << 20) + 9, trader, 5, (1u << 20) + 9);
  after["NEW.DAT"] = trader.substr(0, 300);
  SourceFile p(planets), t(trader);
  int finished = 0, killedAfter = 0;
  for (int step = 1; finished == 0; ++step) {
    ASSERT_LT(step, 30);
    World w;
    for (auto& [name, bytes] : before) WriteBytes(w / name, bytes);
    int status = testing::RunKilledAt(step, [&] {
      WriteTransaction tx(w.fs, w.Dir());
      tx.ReplaceFrom(w.Dir() + "PLANETS.DAT", p.fd, static_cast<int64_t>(planets.size()));
      tx.WriteFrom(w.Dir() + "TRADER.DAT", 1, t.fd, 5, (1 << 20) + 9);
      tx.ReplaceFrom(w.Dir() + "NEW.DAT", t.fd, 300);
      return tx.Commit();
    });
    if (status == 0) finished = step;
    ASSERT_TRUE(status == 0 || status == testing::kKilled) << status;
    std::vector<std::string> rolled;
    EXPECT_EQ(RecoverJournals(w.fs, w.Dir(), rolled), 0);
    auto now = testing::FilesIn(w.dir.Path());
    EXPECT_TRUE(now == before || now == after) << "killed at step " << step;
    if (status != 0 && now == after) ++killedAfter;
  }
  EXPECT_EQ(killedAfter, 1);
  // Created, written, flushed; three copies; three files flushed; removed:
  // a kill at step 11 never comes.
  EXPECT_EQ(finished, 11);
}

TEST(WriteTransaction, AFailedStreamedCopyRollsBackFromTheJournal) {
  World w;
  const std::string old = Pattern((2u << 20) + 3, 5), other = "unchanged";
  WriteBytes(w / "PLANETS.DAT", old);
  WriteBytes(w / "TRADER.DAT", other);
  const std::string fresh = Pattern(old.size(), 6);
  SourceFile src(fresh);
  {
    // The same content: nothing to write, no journal.
    WriteTransaction tx(w.fs, w.Dir());
    SourceFile same(old);
    tx.ReplaceFrom(w.Dir() + "PLANETS.DAT", same.fd, static_cast<int64_t>(old.size()));
    EXPECT_EQ(tx.Commit(), 0);
  }
  WriteTransaction tx(w.fs, w.Dir());
  tx.ReplaceFrom(w.Dir() + "PLANETS.DAT", src.fd, static_cast<int64_t>(fresh.size()));
  // The work file ends before the bytes asked for: the copy fails after
  // PLANETS.DAT was changed.
  tx.WriteFrom(w.Dir() + "TRADER.DAT", 0, src.fd, static_cast<int64_t>(fresh.size()) - 2, 5);
  EXPECT_NE(tx.Commit(), 0);
  EXPECT_EQ(tx.FailedFile(), "TRADER.DAT");
  EXPECT_EQ(ReadBytes(w / "PLANETS.DAT"), old);
  EXPECT_EQ(ReadBytes(w / "TRADER.DAT"), other);
  EXPECT_EQ(testing::JournalsIn(w.dir.Path()), 0);
}

TEST(RecoverJournals, LeavesTheJournalOfAMakerThatStillRuns) {
  World w;
  WriteBytes(w / "SHIP.DAT", "AAAABBBB");
  // The maker stops (SIGSTOP) after its first record: it runs, its change is
  // half made, and its journal is not touched.
  setenv("VOSK_WRITE_FAULT_SIGNAL", "STOP", 1);
  pid_t maker = fork();
  if (maker == 0) {
    setenv("VOSK_WRITE_FAULT_STEP", "4", 1);
    WriteTransaction tx(w.fs, w.Dir());
    tx.WriteAt(w.Dir() + "SHIP.DAT", 0, "BBBB");
    tx.WriteAt(w.Dir() + "SHIP.DAT", 4, "AAAA");
    _exit(tx.Commit());
  }
  unsetenv("VOSK_WRITE_FAULT_SIGNAL");
  int status = 0;
  ASSERT_EQ(waitpid(maker, &status, WUNTRACED), maker);
  ASSERT_TRUE(WIFSTOPPED(status));
  std::vector<std::string> rolled;
  EXPECT_EQ(RecoverJournals(w.fs, w.Dir(), rolled), 0);
  EXPECT_TRUE(rolled.empty());
  EXPECT_EQ(ReadBytes(w / "SHIP.DAT"), "BBBBBBBB");
  EXPECT_EQ(testing::JournalsIn(w.dir.Path()), 1);
  // Once it is gone, the next start rolls it back.
  kill(maker, SIGKILL);
  waitpid(maker, &status, 0);
  EXPECT_EQ(RecoverJournals(w.fs, w.Dir(), rolled), 0);
  EXPECT_EQ(rolled, std::vector<std::string>{"SHIP.DAT"});
  EXPECT_EQ(ReadBytes(w / "SHIP.DAT"), "AAAABBBB");
  EXPECT_EQ(testing::JournalsIn(w.dir.Path()), 0);
}

TEST(RetryWhileLocked, APermissionErrorIsNotWaitedFor) {
  World w;
  WriteBytes(w / "SHIP.DAT", "AAAA");
  chmod(w.dir.Path().c_str(), 0755);
  chmod((w / "SHIP.DAT").c_str(), 0644);
  int code = AsNobody([&] {
    dos::File f;
    int rc = RetryWhileLocked(w.fs, "SHIP.DAT", [&] { return dos::OpenExisting(w / "SHIP.DAT", 0x12, f); });
    return rc == 5 && w.m.delays == 0 ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace vosk
