#include "platform/terminal.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "support/vt_model.hpp"

namespace vosk {
namespace {

using testing::VtModel;

// Every cell looks as the screen says: glyph, colours, blink (a blank shows
// only its background); the cursor stands where the screen's does.
void ExpectShows(const VtModel& vt, const TextScreen& s) {
  for (const std::string& d : ScreenDifferences(vt, s)) ADD_FAILURE() << d;
}

// A screen like the main menu: a title bar, a box, coloured items, a mark.
void DrawMenu(TextScreen& s) {
  s.SetAttr(0x1F);
  s.ClrScr();
  s.SetAttr(0x07);
  s.SetWindow(1, 2, 80, 25);
  s.ClrScr();
  s.FullWindow();
  s.SetAttr(0x1E);
  s.GotoXY(30, 1);
  s.Write("Game Configuration");
  s.SetAttr(0x0B);
  s.GotoXY(10, 3);
  s.Write("\xC9" + std::string(40, '\xCD') + "\xBB");
  const char* items[] = {"[G] Game options", "[N] Node setup", "[P] Planet editor", "[Q] Quit"};
  for (int i = 0; i < 4; ++i) {
    s.GotoXY(12, 5 + i);
    s.SetAttr(0x0E);
    s.Write(std::string_view(items[i], 3));
    s.SetAttr(0x0A);
    s.Write(items[i] + 3);
  }
  s.SetAttr(0x8C);
  s.GotoXY(11, 5);
  s.Write("\xFB");
}

// A renderer and the model terminal that receives what it sends.
struct Rendered {
  explicit Rendered(bool withBce = true, int termCols = 80, int termRows = 25)
      : bce(withBce), cols(termCols), rows(termRows) {
    renderer.SetSize(cols, rows);
  }
  bool bce;
  int cols, rows;
  TextScreen screen;
  std::string out;  // what the last Render() sent
  std::string all;  // everything sent
  VtModel vt{cols, rows, bce};
  TerminalRenderer renderer{screen,
                            [this](std::string_view b) {
                              out.append(b);
                              all.append(b);
                              vt.Feed(b);
                            },
                            {.cursorShape = true, .backColorErase = bce}};
  std::string Render() {
    out.clear();
    renderer.Render();
    return out;
  }
  const VtModel& Shown() const { return vt; }
};

TEST(TerminalRenderer, FirstFrameErasesUnderTheColoursItNeeds) {
  // With back-colour-erase the black blanks under the menu cost nothing and
  // the blue title bar's trailing blanks are one EL; without it every blank
  // is drawn, so nothing is left in the terminal's default colours.
  std::string frames[2];
  for (bool bce : {true, false}) {
    SCOPED_TRACE(bce ? "bce" : "no bce");
    Rendered r(bce);
    DrawMenu(r.screen);
    std::string first = r.Render();
    EXPECT_EQ(first.rfind("\x1b[?7l", 0), 0u) << "autowrap goes off before anything is drawn";
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    const VtModel& vt = r.Shown();
    ExpectShows(vt, r.screen);
    EXPECT_FALSE(vt.autowrap);
    EXPECT_EQ(vt.RowText(1), std::string(29, ' ') + "Game Configuration");
    EXPECT_EQ(vt.RowText(5), std::string(10, ' ') + "\u221A[G] Game options");
    frames[bce] = first;
  }
  const std::string& bce = frames[1];
  EXPECT_NE(bce.find("40m\x1b[2J"), std::string::npos) << "erased in black: " << bce;
  EXPECT_NE(bce.find("Configuration\x1b[K"), std::string::npos) << "the title bar ends in one EL";
  EXPECT_LT(bce.size(), 380u) << bce;
  const std::string& plain = frames[0];
  EXPECT_GT(plain.size(), 2000u);
  for (const char* erase : {"\x1b[K", "X"}) EXPECT_EQ(plain.find(erase), std::string::npos);
}

TEST(TerminalRenderer, BlankRunsOfAnotherBackgroundAreErased) {
  struct Case {
    int from, to;  // blue blanks on row 10 of a black screen
    const char* erase;  // nullptr: drawn, not erased
  };
  const Case cases[] = {
      {20, 80, "\x1b[K"},  // to the end of the row: EL
      {1, 80, "\x1b[K"},
      {10, 49, "\x1b[40X"},  // in the middle: ECH, then on to the glyph
      {30, 31, nullptr},     // two blanks are cheaper drawn
  };
  for (const Case& c : cases) {
    for (bool bce : {true, false}) {
      SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + (bce ? " bce" : ""));
      Rendered r(bce);
      r.screen.At(79, 25) = Cell{'x', 0x07};
      r.Render();
      for (int x = c.from; x <= c.to; ++x) r.screen.At(x, 10) = Cell{' ', 0x1E};
      if (c.to < 80) r.screen.At(c.to + 1, 10) = Cell{'*', 0x1E};
      std::string frame = r.Render();
      ExpectShows(r.Shown(), r.screen);
      const bool erased = c.erase && frame.find(c.erase) != std::string::npos;
      EXPECT_EQ(erased, bce && c.erase) << frame;
    }
  }
}

TEST(TerminalRenderer, TerminalsKnownToEraseInColour) {
  for (const char* term : {"xterm", "xterm-256color", "xterm-kitty", "linux", "rxvt-unicode-256color",
                           "putty", "vte-256color", "st-256color", "st"})
    EXPECT_TRUE(TerminalHasBce(term)) << term;
  for (const char* term : {"", "screen", "screen-256color", "screen.xterm-256color", "tmux-256color",
                           "vt100", "vt220", "ansi", "dumb", "stterm"})
    EXPECT_FALSE(TerminalHasBce(term)) << term;
}

TEST(TerminalRenderer, LaterFramesSendOnlyTheChanges) {
  Rendered r;
  DrawMenu(r.screen);
  r.Render();
  EXPECT_EQ(r.Render(), "") << "nothing changed, nothing sent";

  r.screen.At(40, 12) = Cell{'X', 0x07};
  std::string one = r.Render();
  EXPECT_LE(one.size(), 24u) << one;
  ExpectShows(r.Shown(), r.screen);

  // Moving the check mark down one row: two cells and the cursor.
  r.screen.At(11, 5) = Cell{' ', 0x07};
  r.screen.At(11, 6) = Cell{0xFB, 0x8C};
  r.screen.GotoXY(12, 6);
  std::string mark = r.Render();
  EXPECT_LE(mark.size(), 40u) << mark;
  ExpectShows(r.Shown(), r.screen);

  // A blank that only changes its foreground looks the same: not sent.
  r.screen.At(70, 20) = Cell{' ', 0x0E};
  EXPECT_EQ(r.Render(), "");
}

// Screens like the programs draw: a cleared background, boxes cleared in
// other colours, lines of text with blanks in them.
void RandomScreen(TextScreen& s, std::mt19937& rng) {
  s.FullWindow();
  s.SetAttr(rng() % 2 ? 0x07 : uint8_t(rng()));
  s.ClrScr();
  for (int i = 0, n = int(rng() % 6); i < n; ++i) {
    int x1 = 1 + int(rng() % 80), y1 = 1 + int(rng() % 25);
    s.SetWindow(x1, y1, x1 + int(rng() % (81 - x1)), y1 + int(rng() % (26 - y1)));
    s.SetAttr(uint8_t(rng()));
    s.ClrScr();
  }
  s.FullWindow();
  for (int i = 0, n = int(rng() % 25); i < n; ++i) {
    int x = 1 + int(rng() % 80), y = 1 + int(rng() % 25);
    auto attr = uint8_t(rng() % 2 ? 0x0B : rng());
    for (int k = 0, len = int(rng() % 40); k < len && x + k <= 80; ++k) {
      auto ch = uint8_t(rng() % 4 == 0 ? ' ' : rng() % 8 == 0 ? rng() : '!' + rng() % 94);
      s.At(x + k, y) = Cell{ch, attr};
    }
  }
}

// Small changes: runs of glyphs or blanks, blanks to the end of a row.
void RandomEdits(TextScreen& s, std::mt19937& rng, int edits) {
  for (int i = 0; i < edits; ++i) {
    int x = 1 + int(rng() % 80), y = 1 + int(rng() % 25);
    uint8_t attr = rng() % 3 == 0 ? uint8_t(rng()) : 0x1E;
    uint8_t ch = rng() % 3 == 0 ? ' ' : uint8_t(rng());
    int run = rng() % 5 == 0 ? 80 : 1 + int(rng() % 6);
    for (int k = 0; k < run && x + k <= 80; ++k) s.At(x + k, y) = Cell{ch, attr};
  }
}

// The judge of every saving: random screens and random edits, the terminal
// resized (and scrambled) now and then, and continued after a stop with
// whatever the shell left on it; with and without back-colour-erase.
class RandomFrames : public ::testing::TestWithParam<bool> {};

TEST_P(RandomFrames, ReplayShowsTheScreen) {
  const bool bce = GetParam();
  std::mt19937 rng(bce ? 437 : 850);
  Rendered r(bce);
  struct Size {
    int cols, rows;
  };
  const Size sizes[] = {{80, 25}, {81, 26}, {100, 30}, {132, 50}, {79, 25}, {80, 24}};
  size_t bytes = 0;
  for (int frame = 0; frame < 600; ++frame) {
    std::string event = "edits";
    if (frame % 10 == 0) {
      event = "screen";
      RandomScreen(r.screen, rng);
    } else {
      RandomEdits(r.screen, rng, int(rng() % 30));
    }
    if (rng() % 4 == 0) r.screen.SetShape(static_cast<CursorShape>(rng() % 3));
    if (rng() % 2 == 0) r.screen.GotoXY(1 + int(rng() % 80), 1 + int(rng() % 25));
    if (frame % 23 == 7) {
      event = "resize";
      const Size& size = sizes[rng() % std::size(sizes)];
      r.vt = VtModel(size.cols, size.rows, bce);
      r.vt.Scramble(rng);
      r.renderer.SetSize(size.cols, size.rows);
    } else if (frame % 29 == 11) {
      event = "continued";
      r.vt.Scramble(rng);
      r.renderer.Invalidate();
    }
    bytes += r.Render().size();
    if (r.renderer.TooSmall()) {
      EXPECT_TRUE(r.vt.errors.empty());
      continue;
    }
    ExpectShows(r.Shown(), r.screen);
    if (::testing::Test::HasFailure()) FAIL() << "frame " << frame << " after " << event;
  }
  r.out.clear();
  r.renderer.Finish();
  EXPECT_TRUE(r.vt.errors.empty());
  EXPECT_TRUE(r.vt.autowrap);
  EXPECT_TRUE(r.vt.cursorVisible);
  RecordProperty("bytes", static_cast<int>(bytes));
}

INSTANTIATE_TEST_SUITE_P(BackColourErase, RandomFrames, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Bce" : "NoBce"; });

TEST(TerminalRenderer, PcColoursAsSgr) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x01, "\x1b[0;34;40m"},    // blue
      {0x04, "\x1b[0;31;40m"},    // red
      {0x03, "\x1b[0;36;40m"},    // cyan
      {0x06, "\x1b[0;33;40m"},    // brown
      {0x08, "\x1b[0;90;40m"},    // dark grey, never bold
      {0x1E, "\x1b[0;93;44m"},    // yellow on blue
      {0x4F, "\x1b[0;97;41m"},    // white on red
      {0x8C, "\x1b[0;91;40;5m"},  // blinking light red
      {0xF0, "\x1b[0;30;47;5m"},  // blinking black on light grey
  };
  for (const Case& c : cases) EXPECT_EQ(SgrSequence(c.attr), c.sgr) << int(c.attr);
  for (int a = 0; a < 256; ++a) {
    std::string s = SgrSequence(uint8_t(a));
    EXPECT_EQ(s.find(";1;"), std::string::npos) << a;
  }
}

