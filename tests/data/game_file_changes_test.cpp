// Changes of the game's files as the editors make them, through the write
// path: all or nothing across kills, only the sysop's own fields written
// back, and no step that fails in silence.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "data/game_settings_file.hpp"
#include "data/igm_file.hpp"
#include "data/planet_file.hpp"
#include "data/record_file.hpp"
#include "data/ship_file.hpp"
#include "data/trader_files.hpp"
#include "fileio/write_path.hpp"
#include "platform/dos_peer.hpp"
#include "support/immutable.hpp"
#include "support/fake_machine.hpp"
#include "support/game_dir.hpp"
#include "support/write_path_support.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

using Files = std::map<std::string, std::string>;

// Each record image is concatenated into whole file contents below, so a file of three records is
// three images back to back.
template <class R>
std::string Bytes(const R& r) {
  return RecordBytes(r);
}

// Starts from the default ship model so that two ships built here differ only in their model, and
// their images differ only there.
ShipRecord Ship(const char* model) {
  ShipRecord s;
  SetDefaultShipModel(s);
  s.Set(ship::Model, model);
  return s;
}

// Population is fixed at 1234 so that planets built here differ only by name.
PlanetRecord Planet(const char* name) {
  PlanetRecord p;
  p.Set(planet::Name, name);
  p.Set(planet::Population, 1234);
  return p;
}

// `before` and `after` map a name under the game directory to that file's whole content, and the
// directory is compared to them as a whole. `queue` only adds the change to the transaction; the
// test commits it.
struct MultiStepCase {
  const char* name;
  Files before;
  Files after;
  std::function<void(WriteTransaction&, const Game&)> queue;
};

// A ship swap, an IGM move and a planet-file reset, each killed at every
// step of its commit and rolled back by the next start: every file is then
// wholly before or wholly after, and no journal is left.
TEST(GameFileChanges, KilledAtAnyStepEveryFileIsBeforeOrAfter) {
  // Ship swap, traced: SHIP.DAT holds One, Two, Three. Writing Three to record 1 and One to record
  // 3 gives Three, Two, One, so records are counted from 1 and record 2 is untouched.
  const std::string one = Bytes(Ship("One")), two = Bytes(Ship("Two")), three = Bytes(Ship("Three"));
  const std::string p1 = Bytes(Planet("Earth")), p2 = Bytes(Planet("Mars")), p3 = Bytes(Planet("Venus"));
  const std::vector<MultiStepCase> cases = {
      {"ship swap",
       {{"SHIP.DAT", one + two + three}},
       {{"SHIP.DAT", three + two + one}},
       [&](WriteTransaction& tx, const Game& g) {
         QueueShipRecord(tx, g, 1, Ship("Three"));
         QueueShipRecord(tx, g, 3, Ship("One"));
       }},
      {"IGM move",
       {{"MAIL/IGM1.DAT", "A|a|\r\nB|b|\r\n"}, {"MAIL/IGM2.DAT", "C|c|"}},
       {{"MAIL/IGM1.DAT", "A|a|\r\n"}, {"MAIL/IGM2.DAT", "C|c|\r\nB|b|\r\n"}},
       [&](WriteTransaction& tx, const Game&) {
         // Only slot 1 keeps A, so rewriting IGM1 drops B. IGM2 starts as "C|c|" with no line end,
         // and the expected result shows the append ending that last line before it adds B.
         IgmSlots source;
         source[0] = {"A", "a", ""};
         QueueIgmAppend(tx, IgmFileName(2), {"B", "b", ""});
         QueueIgmRewrite(tx, IgmFileName(1), source);
       }},
      {"IGM move to a planet without a file",
       {{"MAIL/IGM1.DAT", "A|a|\r\n"}},
       {{"MAIL/IGM1.DAT", ""}, {"MAIL/IGM3.DAT", "A|a|\r\n"}},
       [&](WriteTransaction& tx, const Game&) {
         // IGM3 does not exist beforehand, so the append must create it. Rewriting IGM1 from empty
         // slots must leave an empty file rather than delete it.
         QueueIgmAppend(tx, IgmFileName(3), {"A", "a", ""});
         QueueIgmRewrite(tx, IgmFileName(1), IgmSlots{});
       }},
      {"planet reset",
       {{"PLANETS.DAT", p1 + p2 + p3}},
       {{"PLANETS.DAT", p2}},
       [&](WriteTransaction& tx, const Game& g) { QueuePlanetReset(tx, g, Planet("Mars")); }},
  };
  // Each step gets a fresh directory and game. The commit is killed at that step, the next start's
  // journal recovery runs, and the files are checked.
  for (const MultiStepCase& c : cases) {
    int killedAfter = 0;
    // The loop ends only at the first step the commit outlives, where it returns 0. The bound of
    // 40 makes a commit that never finishes fail the test instead of looping forever.
    for (int step = 1;; ++step) {
      ASSERT_LT(step, 40) << c.name;
      TempGameDir dir;
      std::filesystem::create_directory(dir.Path() / "MAIL");
      for (const auto& [name, bytes] : c.before) TempGameDir::WriteFile(dir.Path() / name, bytes);
      FakeMachine m;
      Game game(m, dir.Dir());
      const int status = RunKilledAt(step, [&] {
        WriteTransaction tx(game.files, game.programDir);
        c.queue(tx, game);
        return tx.Commit();
      });
      // Only these two outcomes are expected: the commit ran to the end, or the kill came first.
      ASSERT_TRUE(status == 0 || status == kKilled) << c.name << " " << status;
      std::vector<std::string> rolled;
      // Recovery must succeed after every kill, including a kill that leaves nothing to roll back.
      ASSERT_EQ(RecoverJournals(game.files, game.programDir, rolled), 0) << c.name;
      const Files now = FilesIn(dir.Path().string());
      EXPECT_TRUE(now == c.before || now == c.after) << c.name << ", killed at step " << step;
      // Counts the kills that still leave the whole change made.
      if (status == kKilled && now == c.after) ++killedAfter;
      // Once the commit runs to the end, the files must be exactly `after`, and the later steps
      // need no run.
      if (status == 0) {
        EXPECT_EQ(now, c.after) << c.name;
        break;
      }
    }
    EXPECT_EQ(killedAfter, 1) << c.name << ": only a kill after the journal's removal leaves the change made";
  }
}

