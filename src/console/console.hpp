// The console world of one program run: the text screen, the machine under
// it, and the state that the screen writer, the chooser, the input fields and
// the pop-up boxes share.  One instance per run, passed by reference, so each
// test builds a fresh one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "platform/text_screen.hpp"

namespace vosk {

// The interpreter state of the screen writer.
struct AnsiState {
  bool inEscape = false;
  bool justSawEsc = false;
  std::string collected;  // from the "[" on; at most 255 characters
  bool bold = false;
  bool blink = false;
  // Live only while one sequence is acted on.
  bool resetSeen = false;
  bool anyRecognised = false;
  bool fgGiven = false;
  bool bgGiven = false;
  int currentAnsiColor = 0;
  int savedX = 0;
  int savedY = 0;
};

// One open pop-up box: the screen cells under its frame and shadow.
struct BoxSave {
  int left = 0, top = 0, rows = 0, cols = 0;
  std::vector<Cell> cells;
};

struct Console {
  Console(TextScreen& s, Machine& m) : screen(s), machine(m), startAttr(s.Attr()) {}

  TextScreen& screen;
  Machine& machine;
  AnsiState ansi;
  int hotkeyItem = 1;       // `HotkeyItem`, shared by every menu
  bool hotkeyDeleted = false;  // `HotkeyDeleted`
  bool insertMode = true;   // `InsertMode`, shared by both input fields
  std::vector<BoxSave> boxes;  // the open pop-up boxes, newest last
  uint8_t startAttr = 7;    // the text attribute when the program started
  int64_t ioRetryStartMs = 0;  // start of the current timed file retry
};

}  // namespace vosk