TEST(TerminalRenderer, BottomRightCellWithoutScrolling) {
  Rendered r;
  r.screen.At(80, 25) = Cell{'Z', 0x4F};
  r.Render();
  r.screen.At(80, 25) = Cell{'Y', 0x4F};
  r.screen.At(1, 1) = Cell{'A', 0x07};
  std::string second = r.Render();
  EXPECT_EQ(second.find("\x1b[?7h"), std::string::npos);
  const VtModel& vt = r.Shown();
  EXPECT_FALSE(vt.autowrap);
  ExpectShows(vt, r.screen);
  EXPECT_EQ(vt.At(80, 25).cp, U'Y');
}

TEST(TerminalRenderer, EveryByteIsDrawnAsItsGlyph) {
  Rendered r;
  for (int b = 0; b < 256; ++b) r.screen.At(1 + b % 64, 1 + b / 64) = Cell{uint8_t(b), 0x07};
  std::string frame = r.Render();
  for (char c : frame) {
    auto b = static_cast<uint8_t>(c);
    EXPECT_TRUE(b >= 0x20 || b == 0x1B || b == '\r' || b == '\n') << "raw byte " << int(b);
  }
  const VtModel& vt = r.Shown();
  ExpectShows(vt, r.screen);
  EXPECT_EQ(vt.At(1 + 27, 1).cp, U'\u2190');
  EXPECT_EQ(vt.At(1 + 7, 1).cp, U'\u2022');  // BEL is a bullet, not a beep
  EXPECT_EQ(vt.At(1 + 251 % 64, 4).cp, U'\u221A');
  EXPECT_EQ(vt.bells, 0);
}

