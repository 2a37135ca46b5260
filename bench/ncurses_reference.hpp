// The reference: ncurses drawing the same cells as the renderer, with the
// same colours (PC colour order mapped as the renderer maps it, bright
// foregrounds as colours 8-15, blink as A_BLINK) and the same glyphs.
#pragma once

#include <cstdio>

#include "platform/text_screen.hpp"

struct screen;  // ncurses' SCREEN

namespace vosk::bench {

class NcursesReference {
 public:
  // Starts ncurses for an 80 x 25 terminal of type `term` writing to `out`.
  NcursesReference(std::FILE* out, std::FILE* in, const char* term);
  ~NcursesReference();  // endwin
  NcursesReference(const NcursesReference&) = delete;
  NcursesReference& operator=(const NcursesReference&) = delete;

  // Draws the screen's cells and cursor (refresh).
  void Draw(const TextScreen& s);
  // Waits for a key (getch).
  void WaitKey();
  // Ends ncurses (endwin) now; the destructor then only frees.
  void End();

 private:
  screen* screen_ = nullptr;
  bool ended_ = false;
};

}  // namespace vosk::bench
