// voskset against a real DOS program that holds the game's files, as the game
// does on a node run under DOSBox: the program (tests/e2e/dos/peer.asm,
// assembled here with nasm) opens GAME.DAT and a second file read/write,
// deny none, holds them, and writes its bytes through those handles when the
// test says go.  Whatever voskset saved or voskdata imported meanwhile, the
// DOS program's bytes and the sysop's change must both stand in the file
// everybody sees.
//
// DOSBox (Debian's 0.74) runs headless with SDL's dummy drivers:
//
//   HOME=<tools> SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
//   dosbox -conf <tools>/dosbox.conf -c "mount c <game dir>"
//          -c "mount d <tools>" -c "c:" -c "d:\peer.com > d:\PEER.LOG" -c exit
//
// with the configuration of kDosboxConf (a fixed cycle count, no sound, no
// devices, no extended memory).  HOME points into the tools directory so
// that DOSBox leaves the user's own configuration alone.  A run takes about
// 0.7 s to the open, and the program ends within a timer tick of "go".
// DOSBox keeps a host file open (a C stream) for as long as the DOS handle
// is open, so /proc/<pid>/fd shows which file the program writes into: the
// tests check that it is the one in the game directory before and after
// voskset ran.
//
// The go signal is the first byte of D:\GO.FLG, a file made before DOSBox
// starts (DOSBox caches directory listings), read afresh each tick.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Tmux;
using testing::TempGameDir;

constexpr const char* kDosboxConf =
    "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\nwaitonerror=false\n"
    "[dosbox]\nmachine=vgaonly\nmemsize=1\n"
    "[render]\nframeskip=10\n"
    "[cpu]\ncore=normal\ncputype=386\ncycles=fixed 2000\n"
    "[mixer]\nnosound=true\n"
    "[midi]\nmpu401=none\nmididevice=none\n"
    "[sblaster]\nsbtype=none\noplmode=none\n"
    "[gus]\ngus=false\n"
    "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
    "[joystick]\njoysticktype=none\n"
    "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n"
    "[dos]\nxms=false\nems=false\numb=false\nkeyboardlayout=none\n"
    "[ipx]\nipx=false\n"
    "[autoexec]\n";

constexpr size_t kPlayerSize = 689;
constexpr size_t kSpaceBucks = 424;          // int32 in a player record
constexpr size_t kLastMaintenanceDay = 40;   // uint16 in GAME.DAT
constexpr size_t kStartMoney = 203;          // int32 in GAME.DAT

std::string Int32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
          static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
}

// Texts joined with append: GCC 12 warns falsely on "x" + std::string&&.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

std::string Patched(std::string bytes, size_t at, const std::string& with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

// Every file of a directory tree by its path inside it, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = TempGameDir::ReadFile(e.path());
  return files;
}

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string h;
  for (unsigned char c : bytes) h.append(h.empty() ? "" : " ").append({digits[c >> 4], digits[c & 15]});
  return h;
}

// How a directory's files differ from the expected ones: each missing,
// extra or different file, with its first run of differing bytes; empty
// when they are the same.
std::string Differences(const std::map<std::string, std::string>& actual,
                        const std::map<std::string, std::string>& expected) {
  std::string out;
  for (const auto& [name, want] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) {
      out.append(name).append(": missing\n");
      continue;
    }
    const std::string& got = it->second;
    if (got == want) continue;
    if (got.size() != want.size()) {
      out.append(name).append(": ").append(std::to_string(got.size())).append(" bytes, expected ")
          .append(std::to_string(want.size())).append("\n");
      continue;
    }
    size_t from = 0;
    while (got[from] == want[from]) ++from;
    size_t to = from;
    while (to < got.size() && to < from + 16 && got[to] != want[to]) ++to;
    out.append(name).append(": at ").append(std::to_string(from)).append(" ")
        .append(Hex(std::string_view(got).substr(from, to - from))).append(", expected ")
        .append(Hex(std::string_view(want).substr(from, to - from))).append("\n");
  }
  for (const auto& [name, bytes] : actual)
    if (!expected.count(name)) out.append(name).append(": not expected\n");
  return out;
}

bool Runs(const std::vector<std::string>& argv) { return e2e::RunCommand(argv).status == 0; }

