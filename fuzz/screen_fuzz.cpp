// The screen writer and the terminal renderer together: colour-coded text,
// ANSI text and plain text written in pieces, frames rendered between them,
// the terminal resized now and then.  After every frame the bytes the
// terminal received hold no raw control byte (every data byte is drawn as a
// glyph), the model terminal shows exactly the text screen, and it rang once
// per bell (at most eight a frame).
//
// Input: a flag byte (bit 0: no cursor-shape sequences), then operations,
// each an opcode byte and for writes a length byte and that much text.
#include <algorithm>
#include <string>

#include "console/screen_writer.hpp"
#include "harness.hpp"
#include "platform/terminal.hpp"
#include "support/vt_model.hpp"

using namespace vosk;
using namespace vosk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  World w;
  const bool shapes = (in.Byte() & 1) == 0;
  testing::VtModel vt;
  int cols = 80, rows = 25;
  std::string frame;
  TerminalRenderer renderer(w.screen, [&](std::string_view b) { frame.append(b); },
                            TerminalRenderer::Options{.cursorShape = shapes});

  // Every Render() rings the bells written since the one before, at most
  // eight (a burst of BELs must not beep for seconds).
  unsigned rung = 0;
  auto renderFrame = [&] {
    frame.clear();
    renderer.Render();
    const unsigned bells = w.screen.Bells();
    FUZZ_CHECK(std::count(frame.begin(), frame.end(), '\a') == std::min(bells - rung, 8u), "bells rung");
    rung = bells;
  };
  auto render = [&] {
    renderFrame();
    if (renderer.TooSmall()) return;  // a plain message, on a terminal of another size
    vt.Feed(frame);
    const auto diff = testing::ScreenDifferences(vt, w.screen, shapes);
    if (!diff.empty()) Fail("the terminal does not show the screen: " + diff.front());
  };

  int ops = 0;
  while (!in.Empty() && ++ops <= 200) {
    const uint8_t op = in.Byte();
    switch (op % 8) {
      case 0: ColorWrite(w.con, in.Bytes(in.Byte())); break;
      case 1: ColorWriteLn(w.con, in.Bytes(in.Byte())); break;
      case 2: AnsiWrite(w.con, in.Bytes(in.Byte())); break;
      case 3: PlainWrite(w.con, in.Bytes(in.Byte())); break;
      case 4: render(); break;
      case 5: {
        // A window, as the pop-up boxes and the editors set them.
        const int x1 = 1 + in.Byte() % 80, y1 = 1 + in.Byte() % 25;
        const int x2 = x1 + in.Byte() % (81 - x1), y2 = y1 + in.Byte() % (26 - y1);
        w.screen.SetWindow(x1, y1, x2, y2);
        break;
      }
      case 6:
        if (op & 0x80) {
          // Resizing: too small shows the message; a larger terminal gets a
          // full frame (checked on a model of its size); back at 80 x 25 the
          // next frame redraws everything.
          const bool small = op & 0x40;
          cols = small ? 40 + in.Byte() % 40 : 81 + in.Byte() % 20;  // a real change of size
          rows = small ? 10 + in.Byte() % 15 : 25 + in.Byte() % 10;
          renderer.SetSize(cols, rows);
          if (!renderer.TooSmall()) {
            renderFrame();
            testing::VtModel fresh(cols, rows);
            fresh.Feed(frame);
            FUZZ_CHECK(fresh.errors.empty(), fresh.errors.empty() ? "" : fresh.errors.front());
            renderer.SetSize(80, 25);
            render();
          }
        } else {
          w.screen.SetShape(static_cast<CursorShape>(op / 8 % 3));
        }
        break;
      case 7:
        if (op & 0x80) {
          renderer.Invalidate();
        } else {
          ResetAnsiState(w.con);
          w.screen.FullWindow();
        }
        break;
    }
  }
  render();

  // Leaving hands the terminal back: autowrap on, cursor shown, nothing
  // unknown sent.
  frame.clear();
  renderer.Leave();
  if (!renderer.TooSmall()) {
    vt.Feed(frame);
    FUZZ_CHECK(vt.errors.empty(), vt.errors.empty() ? "" : vt.errors.front());
    FUZZ_CHECK(vt.autowrap && vt.cursorVisible, "the terminal is handed back");
  }
  return 0;
}
