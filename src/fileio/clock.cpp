#include "fileio/clock.hpp"

#include <cmath>

namespace vosk {

namespace {
constexpr double kSecondsPerDay = 86400.0;
}

double ClockSecondsOf(const TimeOfDay& t) {
  // Whole hundredths first, so the value is exact to the hundredth.
  long centis = ((long(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
  return static_cast<double>(centis) / 100.0;
}

double ClockSeconds(Machine& m) { return ClockSecondsOf(m.Now()); }

bool ElapsedAtLeast(double startClockSeconds, double nowClockSeconds, int seconds) {
  double start = startClockSeconds;
  if (nowClockSeconds < start) start -= kSecondsPerDay;  // the start lies before midnight
  // Hundredths are compared as whole numbers so 0.1 + 0.2 style rounding
  // cannot lose a second.
  long long centis = std::llround((nowClockSeconds - start) * 100.0);
  long long whole = centis / 100;
  return whole >= seconds;
}

Stopwatch StartStopwatch(Machine& m) { return Stopwatch{m.MonotonicMs()}; }

int64_t ElapsedMs(Machine& m, Stopwatch start) { return m.MonotonicMs() - start.startMs; }

bool ElapsedAtLeast(Machine& m, Stopwatch start, int seconds) {
  if (seconds <= 0) return true;
  return ElapsedMs(m, start) / 1000 >= seconds;
}

}  // namespace vosk