// Why the DOS peer cannot run here, or empty when it can.
std::string MissingTool() {
  if (!e2e::TmuxAvailable()) return "tmux is not installed";
  if (!Runs({"nasm", "-v"})) return "nasm is not installed (tools/ensure-build-tools installs it)";
  if (!Runs({"dosbox", "-version"})) return "dosbox is not installed (tools/ensure-build-tools installs it)";
  return {};
}

#define VOSK_REQUIRE_DOS_PEER()                                    \
  if (const std::string missing = MissingTool(); !missing.empty()) \
  GTEST_SKIP() << missing

// What the DOS program writes once told to go: bytes at an offset of GAME.DAT
// and of a second file.
struct PeerWrites {
  size_t gameOffset = kLastMaintenanceDay;
  std::string gameBytes = std::string("\x03\x08", 2);  // day 2051, the game's maintenance
  std::string file2 = "TRADER.DAT";
  size_t file2Offset = kPlayerSize + kSpaceBucks;      // player 2's money
  std::string file2Bytes = Int32(123456);
  int openMode = 0x42;  // both files: read/write, deny none
};

// The bytes as a nasm db list.
std::string DbList(const std::string& bytes) {
  std::string list;
  for (unsigned char c : bytes) list.append(list.empty() ? "" : ",").append(std::to_string(c));
  return list;
}

