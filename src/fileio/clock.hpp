// The time-of-day clock and elapsed-time tests.
//
// Time-of-day values are for stamps.  Every wait and elapsed-time test uses
// the machine's monotonic clock, so a wait that spans midnight (or a change
// of the wall clock) ends on time.
#pragma once

#include <cstdint>

#include "platform/machine.hpp"

namespace vosk {

// Seconds since midnight with hundredths:
// hour * 3600 + minute * 60 + second + hundredths / 100.
double ClockSecondsOf(const TimeOfDay& t);
double ClockSeconds(Machine& m);

// The midnight arithmetic of two time-of-day readings: true when at least
// `seconds` whole seconds lie between start and now, taking a now before
// start as the next day (23:59:50 to 00:00:05 is 15 seconds).
bool ElapsedAtLeast(double startClockSeconds, double nowClockSeconds, int seconds);

// A start point on the monotonic clock.
struct Stopwatch {
  int64_t startMs = 0;
};
Stopwatch StartStopwatch(Machine& m);
// Milliseconds since the start.
int64_t ElapsedMs(Machine& m, Stopwatch start);
// True when at least `seconds` whole seconds have passed since the start
// (always true for 0 or less).
bool ElapsedAtLeast(Machine& m, Stopwatch start, int seconds);

}  // namespace vosk
