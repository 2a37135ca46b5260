#include "config/planet_attributes.hpp"

#include <gtest/gtest.h>

#include "console/pop_box.hpp"
#include "planet_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class PlanetAttributesTest : public PlanetWorld {
 protected:
  PlanetRecord planet = TestPlanet(1);
  // As the planet editor runs it: inside its box.
  void Run(const std::string& keys) {
    machine.Type(keys);
    OpenBox(con, 4, 4, 18, 65, kBoxForeground, kBoxBackground, "Options On Planet Menu");
    EditPlanetAttributes(con, planet);
    CloseBox(con);
  }
  // Row y inside the box from column 6, without trailing blanks.
  std::string Line(int y) const {
    std::string s = screen.RowText(y).substr(5, 63);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

TEST_F(PlanetAttributesTest, DrawsEveryLine) {
  using namespace planet;
  planet.Set(HasBank, true);
  planet.Set(Population, 1234567);
  planet.Set(GrossIncomeToday, 1234567);
  planet.Set(TradesToday, 1234);
  planet.Set(Owner, int16_t{5});
  planet.Set(UtopianPowerUnits, int16_t{-1000});
  planet.Set(TraderIsFemale, true);
  machine.onRead = [&] {
    if (machine.reads != 1) return;
    EXPECT_EQ(Line(5), "[I] Intergalactic Bank? : Yes");
    EXPECT_EQ(CharAt(3, 5), 0xFB);
    EXPECT_EQ(AttrAt(32, 5), 0x1F);
    EXPECT_EQ(Line(6), "[P] Population On Planet: 1234567");
    EXPECT_EQ(Line(7), "[A] Army On Planet      : 10");
    EXPECT_EQ(Line(8), "[O]wner of Planet       : Player 5");
    EXPECT_EQ(Line(9), "[F]orbid Eden Warp?     : No");
    EXPECT_EQ(AttrAt(32, 9), 0x14);
    EXPECT_EQ(Line(11), "[M]arken Base           : No");
    EXPECT_EQ(Line(12), "[N]umber of Trades Today: 1,234");
    EXPECT_EQ(Line(13), "[G]ross Income Today    : 1,234,567");
    EXPECT_EQ(Line(15), "[1] Gossip Wall Enabled : No");
    EXPECT_EQ(Line(17), "[2] Utopian Power Units : -1,000");
    EXPECT_EQ(Line(18), "[L]evel of Utopian Fire : 50");
    EXPECT_EQ(Line(19), "[3] Is planet deleted?  : No");
    EXPECT_EQ(Line(20), "[H] Trader is Female");
    EXPECT_EQ(AttrAt(20, 20), 0x1D);
    EXPECT_EQ(Line(21), "[Q] Quit");
    EXPECT_EQ(AttrAt(6, 21), 0x1A);
    EXPECT_EQ(AttrAt(7, 21), 0x1F);
  };
  Run("Q");
}

TEST_F(PlanetAttributesTest, OwnerTexts) {
  const std::pair<int16_t, std::string> cases[] = {
      {1, "Player 1"}, {0, "The Alliance"}, {-1, "Maraken"}, {-2, "The Alliance"}, {-32768, "The Alliance"}};
  for (const auto& c : cases) {  // a lambda cannot capture a structured binding before clang 16
    planet.Set(planet::Owner, c.first);
    machine.onRead = [&] { EXPECT_EQ(Line(8), "[O]wner of Planet       : " + c.second) << c.first; };
    Run("Q");
  }
}

TEST_F(PlanetAttributesTest, EveryToggleFlipsItsOwnByte) {
  using namespace planet;
  const std::pair<char, Kind::Bool> toggles[] = {
      {'I', HasBank},       {'F', ForbidEdenWarp}, {'T', AllianceBase}, {'M', MarakenBase},   {'D', DreamorTemple},
      {'1', GossipWall},    {'U', UtopiaDefense},  {'3', Deleted},      {'H', TraderIsFemale},
  };
  for (const auto& [key, field] : toggles) {
    planet = TestPlanet(1);
    planet.Bytes()[field.offset] = 7;  // true, but not 1
    PlanetRecord expected = planet;
    expected.Bytes()[field.offset] = 0;
    Run(std::string(1, key) + "Q");
    EXPECT_EQ(planet, expected) << key;
    expected.Bytes()[field.offset] = 1;
    Run(std::string(1, key) + "Q");
    EXPECT_EQ(planet, expected) << key;
  }
  // Toggling Female to Male leaves nothing of the longer word behind.
  planet.Set(TraderIsFemale, true);
  machine.reads = 0;
  std::string shown;
  machine.onRead = [&] {
    if (machine.reads == 2) shown = Line(20);
  };
  Run("HQ");
  EXPECT_EQ(shown, "[H] Trader is Male");
}

TEST_F(PlanetAttributesTest, NumbersWithTheirLimits) {
  using namespace planet;
  Run("P1234567\rA42\rN12345\rG99\r2" "70000\r" "L250\rQ");
  EXPECT_EQ(planet.Get(Population), 1234567);
  EXPECT_EQ(planet.Get(Army), 42);
  EXPECT_EQ(planet.Get(TradesToday), 1235);  // four digits: the fifth replaced the last
  EXPECT_EQ(planet.Get(GrossIncomeToday), 99);
  EXPECT_EQ(planet.Get(UtopianPowerUnits), 32767);  // too big for 16 bits: the largest it holds
  EXPECT_EQ(planet.Get(UtopianFireLevel), 100);
  Run("L0\rQ");
  EXPECT_EQ(planet.Get(UtopianFireLevel), 0);
  // A stored level outside the range, left alone, is kept.
  planet.Set(UtopianFireLevel, int16_t{150});
  Run("L\rL" + kRight + kLeft + "\rQ");
  EXPECT_EQ(planet.Get(UtopianFireLevel), 150);
  // Escape at the chooser and at a field changes nothing.
  const PlanetRecord before = planet;
  Run(kEsc + "P" + kEsc + "Q");
  EXPECT_EQ(planet, before);
}

TEST_F(PlanetAttributesTest, OwnershipDialog) {
  using namespace planet;
  planet.Set(OwnerDetail, uint8_t{0xA5});
  planet.Set(Owner, int16_t{-2});
  std::string firstLine, title;
  machine.onRead = [&] {
    if (machine.reads == 2) {
      firstLine = Row(12);
      title = Row(9).substr(16, 21);
    }
  };
  Run("O17\rQ");
  EXPECT_EQ(firstLine.substr(8, 27), "\xFB  [1] Owned by Player # -2");
  EXPECT_EQ(title, " Ownership Of Planet ");
  EXPECT_EQ(planet.Get(Owner), 7);
  EXPECT_EQ(planet.Get(OwnerDetail), 0xA5);  // a player number leaves it

  Run("O2Q");
  EXPECT_EQ(planet.Get(Owner), 0);
  EXPECT_EQ(planet.Get(OwnerDetail), 0);
  planet.Set(OwnerDetail, uint8_t{9});
  Run("O3Q");
  EXPECT_EQ(planet.Get(Owner), -1);
  EXPECT_EQ(planet.Get(OwnerDetail), 0);

  // Q and Escape in the dialog change nothing and stay on the attribute
  // screen, with its mark back on the owner line.
  const PlanetRecord before = planet;
  std::vector<int> markRows;
  machine.onRead = [&] {
    for (int y = 5; y <= 21; ++y)
      if (CharAt(3, y) == 0xFB) markRows.push_back(y);
  };
  Run("OQ" "O" + kEsc + "Q");
  EXPECT_EQ(planet, before);
  EXPECT_EQ(markRows, (std::vector<int>{5, 8, 8}));

  Run("O1" "99999\rQ");
  EXPECT_EQ(planet.Get(Owner), 32767);
}

}  // namespace
}  // namespace vosk
