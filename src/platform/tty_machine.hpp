// The real machine: the text screen on the terminal, the BIOS keyboard from
// terminal input, the system clocks.
//
//   TextScreen screen;
//   auto machine = TtyMachine::Open(screen);  // throws NoTerminal
//   ... run the program on screen and *machine ...
//   machine->Present();
//   machine->Restore();                       // also done by the destructor
//
// Open() puts the terminal in raw mode (no echo, no line editing, no signal
// keys: Ctrl-C arrives as key 3).  The original settings are captured once,
// before any change, and every change registers its undo; Restore() runs the
// undos in reverse order, once.
//
// The screen is drawn lazily: before ReadKey blocks, before every Delay and
// on Present, only what changed is sent.
//
// A terminal smaller than 80 x 25 shows a notice instead of the screen (see
// TerminalRenderer) and takes no keys: what is typed while it is too small
// is read and dropped, never acted on blind, and keys typed before it shrank
// that the program has not yet read are dropped too.  ReadKey goes on waiting
// until the terminal is large enough and a key is typed; the screen comes
// back in full as it stands.  The one exception is Ctrl-C, the way out of a
// window that cannot be made larger: typed while it is too small, it ends
// the program as Ctrl-Break does (the ReadKey or KeyWaiting that reads it
// throws RunError{255}; nothing is saved).
//
// Signals:
// - SIGWINCH: the size is read again and the screen redrawn in full at the
//   next render.
// - SIGTERM, SIGHUP, and every other signal from outside whose default
//   action ends the process (SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
//   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT and the
//   real-time signals): the next ReadKey, KeyWaiting or Delay (or the one
//   blocked now) throws ProgramStop{128 + signal}, and so does every later
//   one, so the program ends through its exit handler and hands the
//   terminal back.  A terminal that hangs up counts as SIGHUP.  (A write
//   past the file-size limit then fails with EFBIG instead of killing the
//   process.)
// - SIGINT from outside (the keyboard's Ctrl-C is a key): the old machine's
//   Ctrl-Break; the next ReadKey, KeyWaiting or Delay throws RunError{255}.
// - SIGTSTP from outside: the terminal is restored, the process stops, and on
//   SIGCONT raw mode comes back with a full redraw.
// - SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP: the terminal
//   is restored with an async-signal-safe write and the signal raised again.
// Frames are written with these signals blocked.  Only one TtyMachine can be
// open at a time, as signal handlers belong to the process.
#pragma once

#include <termios.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/charset.hpp"
#include "platform/key_decoder.hpp"
#include "platform/machine.hpp"
#include "platform/terminal.hpp"
#include "platform/text_screen.hpp"

namespace vosk {

// There is no terminal to draw on (output redirected, no controlling tty).
struct NoTerminal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The signals from outside whose default action ends the process, SIGINT
// apart: SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
// SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT and the
// real-time signals.  A program that changes the terminal hands it back on
// every one of them.
std::vector<int> StopSignals();
// Faults, and the signals whose default action dumps core because the process
// itself went wrong: SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS,
// SIGTRAP.
std::vector<int> FatalSignals();

class TtyMachine : public Machine {
 public:
  struct Options {
    int escDelayMs = KeyDecoder::kDefaultEscDelayMs;
    bool cursorShape = true;  // DECSCUSR; off for the Linux console
    Charset charset = Charset::Utf8;  // output glyphs; CP437 also reads input as CP437
    bool backColorErase = false;  // erases in the current colours (see TerminalHasBce)
    TerminalDialect dialect = TerminalDialect::Xterm;  // what it understands (DialectOf)
  };

  // The controlling terminal: stdin and stdout when both are terminals,
  // /dev/tty otherwise.  ESCDELAY (milliseconds) sets the Escape delay; TERM
  // "linux..." turns DECSCUSR off, and so do the BBS terminals of
  // DialectOf(TERM); TerminalHasBce(TERM) says whether erasing
  // may stand in for drawing blanks; the character set is chosen from the
  // environment (CharsetFromEnvironment).  Throws NoTerminal when there is
  // none.
  static std::unique_ptr<TtyMachine> Open(TextScreen& screen);
  // A terminal already open (tests use a pseudo-terminal).  The descriptors
  // stay the caller's.  Throws NoTerminal when inFd is not a terminal.
  static std::unique_ptr<TtyMachine> OpenOn(TextScreen& screen, int inFd, int outFd,
                                            Options options);

  ~TtyMachine() override;
  TtyMachine(const TtyMachine&) = delete;
  TtyMachine& operator=(const TtyMachine&) = delete;

  uint8_t ReadKey() override;
  bool KeyWaiting() override;
  void Delay(int milliseconds) override;
  int64_t MonotonicMs() override;
  TimeOfDay Now() override;
  void Present() override;

  // Draws the last frame, then hands the terminal back: screen left as
  // TerminalRenderer::LeaveSequence says, original termios, the old signal
  // handlers.  Runs once; later calls do nothing.  After it, Present and
  // Delay draw nothing and ReadKey/KeyWaiting throw std::logic_error.
  void Restore();
  bool Restored() const { return restored_; }

  // The signal that ended the program (its ProgramStop was thrown), or 0.
  int StopSignal() const override { return stopSignal_; }

 private:
  TtyMachine(TextScreen& screen, int inFd, int outFd, bool ownFd, Options options);

  void Setup();
  void EnterRaw();
  void QuerySize();
  void Draw();
  void WriteAll(std::string_view bytes);
  void ServiceSignals(bool mayThrow);
  void Suspend();
  // Waits up to timeoutMs (-1: no limit, 0: not at all) for input or a
  // signal; reads what the terminal has into the decoder.
  void Pump(int timeoutMs);
  void CheckOpen() const;
  // The next key for the program: none while the terminal is too small (what
  // was typed is dropped), except the scan code of an extended key whose 0
  // already went out.
  std::optional<uint8_t> NextKey();
  void DropKeys();

  int inFd_, outFd_;
  bool ownFd_;
  Options options_;
  termios saved_{};
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  int wakePipe_[2] = {-1, -1};
  std::vector<std::function<void()>> undo_;
  bool restored_ = false;
  int stopSignal_ = 0;
  // Ctrl-C was typed while the terminal was too small: Ctrl-Break.
  bool ctrlCWhileTooSmall_ = false;
  // The last key handed out was 0, the first half of an extended key: its
  // scan code goes out next whatever happens meanwhile.
  bool midExtended_ = false;
};

}  // namespace vosk
