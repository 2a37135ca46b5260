// The retry policy for record files that a running game may hold.
#pragma once

#include <functional>
#include <string_view>

#include "fileio/file_state.hpp"

namespace vosk {

inline constexpr int kRetryDelayMs = 500;
inline constexpr int kRetryWindowSeconds = 10;

// Runs `operation` (an open, a record read or a record write returning a DOS
// error number) and runs it again while it fails with 5 because another
// program holds the file, waiting 500 ms between tries, until 10 seconds have
// passed since this call began.  Returns the last result.
//
// Only a sharing conflict is waited for: a 5 whose cause (dos::LastCause)
// is a missing permission or a read-only file system is returned at once,
// and so is every other error.  A 5 without a recorded cause counts as a
// conflict.
//
// `name` is the file's DOS name for fs.holds: Waiting(name) when the first
// conflict is met, WaitAgain(name) when a window runs out (true starts
// another window), Settled() when the wait is over, whichever way.  Without
// an observer a conflict that outlasts the window gives 5.
int RetryWhileLocked(FileState& fs, std::string_view name, const std::function<int()>& operation);
// The same for callers that have no name to show.
int RetryWhileLocked(FileState& fs, const std::function<int()>& operation);

// True when `rc` (a DOS error just returned by a dos:: call) is a hold
// worth waiting for: 5 with a sharing conflict, or no, recorded cause.
bool IsHold(int rc);

}  // namespace vosk
