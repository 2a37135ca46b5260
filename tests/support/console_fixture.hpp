// A fresh console world for each test: screen, scripted machine, console.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "support/fake_machine.hpp"

namespace vosk::testing {

struct ConsoleWorld {
  ConsoleWorld() {
    // Everything written, as plain text: bytes that reach the screen, with
    // LF as a line break and CR dropped.
    screen.echo = [this](uint8_t ch, uint8_t) {
      if (ch == 13) return;
      transcript.push_back(static_cast<char>(ch));
    };
  }
  TextScreen screen;
  FakeMachine machine;
  Console con{screen, machine};
  std::string transcript;

  std::string Row(int y) const { return screen.RowTrimmed(y); }
  uint8_t AttrAt(int x, int y) const { return screen.At(x, y).attr; }
  uint8_t CharAt(int x, int y) const { return screen.At(x, y).ch; }
  std::pair<int, int> Cursor() const { return {screen.CursorX(), screen.CursorY()}; }
};

class ConsoleTest : public ::testing::Test, public ConsoleWorld {};

// True when `text` appears in the transcript.
inline bool Wrote(const ConsoleWorld& w, std::string_view text) {
  return w.transcript.find(text) != std::string::npos;
}

}  // namespace vosk::testing