// The DOS program under DOSBox, from its start to its end; the destructor
// kills a DOSBox that still runs.
class DosPeer {
 public:
  DosPeer(const fs::path& gameDir, const PeerWrites& w) : gameDir_(gameDir), writes_(w) {
    std::string tmpl = (fs::temp_directory_path() / "vosk-dos-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      ADD_FAILURE() << "cannot make the DOS program's directory";
      return;
    }
    tools_ = tmpl;
    TempGameDir::WriteFile(tools_ / "GO.FLG", std::string(1, '\0'));
    TempGameDir::WriteFile(tools_ / "dosbox.conf", kDosboxConf);
    const e2e::CommandResult nasm = e2e::RunCommand(
        {"nasm", "-f", "bin", "-o", (tools_ / "PEER.COM").string(),
         Join({"-DGAME_OFS=", std::to_string(w.gameOffset)}), Join({"-DGAME_DATA=", DbList(w.gameBytes)}),
         Join({"-DFILE2='", w.file2, "'"}), Join({"-DFILE2_OFS=", std::to_string(w.file2Offset)}),
         Join({"-DFILE2_DATA=", DbList(w.file2Bytes)}), Join({"-DOPEN_MODE=", std::to_string(w.openMode)}),
         Join({VOSK_SOURCE_DIR, "/tests/e2e/dos/peer.asm"})});
    if (nasm.status != 0) {
      ADD_FAILURE() << "nasm did not assemble peer.asm";
      return;
    }
    Start();
  }
  ~DosPeer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!tools_.empty()) fs::remove_all(tools_, ec);
  }
  DosPeer(const DosPeer&) = delete;
  DosPeer& operator=(const DosPeer&) = delete;

  // Waits until the program holds both files open, as DOSBox's own open
  // host files show, and notes which files they are.
  ::testing::AssertionResult WaitHolding() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(tools_ / "OPEN.FLG")) {
      if (pid_ <= 0 || Exited() || std::chrono::steady_clock::now() > deadline)
        return ::testing::AssertionFailure() << "the DOS program did not open its files" << Log();
      std::this_thread::sleep_for(20ms);
    }
    gameHeld_ = HeldInode("GAME.DAT");
    file2Held_ = HeldInode(writes_.file2);
    if (!gameHeld_ || !file2Held_)
      return ::testing::AssertionFailure() << "DOSBox has no host file open for GAME.DAT and "
                                           << writes_.file2 << Log();
    if (*gameHeld_ != InodeOf("GAME.DAT") || *file2Held_ != InodeOf(writes_.file2))
      return ::testing::AssertionFailure() << "DOSBox holds other files than the game directory's";
    return ::testing::AssertionSuccess();
  }

  // True once the program has written, closed and ended.
  bool Done() const { return fs::exists(tools_ / "DONE.FLG"); }

  // Tells the program to write, and waits for it and DOSBox to end.
  ::testing::AssertionResult GoAndWaitDone() {
    const int fd = open((tools_ / "GO.FLG").c_str(), O_WRONLY | O_CLOEXEC);
    const bool told = fd >= 0 && pwrite(fd, "\1", 1, 0) == 1;
    if (fd >= 0) close(fd);
    if (!told) return ::testing::AssertionFailure() << "cannot write GO.FLG";
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!Exited()) {
      if (std::chrono::steady_clock::now() > deadline)
        return ::testing::AssertionFailure() << "DOSBox did not end" << Log();
      std::this_thread::sleep_for(20ms);
    }
    if (!Done()) return ::testing::AssertionFailure() << "the DOS program did not finish" << Log();
    return ::testing::AssertionSuccess();
  }

  // The files that the program held and wrote through but that are no
  // longer the game directory's (replaced, not changed in place), by name.
  std::string Replaced() const {
    std::string names;
    if (!gameHeld_ || *gameHeld_ != InodeOf("GAME.DAT")) names.append("GAME.DAT ");
    if (!file2Held_ || *file2Held_ != InodeOf(writes_.file2)) names.append(writes_.file2 + " ");
    return names;
  }

  // The files as they should be after the program's writes.
  std::map<std::string, std::string> WithItsWrites(std::map<std::string, std::string> files) const {
    files["GAME.DAT"] = Patched(files["GAME.DAT"], writes_.gameOffset, writes_.gameBytes);
    files[writes_.file2] = Patched(files[writes_.file2], writes_.file2Offset, writes_.file2Bytes);
    return files;
  }

 private:
  void Start() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      if (!v.starts_with("HOME=") && !v.starts_with("SDL_")) env.emplace_back(v);
    }
    env.push_back(Join({"HOME=", tools_.string()}));
    env.emplace_back("SDL_VIDEODRIVER=dummy");
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    const std::vector<std::string> argv = {"dosbox", "-conf", (tools_ / "dosbox.conf").string(),
                                           "-c", Join({"mount c \"", gameDir_.string(), "\""}),
                                           "-c", Join({"mount d \"", tools_.string(), "\""}),
                                           "-c", "c:",
                                           "-c", "d:\\peer.com > d:\\PEER.LOG",
                                           "-c", "exit"};
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (tools_ / "dosbox.out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&pid_, "dosbox", &actions, nullptr, args.data(), envp.data()) != 0) {
      pid_ = 0;
      ADD_FAILURE() << "dosbox did not start";
    }
    posix_spawn_file_actions_destroy(&actions);
  }

  bool Exited() {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = 0;
    return true;
  }

  // The inode of the host file that DOSBox has open under this name.
  std::optional<ino_t> HeldInode(const std::string& name) const {
    const fs::path fds = Join({"/proc/", std::to_string(pid_), "/fd"});
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fds, ec)) {
      // A file removed since shows as "NAME (deleted)".
      const std::string target = fs::read_symlink(e.path(), ec).filename().string();
      if (target != name && target != name + " (deleted)") continue;
      struct stat st {};
      if (stat(e.path().c_str(), &st) == 0) return st.st_ino;
    }
    return std::nullopt;
  }

  ino_t InodeOf(const std::string& name) const {
    struct stat st {};
    return stat((gameDir_ / name).c_str(), &st) == 0 ? st.st_ino : 0;
  }

  std::string Log() const {
    return Join({"\nPEER.LOG: ", TempGameDir::ReadFile(tools_ / "PEER.LOG"), "\nDOSBox said:\n",
                 TempGameDir::ReadFile(tools_ / "dosbox.out")});
  }

  fs::path gameDir_, tools_;
  PeerWrites writes_;
  pid_t pid_ = 0;
  std::optional<ino_t> gameHeld_, file2Held_;
};

