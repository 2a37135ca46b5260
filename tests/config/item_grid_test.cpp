/*
 * Checks the item-grid editors on a simulated console: a trade-rate slice drawn with its rates and
 * prices, letters that restart in each slice, the three boxed slices that leave the screen as they
 * found it, a plain source with a digit limit per item, and the player and NPC cargo grids. Keys
 * are queued with machine.Type before the editor runs, and onRead callbacks inspect the screen
 * when a key is read, mostly only at the first read, before any edit. CheckCargoGrid runs either
 * record type through the same keys, reaching its fields through the PlayerFields or NpcFields
 * traits.
 */
#include "config/item_grid.hpp"

#include <gtest/gtest.h>

#include "console/pop_box.hpp"
#include "console/screen_writer.hpp"
#include "planet_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// Maps the generic field names CheckCargoGrid uses onto the player record's constants; NpcFields
// does the same for the NPC record, so one template checks both editors.
struct PlayerFields {
  static constexpr auto Cargo = player::Cargo;
  static constexpr auto Shields = player::Shields;
  static constexpr auto CargoSpaces = player::CargoSpaces;
  static constexpr auto Reactors = player::Reactors;
  static constexpr auto Fighters = player::Fighters;
};
struct NpcFields {
  static constexpr auto Cargo = npc::Cargo;
  static constexpr auto Shields = npc::Shields;
  static constexpr auto CargoSpaces = npc::CargoSpaces;
  static constexpr auto Reactors = npc::Reactors;
  static constexpr auto Fighters = npc::Fighters;
};

class ItemGridTest : public PlanetWorld {
 protected:
  GameSettings settings;
  PlanetRecord planet = TestPlanet(1);

  // Names all 40 items and sets base price i*1000, which the expected prices rest on: item 13 at
  // rate 113 shows 13000*113/100 = 14690.
  ItemGridTest() {
    for (int i = 1; i <= 40; ++i) {
      settings.Set(game::Items::Name, i, "Item " + std::to_string(i));
      settings.Set(game::Items::BasePrice, i, 1000 * i);
    }
  }
  // Every grid here starts from the cursor at (6,5); the expected rows put item A on row 6.
  void Rates(int first, int last) {
    screen.GotoXY(6, 5);
    EditTradeRates(con, settings, planet, first, last);
  }

