#include "console/hold_prompt.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "console/screen_writer.hpp"
#include "support/console_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class HoldPromptTest : public ConsoleTest {
 protected:
  void SetUp() override {
    // A screen underneath whose bottom rows, cursor and colour must survive.
    screen.GotoXY(1, 24);
    ColorWrite(con, "`9row twenty-four");
    screen.GotoXY(1, 25);
    ColorWrite(con, "`%row twenty-five");
    screen.GotoXY(5, 10);
    screen.SetAttr(0x0B);
    under = screen.SaveImage();
  }
  // Runs `check` when the program reads its n-th key (from 1).
  void AtRead(int n, std::function<void()> check) {
    machine.onRead = [=, this] {
      if (machine.reads == n) check();
    };
  }
  HoldPrompt prompt{con};
  TextScreen::Image under{};
};

TEST_F(HoldPromptTest, WaitingShowsTheFileOnTheBottomRowAndSettledPutsTheScreenBack) {
  prompt.Waiting("SHIP.DAT");
  EXPECT_EQ(Row(25), "Waiting for SHIP.DAT, in use by another program...");
  EXPECT_EQ(Row(24), "row twenty-four");
  EXPECT_EQ(Cursor(), std::make_pair(5, 10));
  EXPECT_EQ(screen.Attr(), 0x0B);
  prompt.Settled();
  EXPECT_EQ(screen.SaveImage(), under);
  // A second Settled, or one without a wait, changes nothing.
  prompt.Settled();
  EXPECT_EQ(screen.SaveImage(), under);
}

TEST_F(HoldPromptTest, OnlyRInEitherCaseWaitsAgain) {
  struct Case {
    std::string keys;
    bool again;
  };
  const Case cases[] = {{"R", true}, {"r", true}, {"x", false}, {kEnter, false}, {kEsc, false}, {Ext(19), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    machine.Type(c.keys);
    prompt.Waiting("SHIP.DAT");
    bool asked = false;
    AtRead(machine.reads + 1, [&] {
      asked = true;
      EXPECT_EQ(Row(25), "SHIP.DAT is in use by another program.  R to wait again, any other key to stop.");
    });
    EXPECT_EQ(prompt.WaitAgain("SHIP.DAT"), c.again);
    EXPECT_TRUE(asked);
    // An extended key is read whole; nothing is left for the screen below.
    EXPECT_EQ(machine.KeysLeft(), 0u);
    if (c.again) {
      EXPECT_EQ(Row(25), "Waiting for SHIP.DAT, in use by another program...");
    }
    prompt.Settled();
    EXPECT_EQ(screen.SaveImage(), under);
  }
}

// The prompt for a file in the MAIL directory is longer than a row: its two
// sentences take the two bottom rows, and both come back afterwards.
TEST_F(HoldPromptTest, APromptLongerThanTheRowTakesTwoRows) {
  machine.Type("x");
  prompt.Waiting("MAIL\\IGM2.DAT");
  EXPECT_EQ(Row(25), "Waiting for MAIL\\IGM2.DAT, in use by another program...");
  EXPECT_EQ(Row(24), "row twenty-four");
  AtRead(1, [&] {
    EXPECT_EQ(Row(24), "MAIL\\IGM2.DAT is in use by another program.");
    EXPECT_EQ(Row(25), "R to wait again, any other key to stop.");
  });
  EXPECT_FALSE(prompt.WaitAgain("MAIL\\IGM2.DAT"));
  prompt.Settled();
  EXPECT_EQ(screen.SaveImage(), under);
}

}  // namespace
}  // namespace vosk
