// The timed retry of file operations, which shows and logs a failure that
// outlasts it and ends the program quietly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fileio/file_state.hpp"
#include "fileio/retry.hpp"

namespace vosk {

// Calling pattern: IoRetryCheck(con, fs, 0, 0, "") starts the clock; then
// repeat the file operation and IoRetryCheck(con, fs, 300, error, name) until
// it returns true.  timeout is in hundredths of a second.  A failure that
// lasts past the timeout writes its ERROR line on screen and in ERROR.LOG and
// ends the program with code 0.
bool IoRetryCheck(Console& con, FileState& fs, int32_t timeout, int32_t error, std::string_view name);

// Writes the ERROR line of a failed file operation on screen and in
// ERROR.LOG and ends the program with code 0.  `lasting` (a failure that is
// not a hold: no permission, a read-only file system, a full disk) names its
// cause, dos::LastCause, after the error text.
[[noreturn]] void IoRetryReport(Console& con, FileState& fs, int32_t error, std::string_view name,
                                bool lasting = false);

// True when the DOS error just returned (with dos::LastCause) is a failure
// that no wait can cure: a file we may not write, a read-only file system, a
// full disk.
bool IsLastingFailure(int error);

// True once `timeout` hundredths have passed since the clock was started.
bool IoRetryTimedOut(Console& con, int32_t timeout);

// The first step of every program in a game directory: rolls back the
// changes that a killed program left half made there (RecoverJournals) and
// writes one line per file put back to the directory's ERROR.LOG:
// "<time stamp> Rolled back an unfinished change of NAME".  A journal that
// cannot be rolled back (a file held past the wait, or not writable) is kept
// and ends the program as that run-time error, so that nothing is read or
// written in a half-changed game.
void RollBackUnfinishedChanges(FileState& fs, std::string_view gameDir);

// The pause between two attempts: the old program spun without one; a short
// sleep keeps the CPU free and lets a replaced clock move in tests.
inline constexpr int kIoRetryPauseMs = 10;

// Tells fs.holds that a wait for a held file is over when it leaves scope.
class HoldWait {
 public:
  HoldWait(FileState& fs, std::string_view name) : fs_(fs), name_(name) {}
  ~HoldWait() {
    if (told_ && fs_.holds != nullptr) fs_.holds->Settled();
  }
  HoldWait(const HoldWait&) = delete;
  HoldWait& operator=(const HoldWait&) = delete;
  // A conflict was met: the first one starts the wait.
  void Conflict() {
    if (!told_ && fs_.holds != nullptr) fs_.holds->Waiting(name_);
    told_ = true;
  }
  // The time ran out on a conflict: true when the sysop waits again.
  bool Again() { return fs_.holds != nullptr && fs_.holds->WaitAgain(name_); }

 private:
  FileState& fs_;
  std::string_view name_;
  bool told_ = false;
};

// The waits for a held file on the bottom row (row 25) of the screen, for
// voskset (FileState::holds): while it waits,
//   "Waiting for NAME, in use by another program..."
// and when a window runs out,
//   "NAME is in use by another program.  R to wait again, any other key to stop."
// R (either case) waits again; any other key (an extended key whole) stops.
// A name too long for the question's row is shown without its directory.
// The row is put back as it was once the wait is over.
class BottomRowHolds final : public HoldObserver {
 public:
  explicit BottomRowHolds(Console& con) : con_(con) {}
  void Waiting(std::string_view name) override;
  bool WaitAgain(std::string_view name) override;
  void Settled() override;

 private:
  void Show(std::string_view text, uint8_t attr);

  Console& con_;
  std::array<Cell, TextScreen::kCols> saved_{};
  bool showing_ = false;
};

// One file step under IoRetryCheck: the clock started afresh, then `step`
// (returning a DOS error) repeated until it succeeds; a failure that lasts
// past `timeout` hundredths is reported for `name` and ends the program.
// A held file is waited for as the retry policy waits (fs.holds is told, and
// asked to wait again when the time runs out); a failure that is not a hold
// (IsLastingFailure) is reported at once.
template <class Step>
void IoRetryStep(Console& con, FileState& fs, int32_t timeout, std::string_view name, Step step) {
  IoRetryCheck(con, fs, 0, 0, "");
  HoldWait wait(fs, name);
  for (;;) {
    dos::ClearCause();
    const int rc = step();
    if (IsLastingFailure(rc)) IoRetryReport(con, fs, rc, name, true);
    if (IsHold(rc)) {
      wait.Conflict();
      if (IoRetryTimedOut(con, timeout) && wait.Again()) {
        IoRetryCheck(con, fs, 0, 0, "");
        continue;
      }
    }
    if (IoRetryCheck(con, fs, timeout, rc, name)) return;
  }
}

}  // namespace vosk