  // Items 1, 4, 9 and 16 are the trader's own 32-bit fields, never the Cargo
  // entries of the same numbers; the rest are 16-bit entries.  Both records.
  template <class Record, class Fields>
  void CheckCargoGrid(Record trader, void (*edit)(Console&, const GameSettings&, Record&, int, int)) {
    // Each Cargo entry holds -i, so if item 1, 4, 9 or 16 read or wrote its Cargo entry instead of
    // its own field, the drawn row or the final record comparison would differ.
    for (int i = 1; i <= 40; ++i) trader.Set(Fields::Cargo, i, static_cast<int16_t>(-i));
    trader.Set(Fields::Shields, -1294967296);  // shown as stored, sign and all
    trader.Set(Fields::CargoSpaces, 400000);
    trader.Set(Fields::Reactors, 9);
    trader.Set(Fields::Fighters, 160000);
    const Record before = trader;
    // Builds an unmarked row: seven blanks, the letter, the name padded to 30, then the value. Row
    // 6 swaps its first five characters for four blanks and the 0xFB mark of the current item.
    const auto line = [](char letter, int item, const std::string& value) {
      std::string name = "Item " + std::to_string(item);
      return "       (" + std::string(1, letter) + ")  " + name + std::string(30 - name.size(), ' ') + "   : " + value;
    };
    machine.onRead = [&] {
      if (machine.reads != 1) return;
      EXPECT_EQ(Row(6), "    \xFB" + line('A', 1, "-1294967296").substr(5));
      EXPECT_EQ(Row(7), line('B', 2, "-2"));
      EXPECT_EQ(Row(9), line('D', 4, "400000"));
      EXPECT_EQ(Row(14), line('I', 9, "9"));
    };
    // A: ten digits; I: two digits (the third replaces the last); B: a 16-bit
    // entry.
    machine.Type("A2000000000\rI777\rB1234\rQ");
    screen.GotoXY(6, 5);
    edit(con, settings, trader, 1, 13);
    machine.Type("C99\rQ");  // item 16 on the second slice
    screen.GotoXY(6, 5);
    edit(con, settings, trader, 14, 27);

    // Only these four fields change; the untouched -i Cargo entries for items 1, 4, 9 and 16 show
    // the edits went to the trader's own fields.
    Record expected = before;
    expected.Set(Fields::Shields, 2000000000);
    expected.Set(Fields::Reactors, 77);
    expected.Set(Fields::Cargo, 2, int16_t{1234});
    expected.Set(Fields::Fighters, 99);
    EXPECT_EQ(trader, expected);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
};

TEST_F(ItemGridTest, DrawsTheSliceWithRatesAndPrices) {
  // An empty name draws as blinking red text saying the item is unused; item 3's colour codes are
  // not shown as characters.
  settings.Set(game::Items::Name, 2, "");
  settings.Set(game::Items::Name, 3, "`4Red `%Dust");
  planet.Set(planet::TradeRates, 1, int16_t{100});
  planet.Set(planet::TradeRates, 2, int16_t{0});
  settings.Set(game::Items::BasePrice, 4, 5000);
  planet.Set(planet::TradeRates, 4, int16_t{150});
  planet.Set(planet::TradeRates, 5, int16_t{9999});
  settings.Set(game::Items::BasePrice, 5, 2147483647);  // the product wraps in 32 bits as the game's does
  machine.onRead = [&] {
    if (machine.reads != 1) return;
    EXPECT_EQ(Row(6), "    \xFB  (A)  Item 1                          : %100  (1000)");
    EXPECT_EQ(Row(7), "       (B)  Unused at this time             : %0    (0)");
    EXPECT_EQ(AttrAt(13, 7), 0x84);  // blinking red
    EXPECT_EQ(Row(8), "       (C)  Red Dust                        : %103  (3090)");
    EXPECT_EQ(Row(9), "       (D)  Item 4                          : %150  (7500)");
    EXPECT_EQ(Row(10), "       (E)  Item 5                          : %9999 (21474736)");
    EXPECT_EQ(Row(18), "       (M)  Item 13                         : %113  (14690)");
    EXPECT_EQ(Row(19), "       (Q)  Quit");
    EXPECT_EQ(screen.Shape(), CursorShape::Underline);
  };
  machine.Type("Q");
  Rates(1, 13);
}

TEST_F(ItemGridTest, LettersRestartInEachSliceAndEditOneItem) {
  machine.onRead = [&] {
    if (machine.reads != 1) return;
    EXPECT_EQ(Row(6).substr(0, 19), "    \xFB  (A)  Item 14");
    // Slice 14 to 27 holds 14 items, A to N, so Quit falls on row 20, one lower than in a 13-item
    // slice.
    EXPECT_EQ(Row(19).substr(0, 19), "       (N)  Item 27");
    EXPECT_EQ(Row(20), "       (Q)  Quit");
  };
  const PlanetRecord before = planet;
  machine.Type("c250\r" + kEsc + "Q");  // C is item 16; Escape keeps the grid open
  Rates(14, 27);
  PlanetRecord expected = before;
  expected.Set(planet::TradeRates, 16, int16_t{250});
  EXPECT_EQ(planet, expected);
  EXPECT_EQ(machine.KeysLeft(), 0u);
  // The field sat over the old value at column 48 of item 16's row.
  EXPECT_EQ(Row(8).substr(47, 3), "250");
}

TEST_F(ItemGridTest, ThreeStackedBoxesAndTheScreenBackAfterwards) {
  screen.GotoXY(1, 1);
  ColorWriteLn(con, "the editor underneath");
  const auto under = screen.SaveImage();
  std::vector<std::string> titles;
  // Records each box's title from row 3 at every key read; the keys quit the first two slices and
  // set A, item 28, to 77 on the third.
  machine.onRead = [&] { titles.push_back(Row(3).substr(24, 22)); };
  machine.Type("Q" "Q" "A77\rQ");
  RunItemGridSlices(con, kTradeRateTitles,
                    [&](int first, int last) { EditTradeRates(con, settings, planet, first, last); });
  EXPECT_EQ(titles.front(), " Trade Rates Screen 1 ");
  EXPECT_EQ(titles[1], " Trade Rates Screen 2 ");
  EXPECT_EQ(titles.back(), " Trade Rates Screen 3 ");
  EXPECT_EQ(planet.Get(planet::TradeRates, 28), 77);
  EXPECT_TRUE(con.boxes.empty());
  EXPECT_EQ(screen.SaveImage(), under);
}

TEST_F(ItemGridTest, CargoSourceShowsPlainValuesWithTheirOwnDigits) {
  // The shape the cargo grids use: plain values, a digit limit per item.
  std::array<int32_t, 41> cargo{};
  cargo[9] = 5;
  ItemGridSource source;
  source.get = [&](int i) { return cargo[static_cast<size_t>(i)]; };
  source.set = [&](int i, int32_t v) { cargo[static_cast<size_t>(i)] = v; };
  source.digits = [](int i) { return i == 9 ? 2 : 4; };
  machine.onRead = [&] {
    if (machine.reads == 1) {
      EXPECT_EQ(Row(14), "       (I)  Item 9                           : 5");
    }
  };
  machine.Type("I123\rQ");
  screen.GotoXY(6, 5);
  EditItemGrid(con, settings, source, 1, 13);
  EXPECT_EQ(cargo[9], 13);  // two digits: the third replaced the last
}

TEST_F(ItemGridTest, PlayerCargoUsesTheFourOwnFields) {
  CheckCargoGrid<PlayerRecord, PlayerFields>(PlayerRecord{}, &EditPlayerCargo);
}

TEST_F(ItemGridTest, NpcCargoUsesTheFourOwnFieldsOfTheNpc) {
  CheckCargoGrid<NpcRecord, NpcFields>(NpcRecord{}, &EditNpcCargo);
}

}  // namespace
}  // namespace vosk
