/*
 * Gives the retry policy real time: Delay sleeps the thread, MonotonicMs reads the steady clock,
 * and Now reads local wall time.
 */
#include "voskdata/clock_machine.hpp"

#include <chrono>
#include <ctime>
#include <thread>

namespace vosk::voskdata {

void ClockMachine::Delay(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t ClockMachine::MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TimeOfDay ClockMachine::Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::time has whole seconds only, so hundredths is always 0.
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, 0, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace vosk::voskdata
