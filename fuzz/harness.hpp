// What the fuzz targets share: reading a fuzz input from the front, the game
// directory each run works in, the console world of a run, the record files'
// sizes, and the record of every write(2) the programs' code makes.
//
// A broken property ends the run through Fail(), which prints what broke and
// aborts, so libFuzzer keeps the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "platform/program_end.hpp"
#include "platform/text_screen.hpp"
#include "support/fake_machine.hpp"

namespace vosk::fuzz {

[[noreturn]] void Fail(const std::string& what);
#define FUZZ_CHECK(cond, what)                                                        \
  do {                                                                                \
    if (!(cond)) ::vosk::fuzz::Fail(std::string(#cond) + ": " + std::string(what)); \
  } while (0)

// A fuzz input read from the front; past its end every read gives zeros and
// empty strings, so a short input is still a valid one.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  bool Empty() const { return left_ == 0; }
  size_t Left() const { return left_; }
  uint8_t Byte();
  uint16_t U16();
  std::string Bytes(size_t n);  // at most n
  std::string Rest() { return Bytes(left_); }

 private:
  const uint8_t* p_;
  size_t left_;
};

// A file slot of an input: a 16-bit length, then that many bytes (fewer when
// the input ends).  Length 0xFFFF: the file does not exist.
inline constexpr uint16_t kAbsent = 0xFFFF;
std::optional<std::string> FileSlot(Input& in);
// The same slot format, written (make_seeds uses it).
std::string SlotBytes(const std::optional<std::string>& content);

// The game directory of one run: a directory of this process under the
// temporary directory, emptied and made the current directory for the run's
// duration (libFuzzer reads its corpus by relative paths between runs).
class GameDir {
 public:
  GameDir();
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;
  // With a trailing '/'.
  const std::string& Path() const;

 private:
  std::string old_;
};

void WriteFile(const std::string& path, std::string_view bytes);  // parents made
std::optional<std::string> ReadFile(const std::string& path);
// Every regular file under the game directory, relative path -> bytes.
std::vector<std::pair<std::string, std::string>> GameFiles();

// The number of open file descriptors of the process.
int OpenDescriptors();

// The record size of a record file by its (case-insensitive) bare name, 0
// for any other file.
size_t RecordSizeOf(std::string_view fileName);

// Every write(2) made by the programs' code while watching is on.
struct WriteEvent {
  std::string path;  // as /proc/self/fd shows it
  int64_t offset = 0;
  size_t size = 0;
  int64_t lengthBefore = 0;
};
void WatchWrites(bool on);
const std::vector<WriteEvent>& Writes();

// Checks every watched write to a record file (by name): one whole record,
// at a record boundary, not past the end of the file's whole records (an
// append goes over a partial record at the end, never after it).
void CheckRecordWrites();

// How a run of a program part ended: it returned, or one of the ends that
// any input may lead to (an orderly stop, a run-time error, the scripted
// keyboard running dry).  Any other exception escapes and is a finding.
enum class Ended { Returned, Stopped, RunError, KeysRanDry };
template <class F>
Ended Guarded(F&& f) {
  try {
    f();
    return Ended::Returned;
  } catch (const ProgramStop&) {
    return Ended::Stopped;
  } catch (const RunError&) {
    return Ended::RunError;
  } catch (const testing::KeysRanDry&) {
    return Ended::KeysRanDry;
  }
}

// The checks around one run: writes watched from construction; Finish()
// checks the record writes and that every file opened was closed.
class RunChecks {
 public:
  RunChecks();
  void Finish();

 private:
  int descriptors_;
};

// A full frame of the screen, as the terminal receives it, shows the screen
// on the model terminal and holds no raw data byte.
void CheckScreenRenders(const TextScreen& screen);

// One run's console: a text screen and a scripted keyboard that throws
// KeysRanDry when it runs dry.
struct World {
  TextScreen screen;
  testing::FakeMachine machine;
  Console con{screen, machine};
};

}  // namespace vosk::fuzz