TEST(TerminalRenderer, CursorShapeAndVisibility) {
  Rendered r;
  r.Render();
  r.screen.SetShape(CursorShape::Block);
  EXPECT_NE(r.Render().find("\x1b[2 q"), std::string::npos);
  r.screen.SetShape(CursorShape::Hidden);
  EXPECT_EQ(r.Render(), "\x1b[?25l");
  r.screen.SetShape(CursorShape::Underline);
  std::string back = r.Render();
  EXPECT_NE(back.find("\x1b[4 q"), std::string::npos);
  EXPECT_NE(back.find("\x1b[?25h"), std::string::npos);
  r.screen.GotoXY(5, 7);
  EXPECT_EQ(r.Render(), "\x1b[7;5H");
  ExpectShows(r.Shown(), r.screen);

  // Without DECSCUSR (the Linux console) the shape is never sent.
  TextScreen s;
  std::string out;
  TerminalRenderer plain(s, [&](std::string_view b) { out.append(b); }, {.cursorShape = false});
  s.SetShape(CursorShape::Block);
  plain.Render();
  EXPECT_EQ(out.find(" q"), std::string::npos);
  EXPECT_EQ(plain.LeaveSequence().find(" q"), std::string::npos);
}

TEST(TerminalRenderer, OneBellPerScreenBell) {
  Rendered r;
  r.screen.Write("\a");
  r.Render();
  EXPECT_EQ(r.Shown().bells, 1);
  r.screen.Write("\a\a");
  std::string two = r.Render();
  EXPECT_EQ(std::count(two.begin(), two.end(), '\a'), 2);
  EXPECT_EQ(r.Render(), "");
}