// A game directory as a sysop has it: the demo universe imported and
// voskset's first run done (it makes GAME.DAT), made once for the suite.
class DosPeerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!MissingTool().empty()) return;
    std::string tmpl = (fs::temp_directory_path() / "vosk-dos-game-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    ready_ = new fs::path(tmpl);
    ASSERT_EQ(e2e::RunCommand({e2e::BinaryPath("voskdata"), "import", std::string(VOSK_SOURCE_DIR) + "/demo/universe",
                               ready_->string()})
                  .status,
              0);
    Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(ready_->string()));
    ASSERT_TRUE(e2e::PastFirstRunToMenu(t));
    t.SendText("q");
    ASSERT_EQ(t.WaitExit(), 0);
    ASSERT_TRUE(fs::exists(*ready_ / "GAME.DAT"));
  }
  static void TearDownTestSuite() {
    if (!ready_) return;
    std::error_code ec;
    fs::remove_all(*ready_, ec);
    delete ready_;
    ready_ = nullptr;
  }
  void SetUp() override {
    VOSK_REQUIRE_DOS_PEER();
    ASSERT_TRUE(ready_) << "no game directory";
  }

  // A fresh copy of the ready game directory, with its files as they are.
  struct Game {
    TempGameDir dir;
    std::map<std::string, std::string> before;
    Game() {
      fs::copy(*ready_, dir.Path(), fs::copy_options::recursive);
      before = Files(dir.Path());
    }
    std::map<std::string, std::string> FilesNow() const { return Files(dir.Path()); }
  };

  static fs::path* ready_;
};
fs::path* DosPeerTest::ready_ = nullptr;

// The harness itself: without voskset, the DOS program's bytes land through
// the handles it held, and nothing else changes.
TEST_F(DosPeerTest, ItsWritesLandInTheFilesItHolds) {
  PeerWrites writes;
  writes.file2 = "PLANETS.DAT";
  writes.file2Offset = 2269 + 100;
  writes.file2Bytes = "DOS!!";
  Game game;
  DosPeer peer(game.dir.Path(), writes);
  ASSERT_TRUE(peer.WaitHolding());
  ASSERT_TRUE(peer.GoAndWaitDone());
  EXPECT_EQ(peer.Replaced(), "");
  EXPECT_EQ(Differences(game.FilesNow(), peer.WithItsWrites(game.before)), "");
}

// When the DOS program writes relative to voskset's run.
enum class PeerWritesWhen {
  AfterVosksetLeft,   // it held the files all through voskset's run
  WhileVosksetEdits,  // after voskset read the file, before it saves
};

struct OptionsCase {
  const char* name;
  bool changeStartMoney;  // else the sysop opens nothing and leaves with Q
  PeerWritesWhen when;
};

// Leaving voskset saves the game options; the game's own write to GAME.DAT,
// through the handle it held all along, stands next to the sysop's change.
TEST_F(DosPeerTest, SavingTheOptionsKeepsTheGamesWrite) {
  const OptionsCase cases[] = {
      {"changed StartMoney, game writes after Q", true, PeerWritesWhen::AfterVosksetLeft},
      {"no change, game writes after Q", false, PeerWritesWhen::AfterVosksetLeft},
      {"changed StartMoney, game writes before Q", true, PeerWritesWhen::WhileVosksetEdits},
      {"no change, game writes before Q", false, PeerWritesWhen::WhileVosksetEdits},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    DosPeer peer(game.dir.Path(), PeerWrites{});
    ASSERT_TRUE(peer.WaitHolding());

    Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(game.dir.Dir()));
    ASSERT_TRUE(t.WaitForRow(5, "\u221A (G)ame Options"));
    if (c.changeStartMoney) {
      t.SendText("g");
      ASSERT_TRUE(t.WaitForText("$$$ new players start out with is 1000"));
      t.SendText("k7777");
      t.SendKey("Enter");
      ASSERT_TRUE(t.WaitForText("$$$ new players start out with is 7777"));
      t.SendText("q");
      ASSERT_TRUE(t.WaitForRow(5, "\u221A (G)ame Options"));
    }
    if (c.when == PeerWritesWhen::WhileVosksetEdits) {
      ASSERT_TRUE(peer.GoAndWaitDone());
    }
    t.SendText("q");
    ASSERT_EQ(t.WaitExit(), 0) << t.Describe();
    if (c.when == PeerWritesWhen::AfterVosksetLeft) {
      ASSERT_FALSE(peer.Done()) << "the DOS program wrote before it was told to";
      ASSERT_TRUE(peer.GoAndWaitDone());
    }

    std::map<std::string, std::string> expected = peer.WithItsWrites(game.before);
    if (c.changeStartMoney) expected["GAME.DAT"] = Patched(expected["GAME.DAT"], kStartMoney, Int32(7777));
    EXPECT_EQ(peer.Replaced(), "") << "replaced while the game held them";
    EXPECT_EQ(Differences(game.FilesNow(), expected), "");
  }
}

