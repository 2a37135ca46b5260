// What the programs need of the machine besides the text screen: the BIOS
// keyboard, the clock and delays.  The real machine is a terminal
// (tty_machine.hpp); tests use a scripted one (tests/support).
#pragma once

#include <cstdint>

namespace vosk {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int year = 1980, month = 1, day = 1;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // BIOS key model: one byte per call; an extended key arrives as 0 followed
  // by its scan code.  Draws the screen before it blocks.
  virtual uint8_t ReadKey() = 0;
  // True when a key is waiting to be read (never blocks).
  virtual bool KeyWaiting() = 0;

  // Draws the screen, then waits.
  virtual void Delay(int milliseconds) = 0;
  // A monotonic clock for every wait and elapsed-time test.
  virtual int64_t MonotonicMs() = 0;
  // Local wall-clock time for stamps.
  virtual TimeOfDay Now() = 0;

  // Bring the real terminal up to date with the screen (no-op in tests).
  virtual void Present() {}

  // The signal from outside (SIGTERM, SIGHUP...) that ended the program, or
  // 0: its exit handler then leaves the report to the entry point, which
  // gives it after the terminal is handed back.
  virtual int StopSignal() const { return 0; }
};

}  // namespace vosk
