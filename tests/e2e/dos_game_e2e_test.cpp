// A real DOS program, as the game runs under DOSBox, keeps GAME.DAT and
// SHIP.DAT open and writes to them while voskset saves its own changes of
// the same files: both programs' bytes stand in the files.  (When voskset
// replaced files by a rename, the DOS program went on writing into the
// removed old file, and its bytes were lost.)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/game_dir.hpp"
#include "ship_image.hpp"
#include "tmux.hpp"

extern char** environ;

namespace vosk {
namespace {

using e2e::kShipSize;
using e2e::Ship;
using e2e::Tmux;
using testing::TempGameDir;

constexpr size_t kStartMoney = 203;  // GAME.DAT, 32-bit

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
  return v;
}

// Runs HOLDWRIT.COM in `dir` under headless DOSBox; the pid to wait for.
pid_t StartDosProgram(const std::string& dir) {
  const std::string conf = dir + "/dosbox.conf";
  TempGameDir::WriteFile(conf,
                         "[sdl]\nfullscreen=false\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                         "[midi]\nmpu401=none\n[cpu]\ncycles=max\n");
  const std::string mount = "mount c " + dir;
  std::vector<std::string> args = {"dosbox", "-conf", conf, "-noconsole", "-c", mount, "-c", "c:",
                                   "-c", "HOLDWRIT.COM", "-c", "exit"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + dir,
                                  std::string("PATH=") + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "dosbox", &io, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&io);
  return pid;
}

TEST(DosGameInTmux, TheDosProgramsWritesAndVosksetsSavesBothStand) {
  VOSK_REQUIRE_TMUX();
  if (!OnPath("dosbox") || !OnPath("nasm")) GTEST_SKIP() << "dosbox and nasm are needed (tools/ensure-build-tools)";
  TempGameDir dir;
  std::string ships;
  ASSERT_TRUE(e2e::MakeShipGame(dir, ships));
  const std::string source = std::string(VOSK_SOURCE_DIR) + "/tests/e2e/dos/holdwrite.asm";
  const std::string program = (dir.Path() / "HOLDWRIT.COM").string();
  ASSERT_EQ(std::system(("nasm -f bin '" + source + "' -o '" + program + "'").c_str()), 0);
  const std::string gameBefore = TempGameDir::ReadFile(dir.Path() / "GAME.DAT");

  // The DOS program opens both files and writes to them about 8 seconds
  // later; voskset edits ship 1 and the start money, and saves, meanwhile.
  const pid_t dos = StartDosProgram(dir.Path().string());
  ASSERT_GT(dos, 0);
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // DOSBox starts and opens the files
  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(t.WaitForText("(G)ame Options"));
  t.SendText("c");
  ASSERT_TRUE(t.WaitForText("VOSK SHIP EDITOR"));
  t.SendText("f");
  t.SendText("7654321");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForRow(21, "  (F) Price is 7654321"));
  t.SendText("q");
  ASSERT_TRUE(t.WaitForText("(G)ame Options"));
  t.SendText("g");
  ASSERT_TRUE(t.WaitForText("(K) $$$ new players start out with is"));
  t.SendText("k");
  t.SendText("7777");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForText("(K) $$$ new players start out with is 7777"));
  t.SendText("q");
  ASSERT_TRUE(t.WaitForText("(G)ame Options"));
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);
  const auto saved = std::chrono::steady_clock::now();
  int status = 0;
  ASSERT_EQ(waitpid(dos, &status, 0), dos);
  ASSERT_TRUE(WIFEXITED(status));
  // voskset saved while the DOS program still held the files open, before
  // it wrote.
  EXPECT_LT(saved - started, std::chrono::seconds(8));

  const std::string game = TempGameDir::ReadFile(dir.Path() / "GAME.DAT");
  ASSERT_EQ(game.size(), gameBefore.size());
  EXPECT_EQ(game.substr(0, 5), "DOS!!");
  EXPECT_EQ(Le32(game, kStartMoney), 7777u);
  std::string expectedGame = gameBefore;
  expectedGame.replace(0, 5, "DOS!!");
  expectedGame.replace(kStartMoney, 4, game, kStartMoney, 4);
  EXPECT_EQ(game, expectedGame) << "no other byte of GAME.DAT changed";

  std::string expectedShips = Ship('\x11', "Scout", 7654321) + ships.substr(kShipSize);
  expectedShips.replace(246, 5, "DOS!!");
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "SHIP.DAT"), expectedShips);
}

}  // namespace
}  // namespace vosk