// Members are built in declaration order, so `dir` and `m` exist before `game` is made from them.
class GameDatTest : public ::testing::Test {
 protected:
  TempGameDir dir;
  FakeMachine m;
  Game game{m, dir.Dir()};

  std::string OnDisk() const { return TempGameDir::ReadFile(dir.Path() / "GAME.DAT"); }
  // Reads GAME.DAT back as a settings record. The copy expects the file to hold exactly one
  // settings image.
  GameSettings Saved() const {
    GameSettings s;
    const std::string bytes = OnDisk();
    std::copy(bytes.begin(), bytes.end(), s.Bytes().begin());
    return s;
  }
  // Another program's change of one field while voskset runs.
  void ElsewhereSet(int32_t startMoney) {
    // Starts from what is on disk, so only StartMoney differs from the last save.
    GameSettings other = Saved();
    other.Set(game::StartMoney, startMoney);
    TempGameDir::WriteFile(dir.Path() / "GAME.DAT", Bytes(other));
  }
  // The values written here and read into `game` are the baseline that later saves compare
  // against: StartMoney 5000 and MaxBankMoney 100.
  void SetUp() override {
    GameSettings s;
    s.Set(game::StartMoney, 5000);
    s.Set(game::MaxBankMoney, 100);
    TempGameDir::WriteFile(dir.Path() / "GAME.DAT", Bytes(s));
    ReadGameSettings(game);
  }
};

TEST_F(GameDatTest, LeavingWithNoChangeWritesNothing) {
  // The modification time is set to 1,000,000 seconds, and set again after the other program's
  // write, so any write by the save would show as a newer time.
  struct timespec old[2] = {{1'000'000, 0}, {1'000'000, 0}};
  utimensat(AT_FDCWD, (dir.Path() / "GAME.DAT").c_str(), old, 0);
  ElsewhereSet(7777);  // voskdata import meanwhile
  utimensat(AT_FDCWD, (dir.Path() / "GAME.DAT").c_str(), old, 0);
  // The sysop changed nothing, so the save must neither touch the file nor undo the other
  // program's 7777.
  SaveGameSettings(game);
  struct stat st;
  stat((dir.Path() / "GAME.DAT").c_str(), &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000);
  EXPECT_EQ(Saved().Get(game::StartMoney), 7777);
}

TEST_F(GameDatTest, AnotherProgramsChangeSurvivesTheSysopsChangeOfAnotherField) {
  ElsewhereSet(7777);
  game.settings.Set(game::MaxBankMoney, 999);
  game.settings.Set(game::BbsName, "New Board");
  SaveGameSettings(game);
  EXPECT_EQ(Saved().Get(game::StartMoney), 7777);
  EXPECT_EQ(Saved().Get(game::MaxBankMoney), 999);
  EXPECT_EQ(Saved().Get(game::BbsName), "New Board");

  // Both changed the same field: the sysop's value wins.  And a second save
  // merges against what the first one wrote.
  ElsewhereSet(1);
  // Both sides changed StartMoney: the other program wrote 1, the sysop wrote 42, and 42 is kept.
  game.settings.Set(game::StartMoney, 42);
  SaveGameSettings(game);
  EXPECT_EQ(Saved().Get(game::StartMoney), 42);
  // The sysop has not touched StartMoney since the last save. Its baseline is now the 42 that save
  // wrote, so the other program's 3 survives.
  ElsewhereSet(3);
  SaveGameSettings(game);
  EXPECT_EQ(Saved().Get(game::StartMoney), 3);
}

