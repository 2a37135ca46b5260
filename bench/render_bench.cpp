// What the renderer sends to the terminal, and how long it takes to work it
// out: a full first draw of a main-menu screen, one changed cell, the menu's
// check mark moving a row, and a frame with no change at all.  The "bytes"
// counter is the number of bytes sent per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "platform/terminal.hpp"
#include "platform/text_screen.hpp"

namespace {

using vosk::Cell;
using vosk::TerminalRenderer;
using vosk::TextScreen;

// A screen like the main menu: a title bar, a double-line box, a column of
// items with coloured hotkeys, the check mark and a prompt.
void DrawMainMenu(TextScreen& s) {
  s.SetAttr(0x07);
  s.ClrScr();
  s.SetAttr(0x1F);
  s.GotoXY(1, 1);
  s.ClrEol();
  s.GotoXY(27, 1);
  s.Write("Game Configuration Program");
  s.SetAttr(0x09);
  s.GotoXY(15, 3);
  s.Write("\xC9" + std::string(48, '\xCD') + "\xBB");
  const char* items[] = {"Game options",    "Node setup",       "Planet editor",
                         "Add/reset planets", "Player editor",  "NPC editor",
                         "Ship database",   "IGM control",      "Reset the game",
                         "Quit"};
  const char keys[] = "GNPAYSCIRQ";
  for (int i = 0; i < 10; ++i) {
    s.SetAttr(0x09);
    s.GotoXY(15, 4 + i);
    s.Write("\xBA");
    s.GotoXY(64, 4 + i);
    s.Write("\xBA");
    s.GotoXY(20, 4 + i);
    s.SetAttr(0x08);
    s.Write("[");
    s.SetAttr(0x0E);
    s.Write(std::string(1, keys[i]));
    s.SetAttr(0x08);
    s.Write("] ");
    s.SetAttr(0x0B);
    s.Write(items[i]);
  }
  s.SetAttr(0x09);
  s.GotoXY(15, 14);
  s.Write("\xC8" + std::string(48, '\xCD') + "\xBC");
  s.SetAttr(0x0A);
  s.GotoXY(18, 4);
  s.Write("\xFB");
  s.SetAttr(0x02);
  s.GotoXY(15, 17);
  s.Write("Choose with the arrows and Enter, or press a letter:");
  s.GotoXY(18, 4);
}

void BM_FullFirstDraw(benchmark::State& state) {
  TextScreen screen;
  DrawMainMenu(screen);
  size_t bytes = 0;
  for (auto _ : state) {
    TerminalRenderer r(screen, [&](std::string_view b) { bytes += b.size(); });
    r.Render();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullFirstDraw);

void BM_OneCellChange(benchmark::State& state) {
  TextScreen screen;
  DrawMainMenu(screen);
  size_t bytes = 0;
  TerminalRenderer r(screen, [&](std::string_view b) { bytes += b.size(); });
  r.Render();
  bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    screen.At(40, 20) = Cell{static_cast<uint8_t>(flip ? 'A' : 'B'), 0x07};
    flip = !flip;
    r.Render();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneCellChange);

void BM_CheckMarkMove(benchmark::State& state) {
  TextScreen screen;
  DrawMainMenu(screen);
  size_t bytes = 0;
  TerminalRenderer r(screen, [&](std::string_view b) { bytes += b.size(); });
  r.Render();
  bytes = 0;
  int row = 4;
  for (auto _ : state) {
    // As the chooser does it: backspace and blank over the mark, then the
    // mark on the next row.
    screen.GotoXY(19, row);
    screen.Write("\b ");
    row = row == 13 ? 4 : row + 1;
    screen.GotoXY(18, row);
    screen.SetAttr(0x0A);
    screen.Write("\xFB");
    r.Render();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CheckMarkMove);

void BM_NoChange(benchmark::State& state) {
  TextScreen screen;
  DrawMainMenu(screen);
  size_t bytes = 0;
  TerminalRenderer r(screen, [&](std::string_view b) { bytes += b.size(); });
  r.Render();
  bytes = 0;
  for (auto _ : state) r.Render();
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NoChange);

}  // namespace
