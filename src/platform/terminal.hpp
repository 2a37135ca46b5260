// Draws the text screen on a terminal that speaks the xterm/ECMA-48 dialect.
//
// The renderer is the only code that produces terminal output.  It writes to a
// byte sink: the tty in the program, a string in tests and benchmarks.  It
// keeps the frame it drew last and sends only what changed since (per-row
// dirty ranges, SGR only for what changes, the shortest cursor move), so
// Render() is cheap to call before every wait.
//
// Bytes are what a sysop on a slow link waits for.  A full frame erases the
// terminal under the background most blank cells have and counts the erased
// cells as drawn; blanks of another background that run to the end of a row
// are erased with EL, long runs in the middle with ECH.  Erasing in a colour
// needs back-colour-erase (bce): without it a terminal erases in its default
// colours, which the screen never uses, so there every blank is drawn.
//
// It never relies on the terminal's own wrapping or scrolling: autowrap is off
// while it draws, every run of cells is positioned by the renderer, and so the
// bottom-right cell is drawn without scrolling.  Every cell is drawn as the
// glyph of its CP437 byte in the terminal's character set (charset.hpp), so
// no byte of the screen reaches the terminal as a control byte.
//
// Colours: PC colour numbers are not ANSI numbers (red and blue swap places).
// Foreground 0-7 is SGR 30-37, 8-15 is 90-97 (never bold), background 40-47,
// blink SGR 5.  The cursor shape goes through DECSCUSR (steady underline 4,
// steady block 2), its visibility through ?25.
//
// BBS terminals speak less (TerminalDialect): there a bright foreground is
// bold with its colour 30-37, and an ANSI.SYS-level terminal gets only the
// sequences ANSI.SYS knows.
//
// A terminal smaller than 80 x 25 gets a plain message giving the size needed
// and the size seen instead of the screen, until it is resized; it also says
// that keys typed meanwhile are ignored (the terminal machine drops them)
// and that Ctrl-C ends the program without saving.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/charset.hpp"
#include "platform/text_screen.hpp"

namespace vosk {

using ByteSink = std::function<void(std::string_view)>;

// Whether a terminal of type TERM is known to erase in the current background
// colour: xterm and the terminals that follow it, the Linux console, rxvt,
// PuTTY, VTE, Konsole.  screen (and tmux) erase in the default colours.
bool TerminalHasBce(std::string_view term);

// What a terminal understands beyond text.
// - Xterm: ECMA-48 as xterm speaks it (the rest of this file).
// - SyncTerm (TERM syncterm, syncterm-...): as xterm, but a bright foreground
//   is bold with its colour 30-37 (what CP437 BBS terminals show as bright)
//   and the cursor's shape is left alone.  Cursor visibility (?25), autowrap
//   (?7), CHA and ECH stay, as SyncTERM's own list of sequences has them.
// - AnsiSys (TERM ansi-bbs): only what ANSI.SYS knows.  CUP, CUU, CUD, CUF,
//   CUB, ED 2, EL, SGR 0, 1, 5, 7, 30-37 and 40-47; bright foregrounds as
//   bold, blink (the PC's bright-background bit) as SGR 5.  No cursor hiding
//   or shaping (the cursor is left where the screen has it, or where drawing
//   ended when the screen hides it), no autowrap switch: the bottom-right
//   cell is never drawn, since a terminal that wraps there would scroll.
enum class TerminalDialect : uint8_t { Xterm, SyncTerm, AnsiSys };
TerminalDialect DialectOf(std::string_view term);

// The full SGR sequence for a PC attribute, as sent after a reset:
// "\x1b[0;<fg>;<bg>m", with ";5" before the m for blink; with `brightAsBold`
// a foreground 8-15 is "1;<30-37>" instead of 90-97.
std::string SgrSequence(uint8_t attr, bool brightAsBold = false);

class TerminalRenderer {
 public:
  struct Options {
    // Send DECSCUSR for the cursor shape (the Linux console does not know it).
    bool cursorShape = true;
    // The bytes each glyph is sent as (charset.hpp).
    Charset charset = Charset::Utf8;
    // The terminal erases in the current background colour.
    bool backColorErase = false;
    TerminalDialect dialect = TerminalDialect::Xterm;
  };

