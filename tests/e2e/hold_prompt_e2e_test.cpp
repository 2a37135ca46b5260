// A game on another node holds SHIP.DAT while the sysop steps to the next
// ship model, in a real terminal with a real holder (sharelock): the bottom
// row says what is waited for, the prompt comes when the wait runs out, R
// after the game lets go writes the model, and any other key ends the
// program with run-time error 5 and the file as it was.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

constexpr size_t kShipSize = 146;
constexpr const char* kWaiting = "Waiting for SHIP.DAT, in use by another program...";
constexpr const char* kPrompt = "SHIP.DAT is in use by another program.  R to wait again, any other key to stop.";

// A ship model by hand: noise, availability 0 (16-bit at 11) and a model
// name (string[30] at 29).
std::string Ship(char noise, const std::string& model) {
  std::string r(kShipSize, noise);
  r[11] = r[12] = 0;
  r[29] = static_cast<char>(model.size());
  r.replace(30, model.size(), model);
  return r;
}

// sharelock holding `path` deny-all until killed, as a game node would.
pid_t HoldFile(const std::string& path) {
  const std::string tool = e2e::BinaryPath("tools/sharelock");
  std::vector<char*> args = {const_cast<char*>(tool.c_str()), const_cast<char*>(path.c_str()),
                             const_cast<char*>("0x12"), const_cast<char*>("-1"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  pid_t peer = -1;
  const int rc = posix_spawn(&peer, tool.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char said[64] = {};
  const bool held = rc == 0 && read(fds[0], said, sizeof said - 1) > 0 && std::string(said).rfind("OPEN ok", 0) == 0;
  close(fds[0]);
  if (rc == 0 && !held) {
    kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
  }
  return held ? peer : -1;
}

void Release(pid_t peer) {
  kill(peer, SIGKILL);
  waitpid(peer, nullptr, 0);
}

TEST(HoldPromptInTmux, TheBottomRowWaitsAsksAndRWaitsAgainOrAnyKeyStops) {
  VOSK_REQUIRE_TMUX();
  if (access(e2e::BinaryPath("tools/sharelock").c_str(), X_OK) != 0) GTEST_SKIP() << "sharelock is not built";
  TempGameDir dir;
  const std::string s1 = Ship('\x11', "Scout"), s2 = Ship('\x22', "Hauler");
  const auto ships = dir.Path() / "SHIP.DAT";
  TempGameDir::WriteFile(ships, s1 + s2);
  TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", "");
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", "");

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(e2e::PastFirstRunToMenu(t));
  t.SendText("c");
  ASSERT_TRUE(t.WaitForText("VOSK SHIP EDITOR"));
  t.SendText("3");
  t.SendText("Probe");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForRow(9, "  (3) Ship model is Probe"));
  const std::string bottom = t.Row(25);

  // ] writes model 1 back while the game holds the file: the wait shows at
  // once, the prompt after the 10 seconds of the wait.
  pid_t game = HoldFile(ships.string());
  ASSERT_GT(game, 0);
  t.SendText("]");
  ASSERT_TRUE(t.WaitForRow(25, kWaiting));
  ASSERT_TRUE(t.WaitFor([&](const std::string&) { return t.Row(25) == kPrompt; }, std::chrono::seconds(20),
                        "the prompt"));
  EXPECT_EQ(TempGameDir::ReadFile(ships), s1 + s2);
  // The game lets go; R waits again, and the model is written.
  Release(game);
  t.SendText("r");
  ASSERT_TRUE(t.WaitForRow(7, "  (2) Currently editting ship # 2 of 2"));
  EXPECT_EQ(t.Row(25), bottom) << "the bottom row is as it was";
  EXPECT_EQ(TempGameDir::ReadFile(ships), Ship('\x11', "Probe") + s2);

  // Held again at Q with an edit on screen: any other key ends the program
  // with 5, and nothing of the edit is written.
  t.SendText("3");
  t.SendText("Freighter");
  t.SendKey("Enter");
  ASSERT_TRUE(t.WaitForRow(9, "  (3) Ship model is Freighter"));
  game = HoldFile(ships.string());
  ASSERT_GT(game, 0);
  t.SendText("q");
  ASSERT_TRUE(t.WaitForRow(25, kWaiting));
  ASSERT_TRUE(t.WaitFor([&](const std::string&) { return t.Row(25) == kPrompt; }, std::chrono::seconds(20),
                        "the prompt"));
  t.SendText("n");
  EXPECT_EQ(t.WaitExit(), 5);
  Release(game);
  EXPECT_NE(t.ScreenText().find("ERROR : 5 File access denied"), std::string::npos) << t.Describe();
  EXPECT_EQ(TempGameDir::ReadFile(ships), Ship('\x11', "Probe") + s2);
}

}  // namespace
}  // namespace vosk
