// The price the trade-rate grid shows for an item on a planet is the one
// computation of data/item_price.hpp, which voskdata's report prints too:
// the same numbers where the product wraps in 32 bits or a rate or base
// price is negative.
#include <gtest/gtest.h>

#include "config/item_grid.hpp"
#include "data/item_price.hpp"
#include "planet_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class ItemPriceOnScreen : public PlanetWorld {};

TEST_F(ItemPriceOnScreen, TheGridShowsItemPrice) {
  const std::pair<int32_t, int16_t> cases[] = {
      {100, 95},           {5000000, 500},  {5000000, -5}, {2147483647, 9999}, {-500, 100},
      {101, -1},           {-2147483647 - 1, 3}, {100000, 32767}, {199, 50},  {0, -32768},
  };
  GameSettings settings;
  PlanetRecord planet;
  int item = 0;
  for (const auto& [base, rate] : cases) {
    ++item;
    settings.Set(game::Items::Name, item, "Item " + std::to_string(item));
    settings.Set(game::Items::BasePrice, item, base);
    planet.Set(planet::TradeRates, item, rate);
  }
  machine.onRead = [&] {
    if (machine.reads != 1) return;
    for (int i = 1; i <= item; ++i) {
      const std::string row = Row(5 + i);
      const size_t open = row.rfind('('), close = row.rfind(')');
      ASSERT_NE(open, std::string::npos) << row;
      const auto& [base, rate] = cases[i - 1];
      EXPECT_EQ(row.substr(open + 1, close - open - 1), std::to_string(ItemPrice(base, rate))) << row;
    }
  };
  machine.Type("Q");
  screen.GotoXY(6, 5);
  EditTradeRates(con, settings, planet, 1, 13);
  EXPECT_EQ(machine.reads, 1);
}

}  // namespace
}  // namespace vosk
