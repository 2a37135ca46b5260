// The retry policy for record files that a running game may hold.
#pragma once

#include <functional>

#include "fileio/file_state.hpp"

namespace vosk {

inline constexpr int kRetryDelayMs = 500;
inline constexpr int kRetryWindowSeconds = 10;

// Runs `operation` (an open, a record read or a record write returning a DOS
// error number) and runs it again while it returns 5 (access denied / sharing
// conflict), waiting 500 ms between tries, until 10 seconds have passed since
// this call began.  Returns the last result.  Only 5 is retried.
int RetryWhileLocked(FileState& fs, const std::function<int()>& operation);

}  // namespace vosk
