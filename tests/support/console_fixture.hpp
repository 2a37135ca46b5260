// A fresh console world for each test: screen, scripted machine, console.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "support/fake_machine.hpp"

namespace vosk::testing {

struct ConsoleWorld {
  TextScreen screen;
  FakeMachine machine;
  Console con{screen, machine};

  std::string Row(int y) const { return screen.RowTrimmed(y); }
  uint8_t AttrAt(int x, int y) const { return screen.At(x, y).attr; }
  uint8_t CharAt(int x, int y) const { return screen.At(x, y).ch; }
  std::pair<int, int> Cursor() const { return {screen.CursorX(), screen.CursorY()}; }
};

class ConsoleTest : public ::testing::Test, public ConsoleWorld {};

}  // namespace vosk::testing
