// The timed retry of file operations, which shows and logs a failure that
// outlasts it and ends the program quietly.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.hpp"
#include "fileio/file_state.hpp"

namespace vosk {

// Calling pattern: IoRetryCheck(con, fs, 0, 0, "") starts the clock; then
// repeat the file operation and IoRetryCheck(con, fs, 300, error, name) until
// it returns true.  timeout is in hundredths of a second.  A failure that
// lasts past the timeout writes its ERROR line on screen and in ERROR.LOG and
// ends the program with code 0.
bool IoRetryCheck(Console& con, FileState& fs, int32_t timeout, int32_t error, std::string_view name);

// The pause between two attempts: the old program spun without one; a short
// sleep keeps the CPU free and lets a replaced clock move in tests.
inline constexpr int kIoRetryPauseMs = 10;

// One file step under IoRetryCheck: the clock started afresh, then `step`
// (returning a DOS error) repeated until it succeeds; a failure that lasts
// past `timeout` hundredths is reported for `name` and ends the program.
template <class Step>
void IoRetryStep(Console& con, FileState& fs, int32_t timeout, std::string_view name, Step step) {
  IoRetryCheck(con, fs, 0, 0, "");
  while (!IoRetryCheck(con, fs, timeout, step(), name)) {
  }
}

}  // namespace vosk
