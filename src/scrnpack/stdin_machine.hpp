// The machine under scrnpack: no screen of its own to draw, a keyboard only
// when standard input is a terminal.
//
// The add pass holds while a key is pressed.  For that, standard input, when
// it is a terminal in the foreground, is put into non-canonical no-echo mode
// for the pass (SetKeyMode(true)) and given back its settings after it, also
// when a signal ends the program during the pass: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and every other signal that voskset hands its terminal back on
// (StopSignals and FatalSignals in platform/tty_machine.hpp); the signal then
// ends the process as it would have.  A stop (SIGTSTP) gives the terminal
// back first and key mode comes back on SIGCONT in the foreground.  Without a
// terminal no key is ever waiting and nothing waits.
#pragma once

#include <termios.h>

#include <cstdint>

#include "platform/machine.hpp"

namespace vosk::scrnpack {

class StdinMachine : public Machine {
 public:
  StdinMachine();
  ~StdinMachine() override;
  StdinMachine(const StdinMachine&) = delete;
  StdinMachine& operator=(const StdinMachine&) = delete;

  void SetKeyMode(bool on);

  uint8_t ReadKey() override;
  // Looks at standard input at most every 10 ms, and at the clock only every
  // kCallsPerClockLook calls, so that asking once per library line costs
  // next to nothing.
  bool KeyWaiting() override;
  void Delay(int milliseconds) override;
  int64_t MonotonicMs() override;
  TimeOfDay Now() override;

 private:
  bool keyMode_ = false;
  int64_t lastLook_ = -1000;
  static constexpr int kCallsPerClockLook = 64;
  int callsToClock_ = 1;
};

}  // namespace vosk::scrnpack
