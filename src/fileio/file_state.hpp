// The process-wide file state: the open mode that the next open of an
// existing record file uses, the last DOS error of an open or create, and the
// DOS version that decides whether sharing flags are used.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_file.hpp"
#include "platform/machine.hpp"

namespace vosk {

// The five open kinds.
enum class ShareMode : uint8_t {
  ReadDenyWrite = 0,    // read; others may read but not write
  WriteExclusive = 1,   // write; others may not open the file at all
  ReadWriteCompat = 2,  // read and write, compatibility sharing
  ReadDenyNone = 3,     // read; others may read and write
  WriteDenyNone = 4,    // write; others may read and write
};

// Told about every wait for a held file, so that a frozen screen never looks
// like a hang (voskset shows it on the bottom row).  Without an observer a
// hold that outlasts the retry window simply fails with 5.
struct HoldObserver {
  virtual ~HoldObserver() = default;
  // A wait for `name` (a DOS name) began: "Waiting for NAME, in use by
  // another program..."
  virtual void Waiting(std::string_view name) = 0;
  // The retry window ran out: "NAME is in use by another program.  R to wait
  // again, any other key to stop."  True (R) waits another window.
  virtual bool WaitAgain(std::string_view name) = 0;
  // The wait is over, either way.
  virtual void Settled() = 0;
};

struct FileState {
  explicit FileState(Machine& m) : machine(m) {}

  // The clock and delays of the retry policy.
  Machine& machine;
  // The DOS open-mode byte of every open of an existing record file.  Rests
  // at 2: each shared text open and close puts it back there.
  uint8_t DefaultOpenMode = 2;
  // The DOS error of the most recent failed open or create.
  uint16_t LastDosError = 0;
  // The DOS major version: below 3 no sharing flags are used.
  int DosMajorVersion = 7;
  // Who is told about waits for held files; none in tools without a screen.
  HoldObserver* holds = nullptr;
};

// The open-mode byte of a kind: DOS 2.x column or DOS 3+ column.  Returns -1
// for a kind outside 0 to 4.
int OpenModeFor(int kind, int dosMajorVersion);

// Stores the open-mode byte of `kind` in DefaultOpenMode:
//   kind  DOS 2.x  DOS 3+
//   0     0x00     0x20   ReadDenyWrite
//   1     0x01     0x11   WriteExclusive
//   2     0x02     0x02   ReadWriteCompat
//   3     0x00     0x40   ReadDenyNone
//   4     0x01     0x41   WriteDenyNone
// A kind outside 0 to 4 leaves DefaultOpenMode unchanged.
void SetShareMode(FileState& fs, ShareMode kind);
void SetShareMode(FileState& fs, int kind);

// Opens an existing record file with DefaultOpenMode.  Clears LastDosError
// first and stores the error of a failed open there.
int OpenRecordFile(FileState& fs, std::string_view path, dos::File& file);

// Creates (or truncates) a file as DOS create does: read/write,
// compatibility sharing, whatever DefaultOpenMode holds.  Stores the error of
// a failed create in LastDosError without clearing it first.
int CreateRecordFile(FileState& fs, std::string_view path, dos::File& file);

}  // namespace vosk