// A three-way merge. `read` is what the editor loaded, `played` is on disk now, and `mine` is the
// sysop's copy. Handle and cargo item 1, which only the sysop changed, come from `mine`; money and
// cargo item 2 come from disk.
TEST(GameFileChanges, APlayerRecordWriteBackKeepsTheGamesChangeOfOtherFields) {
  TempGameDir dir;
  FakeMachine m;
  Game game(m, dir.Dir());
  PlayerRecord read;
  read.Set(player::Handle, "Ann");
  read.Set(player::SpaceBucks, 500);
  read.Set(player::Cargo, 1, 5);
  // Record 1 is empty, so the merge at record 2 must find Ann at index 1 of the file's records.
  TempGameDir::WriteFile(dir.Path() / "TRADER.DAT", Bytes(PlayerRecord{}) + Bytes(read));
  // The player plays on another node: money and another cargo item change.
  PlayerRecord played = read;
  played.Set(player::SpaceBucks, 900);
  played.Set(player::Cargo, 2, 7);
  TempGameDir::WriteFile(dir.Path() / "TRADER.DAT", Bytes(PlayerRecord{}) + Bytes(played));
  // The sysop renamed them and set cargo item 1.
  PlayerRecord mine = read;
  mine.Set(player::Handle, "Anne");
  mine.Set(player::Cargo, 1, 9);
  WriteTransaction tx(game.files, game.programDir);
  QueuePlayerMerge(tx, game, 2, read, mine);
  CommitOrThrow(tx);
  PlayerRecord now = WholeRecords<PlayerRecord>(dir.Path() / "TRADER.DAT").at(1);
  EXPECT_EQ(now.Get(player::Handle), "Anne");
  EXPECT_EQ(now.Get(player::SpaceBucks), 900);
  EXPECT_EQ(now.Get(player::Cargo, 1), 9);
  EXPECT_EQ(now.Get(player::Cargo, 2), 7);
}

// An IGM move whose target cannot take the entry: the source keeps it, and
// the failure names the target.
TEST(GameFileChanges, AnIgmMoveToATargetThatCannotBeWrittenKeepsTheSource) {
  // There are two ways the target can refuse the append: another program holds it open, or the
  // file carries the immutable flag.
  enum class Target { Held, Immutable };
  for (Target target : {Target::Held, Target::Immutable}) {
    TempGameDir dir;
    std::filesystem::create_directory(dir.Path() / "MAIL");
    const std::string source = "A|a|\r\nB|b|\r\n";
    TempGameDir::WriteFile(dir.Path() / "MAIL/IGM1.DAT", source);
    TempGameDir::WriteFile(dir.Path() / "MAIL/IGM2.DAT", "C|c|\r\n");
    FakeMachine m;
    Game game(m, dir.Dir());
    std::unique_ptr<Peer> holder;
    const std::string targetPath = (dir.Path() / "MAIL/IGM2.DAT").string();
    if (target == Target::Held) {
      // The holder keeps IGM2 open until the end of this iteration, where the unique_ptr is
      // destroyed.
      holder = std::make_unique<Peer>(targetPath, 0x12);
    } else if (!testing::SetImmutable(targetPath, true)) {
      // GTEST_SKIP ends the whole test, but only after the Held case has already run.
      GTEST_SKIP() << "chattr +i is not available here";
    }
    IgmSlots rest;
    rest[0] = {"A", "a", ""};
    WriteTransaction tx(game.files, "");
    QueueIgmAppend(tx, IgmFileName(2), {"B", "b", ""});
    QueueIgmRewrite(tx, IgmFileName(1), rest);
    // The failure comes from the first queued step, and the file is named the way the game names
    // it, with a backslash.
    EXPECT_EQ(tx.Commit(), dos::kAccessDenied);
    EXPECT_EQ(tx.FailedFile(), "MAIL\\IGM2.DAT");
    EXPECT_EQ(tx.FailedReason(), target == Target::Held ? "in use by another program" : "permission denied");
    // Only the held file is waited on, and it is recorded in the fake machine's delays; the
    // immutable file fails at once.
    EXPECT_EQ(m.delays, target == Target::Held ? 10'000 : 0);
    // The flag comes off before the checks, so the file can be removed with the directory
    // afterwards.
    if (target == Target::Immutable) testing::SetImmutable(targetPath, false);
    // Both files stay byte for byte as they were: because the append to IGM2 failed, the rewrite
    // of IGM1 must not happen either.
    EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "MAIL/IGM1.DAT"), source);
    EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "MAIL/IGM2.DAT"), "C|c|\r\n");
  }
}

}  // namespace
}  // namespace vosk
