// What the editor tests share: a fresh game directory with the App that the
// screens run in, checks at a given key, the orderly stop, record files
// written and read back whole, and a disk that takes no more bytes.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

#include "config/app.hpp"
#include "platform/program_end.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk::testing {

template <class Record>
std::string BytesOf(const Record& r) {
  return std::string(r.Bytes().begin(), r.Bytes().end());
}

// Writes a record file: the records in order, then `tail` (a partial record).
template <class Record>
void WriteRecords(const char* file, std::initializer_list<Record> records, const std::string& tail = "") {
  std::string bytes;
  for (const auto& r : records) bytes += BytesOf(r);
  TempGameDir::WriteFile(file, bytes + tail);
}

// Record n (from 1) of a record file as it stands; a failure when the file
// is too short to hold it.
template <class Record>
Record RecordInFile(const char* file, int n) {
  const std::string bytes = TempGameDir::ReadFile(file);
  Record r;
  const size_t at = static_cast<size_t>(n - 1) * Record::kSize;
  EXPECT_LE(at + Record::kSize, bytes.size()) << file << " record " << n;
  if (at + Record::kSize <= bytes.size())
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), Record::kSize, r.Bytes().begin());
  return r;
}

class EditorWorld : public ConsoleTest {
 protected:
  TempGameDir dir;
  App app{con, dir.Dir()};

  // Runs `check` on the screen as it stands when the program reads its n-th
  // key (from 1).
  void AtRead(int n, std::function<void()> check) {
    auto previous = machine.onRead;
    machine.onRead = [=, this] {
      if (previous) previous();
      if (machine.reads == n) check();
    };
  }
  // Runs f and expects the orderly stop with code 0.
  template <class F>
  void ExpectStop(F f) {
    try {
      f();
      ADD_FAILURE() << "the program did not stop";
    } catch (const ProgramStop& s) {
      EXPECT_EQ(s.code, 0);
    }
  }
};

// No file may grow past 0 bytes while it lives: every record write fails as
// on a full disk.
class NoFileSpace {
 public:
  NoFileSpace() {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit none = old_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoFileSpace() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldSignal_);
  }
  NoFileSpace(const NoFileSpace&) = delete;
  NoFileSpace& operator=(const NoFileSpace&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldSignal_{};
};

}  // namespace vosk::testing
