/*
 * Repeats an operation while it fails with a sharing hold, paced by the machine's delay and
 * monotonic stopwatch, and reports the wait to fs.holds.
 */
#include "fileio/retry.hpp"

#include "fileio/clock.hpp"

namespace vosk {

bool IsHold(int rc) {
  if (rc != dos::kAccessDenied) return false;
  const dos::Cause cause = dos::LastCause();
  return cause == dos::Cause::SharingConflict || cause == dos::Cause::None;
}

int RetryWhileLocked(FileState& fs, std::string_view name, const std::function<int()>& operation) {
  Stopwatch start = StartStopwatch(fs.machine);
  bool waiting = false;
  int rc = 0;
  for (;;) {
    // Cleared before each try so IsHold judges only the cause this try recorded.
    dos::ClearCause();
    rc = operation();
    if (!IsHold(rc)) break;
    if (!waiting && fs.holds != nullptr) fs.holds->Waiting(name);
    waiting = true;
    fs.machine.Delay(kRetryDelayMs);
    // With 500 ms delays the window ends after about 20 tries; WaitAgain returning true restarts
    // the stopwatch.
    if (ElapsedAtLeast(fs.machine, start, kRetryWindowSeconds)) {
      if (fs.holds == nullptr || !fs.holds->WaitAgain(name)) break;
      start = StartStopwatch(fs.machine);
    }
  }
  if (waiting && fs.holds != nullptr) fs.holds->Settled();
  return rc;
}

int RetryWhileLocked(FileState& fs, const std::function<int()>& operation) {
  return RetryWhileLocked(fs, std::string_view{}, operation);
}

}  // namespace vosk
