// Test helpers for the write path: a change run in a child process that is
// killed (or stopped) at a given step of its commit, and a look at what a
// game directory holds afterwards.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace vosk::testing {

inline constexpr int kKilled = -SIGKILL;

// Runs `change` in a child whose write path kills itself at step `step`
// (VOSK_WRITE_FAULT_STEP).  The child's exit code (`change`'s result), or
// kKilled when the step was reached.
inline int RunKilledAt(int step, const std::function<int()>& change) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("VOSK_WRITE_FAULT_STEP", std::to_string(step).c_str(), 1);
    _exit(change() & 0x7F);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Every regular file under `dir` (sub-directories too) with its bytes, by
// path relative to `dir`.
inline std::map<std::string, std::string> FilesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[std::filesystem::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// How many rollback journals `dir` holds.
inline int JournalsIn(const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().find("VOSKJRNL.") != std::string::npos) ++n;
  return n;
}

}  // namespace vosk::testing
