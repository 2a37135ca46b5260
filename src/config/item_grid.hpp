// The item grid: a slice of the item catalogue as a lettered list, one line
// per item with one number beside it, and the sysop changes one item's number
// at a time.  One screen, several value sources: a planet's going trade rates
// now, a player's or an NPC's cargo later.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/console.hpp"
#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "data/trader_records.hpp"

namespace vosk {

// Where a grid's numbers come from and go to.
struct ItemGridSource {
  std::function<int32_t(int item)> get;           // the value of item 1..40
  std::function<void(int item, int32_t)> set;     // store a typed value
  std::function<int(int item)> digits;            // the field's digit limit
  // Trade rates: the value is a percentage, shown as "%" + rate with the
  // price (base price x rate / 100) in a column of its own.  Otherwise the
  // value is shown plainly after the name.
  bool ratesWithPrice = false;
};

// Draws items first..last (1..40, first <= last) from the cursor position,
// which is the grid's top-left reference (x0, y0), and runs its chooser until
// Q.  Item first has letter A; item i is on row y0 + (i - first) + 1 and its
// field at column 48.  Changes only what `source.set` changes.
void EditItemGrid(Console& con, const GameSettings& settings, const ItemGridSource& source, int first, int last);

// The going trade rates of a planet: 16-bit percentages, 4 digits.
void EditTradeRates(Console& con, const GameSettings& settings, PlanetRecord& planet, int first, int last);

// A trader's cargo: the 16-bit Cargo entries (4 digits), except items 1, 4,
// 9 and 16, which show and store the trader's own 32-bit Shields,
// CargoSpaces, Reactors and Fighters (10, 10, 2 and 10 digits) and never
// touch their Cargo entries.
void EditPlayerCargo(Console& con, const GameSettings& settings, PlayerRecord& player, int first, int last);
void EditNpcCargo(Console& con, const GameSettings& settings, NpcRecord& npc, int first, int last);

// The three slices every caller shows, each in a box stacked on the one
// before (column 4, row 4, 65 x 18), the grid started at column 6, row 5.
// `grid` runs one slice; the three boxes are closed at the end.
inline constexpr int kSlices[3][2] = {{1, 13}, {14, 27}, {28, 40}};
inline constexpr std::array<std::string_view, 3> kTradeRateTitles = {
    "Trade Rates Screen 1", "Trade Rates Screen 2", "Trade Rates Screen 3"};
inline constexpr std::array<std::string_view, 3> kCargoTitles = {"Cargo, Screen 1", "Cargo, Screen 2",
                                                                   "Cargo Screen 3"};
void RunItemGridSlices(Console& con, const std::array<std::string_view, 3>& titles,
                       const std::function<void(int first, int last)>& grid);

}  // namespace vosk
