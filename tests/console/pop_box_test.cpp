#include "console/pop_box.hpp"

#include <gtest/gtest.h>

#include "console/screen_writer.hpp"
#include "support/console_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class PopBoxTest : public ConsoleTest {
 protected:
  // Every cell different, so a restore that misses or shifts one shows.
  void FillScreen() {
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x)
        screen.At(x, y) = Cell{static_cast<uint8_t>('!' + (x * 7 + y) % 90), static_cast<uint8_t>((x + y * 3) & 0xFF)};
  }
};

TEST_F(PopBoxTest, TradeRateBoxGeometryAndExactRestore) {
  FillScreen();
  const TextScreen::Image before = screen.SaveImage();
  OpenBox(con, 4, 4, 18, 65, 10, 1, "Trade Rates Screen 1");

  const uint8_t frame = 0x1A;  // light green on blue
  EXPECT_EQ(screen.At(2, 3), (Cell{218, frame}));
  EXPECT_EQ(screen.At(70, 3), (Cell{191, frame}));
  EXPECT_EQ(screen.At(2, 22), (Cell{192, frame}));
  EXPECT_EQ(screen.At(70, 22), (Cell{217, frame}));
  for (int x = 3; x <= 69; ++x) EXPECT_EQ(screen.At(x, 22), (Cell{196, frame})) << x;
  for (int y = 4; y <= 21; ++y) {
    EXPECT_EQ(screen.At(2, y), (Cell{179, frame})) << y;
    EXPECT_EQ(screen.At(70, y), (Cell{179, frame})) << y;
    for (int x = 3; x <= 69; ++x) ASSERT_EQ(screen.At(x, y), (Cell{' ', frame})) << x << "," << y;
  }
  // Title: blank, 20 characters, blank from column 4 + (65 - 20) / 2 - 1.
  EXPECT_EQ(screen.RowText(3).substr(24, 22), " Trade Rates Screen 1 ");
  EXPECT_EQ(screen.At(24, 3).ch, 196);
  EXPECT_EQ(screen.At(47, 3).ch, 196);

  // Shadow: the character stays, the attribute keeps its low three bits.
  auto shaded = [&](int x, int y) {
    const Cell was{before[((y - 1) * 80 + x - 1) * 2], before[((y - 1) * 80 + x - 1) * 2 + 1]};
    return Cell{was.ch, static_cast<uint8_t>(was.attr & 7)};
  };
  for (int y = 4; y <= 23; ++y) EXPECT_EQ(screen.At(71, y), shaded(71, y)) << y;
  for (int x = 3; x <= 70; ++x) EXPECT_EQ(screen.At(x, 23), shaded(x, 23)) << x;
  // Outside frame and shadow nothing changed.
  EXPECT_EQ(screen.At(72, 10).attr, before[((10 - 1) * 80 + 71) * 2 + 1]);
  EXPECT_EQ(screen.At(2, 23).attr, before[((23 - 1) * 80 + 1) * 2 + 1]);
  EXPECT_EQ(screen.At(71, 3).attr, before[((3 - 1) * 80 + 70) * 2 + 1]);

  EXPECT_EQ(machine.delays, 0);  // a wide box grows without pauses
  EXPECT_EQ(Cursor(), (std::pair{1, 1}));
  EXPECT_EQ(screen.WinBottom(), 25);

  ASSERT_EQ(con.boxes.size(), 1u);
  const BoxSave& save = con.boxes.back();
  EXPECT_EQ((std::array{save.left, save.top, save.rows, save.cols}), (std::array{2, 3, 21, 70}));

  CloseBox(con);
  EXPECT_TRUE(con.boxes.empty());
  EXPECT_EQ(screen.SaveImage(), before);
}

TEST_F(PopBoxTest, NestedBoxesCloseInReverseOrder) {
  FillScreen();
  const auto base = screen.SaveImage();
  OpenBox(con, 4, 4, 18, 65, 10, 1, "One");
  screen.GotoXY(6, 5);
  ColorWrite(con, "drawn in the first box");
  const auto withFirst = screen.SaveImage();
  OpenBox(con, 15, 10, 4, 50, 10, 1, "Two");
  EXPECT_NE(screen.SaveImage(), withFirst);
  CloseBox(con);
  EXPECT_EQ(screen.SaveImage(), withFirst);
  CloseBox(con);
  EXPECT_EQ(screen.SaveImage(), base);
  CloseBox(con);  // none open: nothing happens
  EXPECT_EQ(screen.SaveImage(), base);
}

TEST_F(PopBoxTest, LongTitleIsCutTo30AndCentred) {
  const std::string title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789";  // 35
  OpenBox(con, 4, 4, 18, 65, 10, 1, title);
  // Column 4 + (65 - 30) / 2 - 1 = 20.
  EXPECT_EQ(screen.RowText(3).substr(19, 32), std::string(" ").append(title.substr(0, 30)) + " ");
}

TEST_F(PopBoxTest, BlackBackgroundGrowsInGreyAndEndsBlack) {
  OpenBox(con, 30, 10, 4, 10, 14, 0, "", true);
  // The inside is cleared black at the end, the frame is yellow on black.
  EXPECT_EQ(screen.At(35, 11).attr, 0x0E);
  EXPECT_EQ(screen.At(28, 9), (Cell{218, 0x0E}));
  // No title: the top edge is all line; no shadow asked for.
  EXPECT_EQ(screen.At(34, 9).ch, 196);
  EXPECT_EQ(screen.At(42, 12).attr, 7);
  EXPECT_EQ(screen.At(35, 15).attr, 7);
}

TEST_F(PopBoxTest, NarrowBoxesPauseEveryStep) {
  // A 10 x 4 box grows from a 2 x 2 rectangle one column per side and step:
  // five steps until it is 10 wide, 20 ms each.
  OpenBox(con, 15, 10, 4, 10, 10, 1, "x");
  EXPECT_EQ(machine.delays, 100);
  // Width 20 is no longer narrow.
  machine.delays = 0;
  OpenBox(con, 15, 10, 4, 20, 10, 1, "x");
  EXPECT_EQ(machine.delays, 0);
}

}  // namespace
}  // namespace vosk
