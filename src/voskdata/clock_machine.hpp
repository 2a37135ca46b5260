// The machine of a program without a screen or keyboard: a monotonic clock
// and real delays, for the waits of the retry policy.
#pragma once

#include "platform/machine.hpp"

namespace vosk::voskdata {

class ClockMachine : public Machine {
 public:
  uint8_t ReadKey() override { return 0; }  // nothing here reads keys
  bool KeyWaiting() override { return false; }
  void Delay(int milliseconds) override;
  int64_t MonotonicMs() override;
  TimeOfDay Now() override;
};

}  // namespace vosk::voskdata
