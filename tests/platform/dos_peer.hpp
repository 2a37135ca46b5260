// Test helpers for DOS file tests: a temporary directory and a peer process
// that holds a file open with a DOS open mode, as a game on another node
// would.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_file.hpp"

namespace vosk::testing {

class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "vosk-dos-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
    path_ = t;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child process that opens `path` with `mode` and holds it until Stop()
// (or until it is killed).  Result() is the DOS result of its open.
class Peer {
 public:
  Peer(const std::string& path, uint8_t mode) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      dos::File f;
      unsigned char rc = static_cast<unsigned char>(dos::OpenExisting(path, mode, f));
      if (write(up[1], &rc, 1) != 1) _exit(99);
      char c;
      while (read(down[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    toChild_ = down[1];
    unsigned char rc = 255;
    if (read(up[0], &rc, 1) != 1) rc = 255;
    close(up[0]);
    result_ = rc;
  }
  ~Peer() { Stop(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  int Result() const { return result_; }
  pid_t Pid() const { return pid_; }
  // Lets the child close its file and end, and waits for it.
  void Stop() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Ends the child the hard way, as a crashed game.
  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int result_ = 255;
};

}  // namespace vosk::testing
