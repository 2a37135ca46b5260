// What the renderer sends to the terminal for the program's own screens, and
// how long it takes to work it out, next to ncurses drawing the same cells.
//
// The screens come from the program's own code, run headless: the main menu
// as first shown, the menu's check mark moving a row, the planet editor's
// first frame, a full screen of picture, and the start-menu-Q run (menu, then
// the screen the program ends with and the hand-back to the shell).
//
// Counters, in bytes per frame (or per run):
//   bytes          ours, on a terminal with back-colour-erase (xterm)
//   bytes_no_bce   ours, where erasing in colour is not known to work (screen)
//   ncurses        ncurses 6 on TERM=xterm-256color, drawing the same cells
//   ratio          bytes / ncurses
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "bench/ncurses_reference.hpp"
#include "bench/real_screens.hpp"
#include "platform/terminal.hpp"

namespace {

using vosk::TerminalRenderer;
using vosk::TextScreen;
using namespace vosk::bench;

struct Screens {
  MainMenuRun menu = RunMainMenu();
  TextScreen planet = PlanetEditorFirstFrame();
  TextScreen picture = FullScreenPicture();
};
const Screens& All() {
  static const Screens screens;
  return screens;
}

// A sequence of frames; the figure is what the last one costs (or, for a
// whole run, all of them and the hand-back).
struct Case {
  std::vector<const TextScreen*> frames;
  bool wholeRun = false;
};

// Our bytes: each frame rendered in turn on one terminal.
size_t OurBytes(const Case& c, bool bce) {
  TextScreen live;
  size_t bytes = 0;
  TerminalRenderer r(live, [&](std::string_view b) { bytes += b.size(); }, {.cursorShape = true, .backColorErase = bce});
  for (size_t i = 0; i < c.frames.size(); ++i) {
    live = *c.frames[i];
    if (!c.wholeRun) bytes = 0;
    if (c.wholeRun && i + 1 == c.frames.size())
      r.Finish();
    else
      r.Render();
  }
  return bytes;
}

// ncurses' bytes for the same frames, counted in a scratch file.
size_t NcursesBytes(const Case& c) {
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::fopen("/dev/null", "r");
  long bytes = 0;
  {
    NcursesReference ref(out, in, "xterm-256color");
    for (const TextScreen* f : c.frames) {
      std::fflush(out);
      const long before = std::ftell(out);
      ref.Draw(*f);
      std::fflush(out);
      bytes = std::ftell(out) - before;
    }
    if (c.wholeRun) {
      ref.End();
      std::fflush(out);
      bytes = std::ftell(out);
    }
  }
  std::fclose(in);
  std::fclose(out);
  return static_cast<size_t>(bytes);
}

void Report(benchmark::State& state, const Case& c) {
  const double ours = double(OurBytes(c, true));
  const double ncurses = double(NcursesBytes(c));
  state.counters["bytes"] = ours;
  state.counters["bytes_no_bce"] = double(OurBytes(c, false));
  state.counters["ncurses"] = ncurses;
  state.counters["ratio"] = ours / ncurses;
}

// Times drawing the last frame (after the ones before it).
void BM_Frame(benchmark::State& state, Case (*make)()) {
  const Case c = make();
  TextScreen live;
  size_t sink = 0;
  for (auto _ : state) {
    TerminalRenderer r(live, [&](std::string_view b) { sink += b.size(); }, {.cursorShape = true, .backColorErase = true});
    for (size_t i = 0; i + 1 < c.frames.size(); ++i) {
      live = *c.frames[i];
      r.Render();
    }
    live = *c.frames.back();
    if (c.wholeRun)
      r.Finish();
    else
      r.Render();
  }
  benchmark::DoNotOptimize(sink);
  Report(state, c);
}

Case MainMenu() { return {{&All().menu.menu}}; }
Case CheckMarkMove() { return {{&All().menu.menu, &All().menu.moved}}; }
Case PlanetEditor() { return {{&All().planet}}; }
Case Picture() { return {{&All().picture}}; }
Case StartMenuQ() { return {{&All().menu.menu, &All().menu.leaving}, true}; }

BENCHMARK_CAPTURE(BM_Frame, main_menu, MainMenu);
BENCHMARK_CAPTURE(BM_Frame, check_mark_move, CheckMarkMove);
BENCHMARK_CAPTURE(BM_Frame, planet_editor, PlanetEditor);
BENCHMARK_CAPTURE(BM_Frame, full_screen_picture, Picture);
BENCHMARK_CAPTURE(BM_Frame, start_menu_q_run, StartMenuQ);

}  // namespace
