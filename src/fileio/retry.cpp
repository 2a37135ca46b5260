#include "fileio/retry.hpp"

#include "fileio/clock.hpp"

namespace vosk {

int RetryWhileLocked(FileState& fs, const std::function<int()>& operation) {
  Stopwatch start = StartStopwatch(fs.machine);
  for (;;) {
    int rc = operation();
    if (rc != dos::kAccessDenied) return rc;
    fs.machine.Delay(kRetryDelayMs);
    if (ElapsedAtLeast(fs.machine, start, kRetryWindowSeconds)) return rc;
  }
}

}  // namespace vosk
