#include "platform/terminal.hpp"

#include <gtest/gtest.h>

#include <random>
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

struct Rendered {
  TextScreen screen;
  std::string out;  // what the last Render() sent
  std::string all;  // everything sent
  VtModel vt;       // an 80 x 25 terminal that received it all
  TerminalRenderer renderer{screen, [this](std::string_view b) {
                              out.append(b);
                              all.append(b);
                              vt.Feed(b);
                            }};
  std::string Render() {
    out.clear();
    renderer.Render();
    return out;
  }
  const VtModel& Shown() const { return vt; }
};

TEST(TerminalRenderer, FirstFrameClearsAndDrawsEveryCell) {
  Rendered r;
  DrawMenu(r.screen);
  std::string first = r.Render();
  EXPECT_EQ(first.rfind("\x1b[?7l", 0), 0u) << "autowrap goes off before anything is drawn";
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  const VtModel& vt = r.Shown();
  ExpectShows(vt, r.screen);
  EXPECT_FALSE(vt.autowrap);
  EXPECT_EQ(vt.RowText(1), std::string(29, ' ') + "Game Configuration");
  EXPECT_EQ(vt.RowText(5), std::string(10, ' ') + "\u221A[G] Game options");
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

TEST(TerminalRenderer, RandomEditsStayInStep) {
  std::mt19937 rng(437);
  Rendered r;
  for (int frame = 0; frame < 300; ++frame) {
    int edits = frame % 10 == 0 ? 500 : int(rng() % 30);
    for (int i = 0; i < edits; ++i) {
      int x = 1 + int(rng() % 80), y = 1 + int(rng() % 25);
      // Runs of one attribute and blanks are common on real screens.
      uint8_t attr = rng() % 3 == 0 ? uint8_t(rng()) : 0x1E;
      uint8_t ch = rng() % 3 == 0 ? ' ' : uint8_t(rng());
      int run = 1 + int(rng() % 6);
      for (int k = 0; k < run && x + k <= 80; ++k) r.screen.At(x + k, y) = Cell{ch, attr};
    }
    if (rng() % 4 == 0) r.screen.SetShape(static_cast<CursorShape>(rng() % 3));
    if (rng() % 2 == 0) r.screen.GotoXY(1 + int(rng() % 80), 1 + int(rng() % 25));
    r.Render();
    ExpectShows(r.Shown(), r.screen);
    if (::testing::Test::HasFailure()) FAIL() << "frame " << frame;
  }
}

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
    std::string leave = r.out.substr(r.out.find("\x1b[0m"));
    for (const char* part : {"\x1b[0m", "\x1b[0 q", "\x1b[?25h", "\x1b[?7h"})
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