struct RecordCase {
  const char* name;
  size_t peerOffset;  // in TRADER.DAT
  PeerWritesWhen when;
};

// A player record edited in voskset, and the game's own write to a record
// of the same file (another one, or another field of the same one): both
// stand, and so does the game's write to GAME.DAT.
TEST_F(DosPeerTest, ARecordEditKeepsTheGamesRecordWrite) {
  const RecordCase cases[] = {
      {"player 2's money, game writes after Q", kPlayerSize + kSpaceBucks, PeerWritesWhen::AfterVosksetLeft},
      {"player 2's money, game writes while player 1 is shown", kPlayerSize + kSpaceBucks,
       PeerWritesWhen::WhileVosksetEdits},
      {"player 1's money, game writes while player 1 is shown", kSpaceBucks, PeerWritesWhen::WhileVosksetEdits},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    PeerWrites writes;
    writes.file2Offset = c.peerOffset;
    DosPeer peer(game.dir.Path(), writes);
    ASSERT_TRUE(peer.WaitHolding());

    Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(game.dir.Dir()));
    ASSERT_TRUE(t.WaitForRow(5, "\u221A (G)ame Options"));
    t.SendText("u");
    ASSERT_TRUE(t.WaitForText("EDITTING PLAYER 1 OF"));
    ASSERT_TRUE(t.WaitForText("Player Name          : Starling"));
    t.SendText("a");
    t.SendText("Kingfish");
    t.SendKey("Enter");
    ASSERT_TRUE(t.WaitForText("Player Name          : Kingfish"));
    if (c.when == PeerWritesWhen::WhileVosksetEdits) {
      ASSERT_TRUE(peer.GoAndWaitDone());
    }
    t.SendText("q");
    ASSERT_TRUE(t.WaitForText("(U)se Player Editor"));
    t.SendText("q");
    ASSERT_EQ(t.WaitExit(), 0) << t.Describe();
    if (c.when == PeerWritesWhen::AfterVosksetLeft) {
      ASSERT_FALSE(peer.Done()) << "the DOS program wrote before it was told to";
      ASSERT_TRUE(peer.GoAndWaitDone());
    }

    std::map<std::string, std::string> expected = peer.WithItsWrites(game.before);
    expected["TRADER.DAT"] = Patched(expected["TRADER.DAT"], 0, std::string(1, 8) + "Kingfish");
    EXPECT_EQ(peer.Replaced(), "") << "replaced while the game held them";
    EXPECT_EQ(Differences(game.FilesNow(), expected), "");
  }
}

// voskdata import over a game directory while the game holds TRADER.DAT in
// compatibility mode: the imported file is the one the game goes on writing.
TEST_F(DosPeerTest, AnImportKeepsTheFilesTheGameHolds) {
  TempGameDir sources, fresh;
  fs::copy(fs::path(VOSK_SOURCE_DIR) / "demo" / "universe", sources.Path(), fs::copy_options::recursive);
  const fs::path players = sources.Path() / "players.txt";
  std::string text = TempGameDir::ReadFile(players);
  const size_t at = text.find("space bucks: 18450");
  ASSERT_NE(at, std::string::npos);
  TempGameDir::WriteFile(players, text.replace(at, 18, "space bucks: 20000"));
  const auto import = [&](const fs::path& into) {
    return e2e::RunCommand({e2e::BinaryPath("voskdata"), "import", sources.Path().string(), into.string()}).status;
  };
  ASSERT_EQ(import(fresh.Path()), 0);
  const std::map<std::string, std::string> imported = Files(fresh.Path());

  Game game;
  PeerWrites writes;
  writes.openMode = 0x02;
  DosPeer peer(game.dir.Path(), writes);
  ASSERT_TRUE(peer.WaitHolding());
  ASSERT_EQ(import(game.dir.Path()), 0);
  ASSERT_TRUE(peer.GoAndWaitDone());

  std::map<std::string, std::string> expected = game.before;
  for (const auto& [name, bytes] : imported) expected[name] = bytes;
  ASSERT_NE(expected["TRADER.DAT"], game.before["TRADER.DAT"]);
  EXPECT_EQ(peer.Replaced(), "") << "replaced while the game held them";
  EXPECT_EQ(Differences(game.FilesNow(), peer.WithItsWrites(expected)), "");
}

}  // namespace
}  // namespace vosk