  TerminalRenderer(const TextScreen& screen, ByteSink sink);
  TerminalRenderer(const TextScreen& screen, ByteSink sink, Options options);

  // The terminal's size in columns and rows, read at the start, after a
  // resize and after a stop: the next Render() redraws everything, as a
  // terminal resized (even to its old size) may have moved or lost what it
  // showed.  Unknown sizes (0) count as 80 x 25.
  void SetSize(int cols, int rows);
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  bool TooSmall() const { return cols_ < TextScreen::kCols || rows_ < TextScreen::kRows; }

  // Brings the terminal up to date with the screen: the first call (and the
  // first after Invalidate) clears the terminal and draws every cell, later
  // calls send only the changes.  Sends nothing when nothing changed.
  void Render();
  // Forgets what the terminal shows: the next Render() redraws everything.
  void Invalidate();

  // Sends the bytes that hand the terminal back to the shell (see
  // LeaveSequence) and forgets the frame.  Sends nothing if nothing was drawn.
  void Leave();
  // The program's last write: the cells that changed since the last frame
  // (not the cursor, which the leaving sequence places itself), then the
  // leaving sequence, in one piece.  A screen never drawn is drawn first.
  void Finish();
  // Colours reset, cursor shape back to the terminal's default (when one was
  // sent), cursor shown (unless it is), autowrap on, and the cursor on the line after the screen cursor's row (or
  // on that row when the cursor stands in column 1, since that row is then
  // already the next line), with the rest of the terminal below it erased, so
  // the program's last lines stay readable above the shell prompt.  When the
  // terminal was too small for the screen, the screen's text is printed as
  // plain lines instead, so an error report is not lost.
  std::string LeaveSequence() const;
  // Whether anything was drawn since the start or the last Leave().
  bool Entered() const { return entered_; }

 private:
  static constexpr int kCells = TextScreen::kCols * TextScreen::kRows;

  void DrawFrame();
  // The frame (cursor placed when asked) or, in a window too small, the
  // notice; then the bells.  Into out_, which it clears first.
  void DrawScreenOrNotice(bool placeCursor);
  void FullFrame();
  void DrawRow(int y);
  void DrawCell(const Cell& c);
  // The shortest way from column fromX, row fromY (0: not known) to (x, y),
  // appended to s.  `redraw` allows drawing unchanged cells again in the
  // current colours where that is shorter.
  void AppendMove(std::string& s, int fromX, int fromY, int x, int y, bool redraw) const;
  int MoveCost(int fromX, int fromY, int x, int y) const;
  void MoveTo(int x, int y);
  // Sets the colours for drawing cell x of row y (a blank needs only its
  // background; the next glyph of the row may ride along).
  void SetAttr(int x, int y);
  void SetSgr(uint8_t attr, bool blank);
  void PlaceCursor();
  void DrawTooSmall();
  void Append(std::string_view s) { out_.append(s); }
  void AppendNumber(int n);
  void AppendBells();
  void Forget();
  bool BrightAsBold() const { return options_.dialect != TerminalDialect::Xterm; }
  bool AnsiSys() const { return options_.dialect == TerminalDialect::AnsiSys; }
  bool ShapesCursor() const { return options_.cursorShape && !AnsiSys(); }

  const TextScreen& screen_;
  ByteSink sink_;
  Options options_;
  int cols_ = TextScreen::kCols, rows_ = TextScreen::kRows;

  std::string out_;  // the frame being built
  mutable std::string scratch_;  // for weighing cursor moves
  std::array<Cell, kCells> shown_{};  // what the terminal shows
  bool valid_ = false;  // shown_ is what the terminal shows
  bool drawAll_ = false;  // this frame draws every cell (erased without bce)
  bool entered_ = false;  // autowrap is off and the frame is ours
  bool tooSmallShown_ = false;
  // Terminal state as far as we know it (-1 unknown).
  int curX_ = -1, curY_ = -1;
  int sgr_ = -1;  // the PC attribute the terminal's SGR stands for
  int visible_ = -1;
  int shape_ = -1;
  bool shapeSent_ = false;  // a DECSCUSR went out since entering
  unsigned bells_ = 0;
};

}  // namespace vosk
