/*
 * Runs GameOptionsEditor on an App whose settings the fixture fills with known values, queuing
 * keys and then checking rows, attributes and the stored settings. Each option letter opens an
 * input field over the value on its row. Enter stores what was typed, a refused entry restores the
 * old value, and Q or Escape leaves. The last test goes through RunVoskset, so the edited settings
 * reach GAME.DAT when the main menu is left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app.hpp"
#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;
using namespace vosk::game;

class GameOptionsTest : public ConsoleTest {
 protected:
  // Each option gets a distinct value, so every row and every stored field can be told apart; the
  // whole-settings comparisons below also cover byte 100.
  GameOptionsTest() {
    GameSettings& s = app.game.settings;
    s.Set(LastMaintenanceDay, 2046);
    s.Set(MaxGraffitiLines, 18);
    s.Set(PlanetFightOdds, 55);
    s.Set(InactiveDeleteDays, 15);
    s.Set(MaxDailyPriceChange, 3);
    s.Set(MaxFighterShieldPrice, 300);
    s.Set(MinFighterShieldPrice, 50);
    s.Set(MaxAnticloakLevel, 10);
    s.Set(StartShip, 1);
    s.Set(BlownUpShip, 2);
    s.Set(StartMoney, 1000);
    s.Set(MaxBankMoney, 500000);
    s.Set(AnsiRankingPath, "SCORE.ANS");
    s.Set(AsciiRankingPath, "SCORE.ASC");
    s.Bytes()[100] = 0xA5;  // a reserved byte of the game's, to be carried
  }

  void Run(const std::string& keys) {
    machine.Type(keys);
    GameOptionsEditor(app);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }

  // dir is declared before app, so it is built first and dir.Dir() is ready when App is
  // constructed.
  TempGameDir dir;
  App app{con, dir.Dir()};
};

TEST_F(GameOptionsTest, DrawsEveryOptionWithItsValue) {
  Run("Q");
  EXPECT_EQ(Row(3), "                    VOSK CONFIGURE V2.00 Beta 4");
  EXPECT_EQ(Row(4), "");
  const std::vector<std::string> rows = {
      "  (A) Last maintenence was run on 2046 (year+month+date)",
      "  (B) Max lines in planet grafitti is 18",
      "  (C) Planet Fighting Odds are 55",
      "  (D) Non active players are deleted after this many days 15",
      "  (E) Maximum # that fighters & shield prices can change in a day 3",
      "  (F) Maximum possible fighter & shield price is 300",
      "  (G) Minimum possible fighter & shield price is 50",
      "  (H) Maximum Anticloak levels (1 to 1000) is 10",
      "  (I) Ship # that players start with is 1",
      "  (J) Ship # given to people blown up is 2",
      "  (K) $$$ new players start out with is 1000",
      "  (L) Max $$$ that can be stored in bank is 500000",
      "  (M) Ansi ranking path & name? SCORE.ANS",
      "  (N) Ascii ranking path & name? SCORE.ASC",
      "  (Q) Quit to main",
  };
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Row(5 + static_cast<int>(i)), rows[i]) << i;
  // Attribute 3 is cyan and 15 is bright white: the parenthesis and the text are cyan, the letter
  // and the value white, and the value starts at column 35.
  EXPECT_EQ(AttrAt(3, 5), 3);
  EXPECT_EQ(AttrAt(4, 5), 15);
  EXPECT_EQ(AttrAt(35, 5), 15);  // the value
  EXPECT_EQ(AttrAt(40, 5), 3);   // "(year+month+date)"
}

TEST_F(GameOptionsTest, MarkStartsOnTheCurrentItemAndEscapeLeaves) {
  // The mark starts on item 3, which is option C on row 7.
  con.hotkeyItem = 3;
  machine.onRead = [&] {
    EXPECT_EQ(CharAt(1, 7), kCheckMark);
    EXPECT_EQ(screen.Shape(), CursorShape::Hidden);
  };
  const GameSettings before = app.game.settings;
  Run(kEsc);
  EXPECT_EQ(app.game.settings, before);
}

struct NumberOption {
  char key;
  Kind::Int32 field;
  int column;
  int width;
};

// Typing 11 digits into a field of width w keeps its first w - 1 digits and
// the last one, which pins each field's width; the digits shown at the
// option's column pin its place.
TEST_F(GameOptionsTest, EachNumberFieldHasItsPlaceAndWidth) {
  const std::vector<NumberOption> options = {
      {'B', MaxGraffitiLines, 39, 4},      {'C', PlanetFightOdds, 32, 2},
      {'D', InactiveDeleteDays, 59, 4},    {'E', MaxDailyPriceChange, 67, 3},
      {'F', MaxFighterShieldPrice, 50, 3}, {'G', MinFighterShieldPrice, 50, 3},
      {'I', StartShip, 41, 3},             {'J', BlownUpShip, 42, 3},
      {'K', StartMoney, 41, 10},           {'L', MaxBankMoney, 45, 10},
  };
  const std::string typed = "12345678901";
  for (const NumberOption& o : options) {
    SCOPED_TRACE(o.key);
    const int row = 5 + (o.key - 'A');
    GameSettings expected = app.game.settings;
    // For B, with width 4, this gives "123" plus the final "1", so 1231 is stored; for K, with
    // width 10, it gives 1234567891.
    const std::string digits = typed.substr(0, o.width - 1) + "1";
    expected.Set(o.field, std::stoi(digits));
    bool sawField = false;
    machine.onRead = [&] {
      if (machine.reads != 3) return;  // the key, the first digit, then here
      sawField = true;
      // After one digit the cursor sits one column right of where the field starts; the highlight
      // 0x1F runs from there through column + width.
      EXPECT_EQ(Cursor(), (std::pair{o.column + 1, row}));
      EXPECT_EQ(AttrAt(o.column, row), 0x1F);
      EXPECT_EQ(AttrAt(o.column + o.width, row), 0x1F);
      EXPECT_NE(AttrAt(o.column + o.width + 1, row), 0x1F);
    };
    // reads keeps counting across runs, so it is reset to make the third read of each run the one
    // checked.
    machine.reads = 0;
    Run(std::string(1, o.key) + typed + "\rQ");
    EXPECT_TRUE(sawField);
    EXPECT_EQ(app.game.settings, expected);
    // A space follows the digits, so no digit of the old value is left on the row.
    EXPECT_EQ(screen.RowText(row).substr(o.column - 1, digits.size() + 1), digits + " ");
  }
}

TEST_F(GameOptionsTest, EnterKeepsTheCurrentValueAndTheScreenIsNotRedrawn) {
  const GameSettings before = app.game.settings;
  // Enter alone keeps the stored value, whether the field is a number (C, A) or text (M).
  Run("C\rA\rM\rQ");
  EXPECT_EQ(app.game.settings, before);
  EXPECT_EQ(Row(7), "  (C) Planet Fighting Odds are 55");
}

TEST_F(GameOptionsTest, MaintenanceDayIsStoredInItsSixteenBits) {
  GameSettings expected = app.game.settings;
  expected.Set(LastMaintenanceDay, 9999);
  Run("A9999\rQ");
  EXPECT_EQ(app.game.settings, expected);
  // 9999 is 0x270F: byte 40 holds 0x0F and byte 41 holds 0x27, low byte first, and byte 42 stays
  // 0.
  EXPECT_EQ(app.game.settings.Bytes()[40], 9999 & 0xFF);
  EXPECT_EQ(app.game.settings.Bytes()[41], 9999 >> 8);
  EXPECT_EQ(app.game.settings.Bytes()[42], 0);
  EXPECT_EQ(screen.RowText(5).substr(34, 5), "9999 ");
}

TEST_F(GameOptionsTest, AnticloakAbove1000IsStoredAs1000) {
  Run("H5000\rQ");
  EXPECT_EQ(app.game.settings.Get(MaxAnticloakLevel), 1000);
  // H's value starts at column 47, which is index 46 of the row text.
  EXPECT_EQ(screen.RowText(12).substr(46, 5), "1000 ");  // shown as stored
  Run("Q");
  EXPECT_EQ(Row(12), "  (H) Maximum Anticloak levels (1 to 1000) is 1000");
  Run("H1000\rH0\rQ");  // 1000 itself and 0 pass unchecked
  EXPECT_EQ(app.game.settings.Get(MaxAnticloakLevel), 0);
}

// After each field the row shows what is stored: a refused entry gives the
// old value back, and a value wider than its field, left alone, stays whole
// in the settings and on the row.
TEST_F(GameOptionsTest, EachFieldShowsTheValueStored) {
  app.game.settings.Set(PlanetFightOdds, 150);  // wider than its 2 columns
  app.game.settings.Set(MaxAnticloakLevel, 5000);
  const GameSettings before = app.game.settings;
  // D's -3 and E's 12x leave the settings unchanged, and Enter on C and H keeps values wider than
  // their fields.
  Run("D-3\rE12x\rC\rH\rQ");
  EXPECT_EQ(app.game.settings, before);
  EXPECT_EQ(Row(8), "  (D) Non active players are deleted after this many days 15");
  EXPECT_EQ(Row(9), "  (E) Maximum # that fighters & shield prices can change in a day 3");
  EXPECT_EQ(Row(7), "  (C) Planet Fighting Odds are 150");
  EXPECT_EQ(Row(12), "  (H) Maximum Anticloak levels (1 to 1000) is 5000");
}

TEST_F(GameOptionsTest, NoCrossChecksBetweenValues) {
  // A minimum above the maximum and a ship number of 777 are each stored as typed.
  Run("G999\rF1\rI777\rQ");
  EXPECT_EQ(app.game.settings.Get(MinFighterShieldPrice), 999);
  EXPECT_EQ(app.game.settings.Get(MaxFighterShieldPrice), 1);
  EXPECT_EQ(app.game.settings.Get(StartShip), 777);
}

TEST_F(GameOptionsTest, RankingPathsAreTextFieldsOf35Characters) {
  // The 40 x's fill the 35-character field, and the Backspace before Enter leaves 34.
  const std::string longPath(40, 'x');
  GameSettings expected = app.game.settings;
  expected.Set(AnsiRankingPath, std::string(34, 'x'));
  expected.Set(AsciiRankingPath, "C:\\BBS\\SCORE.ASC");
  bool sawField = false;
  machine.onRead = [&] {
    if (machine.reads != 2) return;
    sawField = true;
    EXPECT_EQ(screen.RowText(18).substr(33, 10), "SCORE.ASC ");
    EXPECT_EQ(AttrAt(34, 18), 0x1F);
    EXPECT_EQ(AttrAt(34 + 35, 18), 0x1F);
    EXPECT_NE(AttrAt(34 + 36, 18), 0x1F);
  };
  Run("N" + kHome + "C:\\BBS\\" + "\rM" + longPath + "\b\rQ");
  EXPECT_TRUE(sawField);
  EXPECT_EQ(app.game.settings, expected);
  EXPECT_EQ(screen.RowText(17).substr(32, 35), std::string(34, 'x') + " ");
}

TEST_F(GameOptionsTest, ChangesReachGameDatWhenTheMainMenuIsLeft) {
  GameSettings start = app.game.settings;
  // Both the file written here and the expected image start from these settings with revision 2.
  start.Set(SettingsRevision, 2);
  const auto& image = start.Bytes();
  TempGameDir::WriteFile(dir.Path() / "GAME.DAT", std::string(image.begin(), image.end()));
  // G opens the game options; C, H and M are edited; the first Q returns to the main menu, and the
  // second Q leaves it, which writes GAME.DAT.
  machine.Type("G" "C42\r" "H5000\r" "MX.ANS\r" "Q" "Q");
  EXPECT_EQ(RunVoskset(app), 0);
  EXPECT_EQ(machine.KeysLeft(), 0u);
  const std::string bytes = TempGameDir::ReadFile(dir.Path() / "GAME.DAT");
  // The saved file is exactly one settings record long.
  ASSERT_EQ(bytes.size(), GameSettings::kSize);
  GameSettings saved;
  std::copy(bytes.begin(), bytes.end(), saved.Bytes().begin());
  EXPECT_EQ(saved, app.game.settings);
  GameSettings expected = start;
  expected.Set(PlanetFightOdds, 42);
  expected.Set(MaxAnticloakLevel, 1000);
  expected.Set(AnsiRankingPath, "X.ANS");
  EXPECT_EQ(saved, expected);  // nothing else changed, the game's bytes included
}

}  // namespace
}  // namespace vosk