TEST(TerminalRenderer, SmallTerminalGetsAPlainMessageUntilResized) {
  Rendered r;
  DrawMenu(r.screen);
  r.renderer.SetSize(70, 20);
  std::string msg = r.Render();
  EXPECT_NE(msg.find("80 x 25"), std::string::npos) << msg;
  EXPECT_NE(msg.find("70 x 20"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Game Configuration"), std::string::npos);
  r.screen.At(1, 25) = Cell{'!', 0x07};
  EXPECT_EQ(r.Render(), "") << "the message is not drawn again";

  r.renderer.SetSize(100, 30);
  std::string full = r.Render();
  EXPECT_NE(full.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(full.find("Game Configuration"), std::string::npos);
  VtModel vt(100, 30);
  vt.Feed(full);
  EXPECT_TRUE(vt.errors.empty());
  EXPECT_EQ(vt.RowText(1), std::string(29, ' ') + "Game Configuration");
}

TEST(TerminalRenderer, InvalidateRedrawsEverything) {
  Rendered r;
  DrawMenu(r.screen);
  std::string first = r.Render();
  r.renderer.Invalidate();
  EXPECT_EQ(r.Render(), first);
}

TEST(TerminalRenderer, LeavingKeepsTheLastLinesAboveThePrompt) {
  struct Case {
    int x, y, termRows;
    int promptRow;  // where the shell continues
    int scrolls;
  };
  const Case cases[] = {
      {10, 5, 25, 6, 0},   // mid-line: the next line
      {1, 8, 25, 8, 0},    // column 1: that row is already the next line
      {5, 25, 25, 25, 1},  // last row: the terminal scrolls a line
      {5, 25, 40, 26, 0},  // a taller terminal has room below
  };
  for (const Case& c : cases) {
    Rendered r;
    r.renderer.SetSize(80, c.termRows);
    for (int y = 1; y <= 25; ++y) r.screen.At(1, y) = Cell{uint8_t('a' + y - 1), 0x1E};
    r.screen.SetShape(CursorShape::Block);
    r.screen.GotoXY(c.x, c.y);
    r.Render();
    r.renderer.Leave();
    std::string leave = r.out.substr(r.out.find("\x1b[m"));
    for (const char* part : {"\x1b[m", "\x1b[0 q", "\x1b[?7h"})
      EXPECT_NE(leave.find(part), std::string::npos) << part;
    VtModel vt(80, c.termRows);
    vt.Feed(r.all);
    EXPECT_TRUE(vt.errors.empty());
    EXPECT_TRUE(vt.autowrap);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorStyle, 0);
    EXPECT_EQ(vt.y, c.promptRow) << c.y;
    EXPECT_EQ(vt.x, 1);
    EXPECT_EQ(vt.scrolls, c.scrolls);
    // The screen's rows up to the cursor's (above it when the cursor stands in
    // column 1) are still there; below is erased.
    int lastRow = c.x == 1 ? c.y - 1 : c.y;
    EXPECT_EQ(vt.RowText(lastRow - c.scrolls), std::string(1, char('a' + lastRow - 1)));
    EXPECT_EQ(vt.At(1, c.promptRow).cp, U' ');
    EXPECT_EQ(vt.At(1, c.promptRow).bg, 49) << "colours are reset";
    r.out.clear();
    r.renderer.Leave();
    EXPECT_EQ(r.out, "") << "leaving twice sends nothing";
  }
}

TEST(TerminalRenderer, TheLastFrameAndTheLeavingSendNothingTwice) {
  // As voskset ends: the menu with the cursor hidden, then a closing line,
  // the cursor back to an underline in column 1 of the last row, and the
  // terminal handed back.
  for (bool bce : {true, false}) {
    Rendered r(bce);
    DrawMenu(r.screen);
    r.screen.SetShape(CursorShape::Hidden);
    r.Render();
    r.screen.GotoXY(3, 23);
    r.screen.SetAttr(0x0A);
    r.screen.Write("Saving changes.\r\n\n");
    r.screen.SetShape(CursorShape::Underline);
    r.out.clear();
    r.renderer.Finish();
    const std::string& last = r.out;
    auto count = [&](std::string_view part) {
      int n = 0;
      for (size_t at = last.find(part); at != std::string::npos; at = last.find(part, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("\x1b[?25h"), 1) << last;
    EXPECT_EQ(count("\x1b[?7h"), 1) << last;
    EXPECT_EQ(count(" q"), 0) << "no shape was ever sent, so none is reset: " << last;
    EXPECT_EQ(count("\x1b[m"), 1) << last;
    EXPECT_EQ(count("\x1b[J"), 1) << last;
    EXPECT_LE(last.size(), 60u) << last;
    const VtModel& vt = r.Shown();
    EXPECT_TRUE(vt.errors.empty());
    EXPECT_EQ(vt.RowText(23), "  Saving changes.");
    EXPECT_EQ(vt.At(3, 23).fg, 92);
    EXPECT_EQ(vt.x, 1);
    EXPECT_EQ(vt.y, 25);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_TRUE(vt.autowrap);
    r.out.clear();
    r.renderer.Leave();
    EXPECT_EQ(r.out, "") << "handed back once";
  }
}

TEST(TerminalRenderer, LeavingATooSmallTerminalPrintsTheScreenText) {
  Rendered r;
  r.renderer.SetSize(40, 10);
  r.screen.GotoXY(1, 3);
  r.screen.Write("  ** ABNORMAL EXIT **\r\n  Error 2\xFB");
  r.Render();
  r.renderer.Leave();
  VtModel vt(40, 10);
  vt.Feed(r.all);
  EXPECT_EQ(vt.RowText(1), "  ** ABNORMAL EXIT **");
  EXPECT_EQ(vt.RowText(2), "  Error 2\u221A");
  EXPECT_EQ(vt.y, 3);
}

}  // namespace
}  // namespace vosk

namespace vosk {
namespace {

// Every escape sequence in `bytes` that ANSI.SYS does not know: it knows CUP,
// CUU, CUD, CUF, CUB, ED 2, EL and SGR 0, 1, 5, 7, 30-37, 40-47.  Written
// apart from the model terminal, as a second reading of the same rule.
std::vector<std::string> OutsideAnsiSys(std::string_view bytes) {
  std::vector<std::string> found;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    size_t j = i + 1;
    std::string params;
    if (j < bytes.size() && bytes[j] == '[')
      for (++j; j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'); ++j)
        params += bytes[j];
    else
      params = "(no [)";
    const char final = j < bytes.size() ? bytes[j] : '?';
    bool known = std::string_view("HABCD").find(final) != std::string_view::npos ||
                 (final == 'J' && params == "2") || (final == 'K' && (params.empty() || params == "0"));
    if (final == 'm') {
      known = true;
      std::stringstream codes(params);
      for (std::string code; std::getline(codes, code, ';');) {
        const int n = code.empty() ? 0 : std::stoi(code);
        known = known && (n == 0 || n == 1 || n == 5 || n == 7 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47));
      }
    }
    if (!known) found.push_back("ESC [" + params + final);
    i = j;
  }
  return found;
}

TEST(BbsTerminals, TermNamesTheDialect) {
  EXPECT_EQ(DialectOf("ansi-bbs"), TerminalDialect::AnsiSys);
  EXPECT_EQ(DialectOf("syncterm"), TerminalDialect::SyncTerm);
  EXPECT_EQ(DialectOf("syncterm-256color"), TerminalDialect::SyncTerm);
  EXPECT_EQ(DialectOf("xterm-256color"), TerminalDialect::Xterm);
  EXPECT_EQ(DialectOf("ansi"), TerminalDialect::Xterm);
  // Bright foregrounds as bold, blink as 5.
  EXPECT_EQ(SgrSequence(0x0E, true), "\x1b[0;1;33;40m");
  EXPECT_EQ(SgrSequence(0x9C, true), "\x1b[0;1;31;44;5m");
  EXPECT_EQ(SgrSequence(0x17, true), "\x1b[0;37;44m");
}

// Random screens and edits, cursor shapes and moves, a terminal made too
// small and large again, a stop and a continue on a scrambled terminal, and
// the leaving: an ansi-bbs stream holds nothing outside ANSI.SYS, a syncterm
// stream no bright colour codes or cursor shapes, and the model terminal of
// each kind shows the screen after every frame.
class BbsFrames : public ::testing::TestWithParam<TerminalDialect> {};

TEST_P(BbsFrames, StreamKeepsToTheTerminalsSequencesAndShowsTheScreen) {
  const TerminalDialect dialect = GetParam();
  const bool ansiSys = dialect == TerminalDialect::AnsiSys;
  std::mt19937 rng(ansiSys ? 1981 : 1992);
  TextScreen screen;
  std::string all;
  VtModel vt;
  auto fresh = [&](int cols, int rows) {
    vt = VtModel(cols, rows, false);
    vt.boldIsBright = true;
    vt.ansiSysOnly = ansiSys;
  };
  fresh(80, 25);
  TerminalRenderer renderer(screen,
                            [&](std::string_view b) {
                              all.append(b);
                              vt.Feed(b);
                            },
                            {.cursorShape = !ansiSys, .dialect = dialect});
  for (int frame = 0; frame < 300; ++frame) {
    if (frame % 10 == 0)
      RandomScreen(screen, rng);
    else
      RandomEdits(screen, rng, int(rng() % 30));
    if (rng() % 4 == 0) screen.SetShape(static_cast<CursorShape>(rng() % 3));
    if (rng() % 2 == 0) screen.GotoXY(1 + int(rng() % 80), 1 + int(rng() % 25));
    if (frame % 37 == 5) {
      const bool small = frame % 2 == 1;
      fresh(small ? 60 : 80, small ? 20 : 25);
      vt.Scramble(rng);
      renderer.SetSize(small ? 60 : 80, small ? 20 : 25);
    } else if (frame % 29 == 11) {
      vt.Scramble(rng);
      renderer.Invalidate();
    }
    renderer.Render();
    if (renderer.TooSmall()) continue;
    for (const std::string& d : ScreenDifferences(vt, screen, false)) ADD_FAILURE() << "frame " << frame << ": " << d;
    if (::testing::Test::HasFailure()) return;
  }
  renderer.Finish();
  EXPECT_TRUE(vt.errors.empty()) << vt.errors.front();
  const std::vector<std::string> outside = OutsideAnsiSys(all);
  if (ansiSys) {
    EXPECT_TRUE(outside.empty()) << outside.size() << " sequences, the first " << outside.front();
  } else {
    for (const std::string& seq : outside) {
      EXPECT_EQ(seq.find(" q"), std::string::npos) << seq;
      EXPECT_FALSE(seq.back() == 'm') << seq;  // bright colours as bold, not 90-97
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dialects, BbsFrames, ::testing::Values(TerminalDialect::AnsiSys, TerminalDialect::SyncTerm),
                         [](const auto& info) { return info.param == TerminalDialect::AnsiSys ? "AnsiBbs" : "SyncTerm"; });

}  // namespace
}  // namespace vosk
