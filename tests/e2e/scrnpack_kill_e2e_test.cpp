// scrnpack killed (kill -9) at random moments while it adds a screen to a
// large library: the library is always the old one or the new one, and the
// next start of scrnpack leaves no work file of the killed runs behind
// (temp.dat, which scrnpack keeps on purpose, may stay).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using testing::TempGameDir;

pid_t StartScrnpack(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  std::vector<char*> args;
  const std::string path = e2e::BinaryPath("scrnpack");
  args.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ScrnpackKilled, LeavesOldOrNewLibraryAndTheNextStartRemovesItsWorkFiles) {
  TempGameDir dir;
  std::string library;
  for (int section = 0; library.size() < 3'000'000; ++section) {
    library += "@#SCREEN" + std::to_string(section) + "\r\n";
    for (int line = 0; line < 20; ++line) library += std::string(70, static_cast<char>('A' + line)) + "\r\n";
  }
  const std::string screen = "`%A new bank screen\r\n";
  TempGameDir::WriteFile(dir.Path() / "PLANTXT.DAT", library);
  TempGameDir::WriteFile(dir.Path() / "bank.ans", screen);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Wait(StartScrnpack({"bank.ans", "PLANTXT.DAT"})), 0);
  // Kills fall anywhere in the time a whole run takes.
  const auto runUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const unsigned span = static_cast<unsigned>(runUs.count()) + 1;
  const std::string added = TempGameDir::ReadFile(dir.Path() / "PLANTXT.DAT");
  ASSERT_NE(added, library);

  unsigned seed = static_cast<unsigned>(getpid());
  for (int trial = 0; trial < 30; ++trial) {
    TempGameDir::WriteFile(dir.Path() / "PLANTXT.DAT", library);
    const pid_t run = StartScrnpack({"bank.ans", "PLANTXT.DAT"});
    ASSERT_GT(run, 0);
    usleep(rand_r(&seed) % span);
    kill(run, SIGKILL);
    Wait(run);
    const std::string now = TempGameDir::ReadFile(dir.Path() / "PLANTXT.DAT");
    EXPECT_TRUE(now == library || now == added) << "trial " << trial << ": " << now.size() << " bytes";
  }

  // The next start: the usage screen is enough to sweep the directory.
  ASSERT_EQ(Wait(StartScrnpack({})), 0);
  std::vector<std::string> left = Names(dir.Path());
  std::erase(left, "temp.dat");
  EXPECT_EQ(left, (std::vector<std::string>{"PLANTXT.DAT", "bank.ans"}));
}

}  // namespace
}  // namespace vosk
