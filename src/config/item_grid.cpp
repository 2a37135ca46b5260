/*
 * Draws a slice of the item catalogue as a lettered grid and changes one item's number at a time
 * through an ItemGridSource, whose get, set and digits callbacks bind the same screen to a
 * planet's trade rates or a trader's cargo. EditTradeRates and the EditCargo template build such a
 * source over the record passed by reference, so each typed value goes straight into the caller's
 * record and nothing is written to a file here. RunItemGridSlices opens three stacked boxes, runs
 * the caller's grid once per kSlices range, and closes all three boxes only after the last slice.
 */
#include "config/item_grid.hpp"

#include <string>

#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/pop_box.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/item_price.hpp"

namespace vosk {
namespace {

constexpr int kNameWidth = 30;
constexpr int kValueColumn = 48;
constexpr int kPriceColumn = 53;
constexpr int kFieldBackground = 1, kFieldForeground = 15;

}  // namespace

void EditItemGrid(Console& con, const GameSettings& settings, const ItemGridSource& source, int first, int last) {
  TextScreen& scr = con.screen;
  // An empty key list with item 1 only sets where the chooser's mark starts, as MainMenu does
  // after an editor, so the first choice on this grid starts on letter A.
  ChooseHotkey(con, "", 0, 0, 1);
  // The position is taken after that call and before anything is drawn: it is the grid's
  // reference, and item rows start one line below it.
  const int x0 = scr.WhereX(), y0 = scr.WhereY();
  CursorHide(con);

  std::string keys;
  for (int i = first; i <= last; ++i) {
    const char letter = static_cast<char>('A' + (i - first));
    const int row = y0 + (i - first) + 1;
    std::string name = settings.Get(game::Items::Name, i);
    if (name.empty()) name = "`bUnused at this time";
    // The pad width counts colour codes, so the visible text fills 30 columns: a name of 19
    // visible characters with one two-character code is padded to 2 + 30 = 32 raw characters.
    name = PadRight(name, static_cast<int>(name.size() - StripCodes(name).size()) + kNameWidth);
    const int32_t value = source.get(i);

    scr.GotoXY(x0, row);
    std::string line = "  (`%" + std::string(1, letter) + "`0)  " + name;
    if (source.ratesWithPrice) {
      // The value is the rate as a percentage; the price beside it comes from ItemPrice with the
      // item's base price and this rate, at column 53.
      ColorWrite(con, line + "  `%:`0 %" + LongToStr(value));
      scr.GotoXY(kPriceColumn, row);
      ColorWrite(con, "`0(`%" + LongToStr(ItemPrice(settings.Get(game::Items::BasePrice, i), value)) + "`0)");
    } else {
      ColorWrite(con, line + "  `% :`0 " + LongToStr(value));
    }
    keys += letter;
  }
  // Letters run from A for item first; the longest slice, items 14 to 27, uses A to N, and Q is
  // added after them.
  keys += 'Q';
  scr.GotoXY(x0, y0 + (last - first) + 2);
  ColorWrite(con, "  (`%Q`0)  Quit");
  CursorNormal(con);

  for (;;) {
    ColorWrite(con, "`r1");
    const uint8_t key = ChooseHotkey(con, keys, x0 - 1, y0 + 1, 0);
    if (key == 'Q') return;
    // Only letters of this slice edit a value; any other key the chooser returns, Escape among
    // them, leads to another choice, so only Q leaves the grid.
    if (key >= 'A' && key <= 'A' + (last - first)) {
      const int index = key - 'A';
      const int item = first + index;
      // The field sits at column 48 on the item's own row, starts from the current value and takes
      // as many digits as the source allows for that item.
      source.set(item, InputNumber(con, kValueColumn, y0 + index + 1, source.digits(item), kFieldBackground,
                                   kFieldForeground, source.get(item)));
    }
  }
}

void EditTradeRates(Console& con, const GameSettings& settings, PlanetRecord& planet, int first, int last) {
  ItemGridSource rates;
  rates.get = [&](int item) { return int32_t{planet.Get(planet::TradeRates, item)}; };
  // The low 16 bits; four digits always fit.
  rates.set = [&](int item, int32_t v) { planet.Set(planet::TradeRates, item, static_cast<int16_t>(v)); };
  // Every trade rate gets the same four-digit field.
  rates.digits = [](int) { return 4; };
  rates.ratesWithPrice = true;
  EditItemGrid(con, settings, rates, first, last);
}

namespace {

// The cargo grid of either trader record; `Fields` names the record's own
// fields (player:: or npc::).
template <class Record, class Fields>
void EditCargo(Console& con, const GameSettings& settings, Record& trader, int first, int last) {
  // Items 1, 4, 9 and 16 map to the trader's own 32-bit fields; every other item returns null and
  // uses its 16-bit Cargo entry.
  auto ownField = [](int item) -> const typename Fields::Int32Field* {
    switch (item) {
      case 1: return &Fields::kShields;
      case 4: return &Fields::kCargoSpaces;
      case 9: return &Fields::kReactors;
      case 16: return &Fields::kFighters;
      default: return nullptr;
    }
  };
  ItemGridSource cargo;
  cargo.get = [&](int item) {
    const auto* own = ownField(item);
    return own ? trader.Get(*own) : int32_t{trader.Get(Fields::kCargo, item)};
  };
  cargo.set = [&](int item, int32_t v) {
    if (const auto* own = ownField(item)) {
      trader.Set(*own, v);
    } else {
      trader.Set(Fields::kCargo, item, static_cast<int16_t>(v));  // the low 16 bits
    }
  };
  // 32-bit fields get ten digits except Reactors with two; 16-bit Cargo entries get four.
  cargo.digits = [](int item) {
    switch (item) {
      case 1: case 4: case 16: return 10;
      case 9: return 2;
      default: return 4;
    }
  };
  EditItemGrid(con, settings, cargo, first, last);
}

// Both field sets use the same member names, so one EditCargo template serves player and NPC
// records alike.
struct PlayerCargoFields {
  using Int32Field = player::Kind::Int32;
  static constexpr auto kShields = player::Shields;
  static constexpr auto kCargoSpaces = player::CargoSpaces;
  static constexpr auto kReactors = player::Reactors;
  static constexpr auto kFighters = player::Fighters;
  static constexpr auto kCargo = player::Cargo;
};

struct NpcCargoFields {
  using Int32Field = npc::Kind::Int32;
  static constexpr auto kShields = npc::Shields;
  static constexpr auto kCargoSpaces = npc::CargoSpaces;
  static constexpr auto kReactors = npc::Reactors;
  static constexpr auto kFighters = npc::Fighters;
  static constexpr auto kCargo = npc::Cargo;
};

}  // namespace

void EditPlayerCargo(Console& con, const GameSettings& settings, PlayerRecord& player, int first, int last) {
  EditCargo<PlayerRecord, PlayerCargoFields>(con, settings, player, first, last);
}

void EditNpcCargo(Console& con, const GameSettings& settings, NpcRecord& npc, int first, int last) {
  EditCargo<NpcRecord, NpcCargoFields>(con, settings, npc, first, last);
}

void RunItemGridSlices(Console& con, const std::array<std::string_view, 3>& titles,
                       const std::function<void(int first, int last)>& grid) {
  // Each box opens on top of the one before, and its grid runs until Q before the next box opens.
  for (int s = 0; s < 3; ++s) {
    OpenBox(con, 4, 4, 18, 65, kBoxForeground, kBoxBackground, titles[static_cast<size_t>(s)]);
    con.screen.GotoXY(6, 5);
    grid(kSlices[s][0], kSlices[s][1]);
  }
  // The three boxes stay open until all slices are done and are closed here, one call per box.
  for (int s = 0; s < 3; ++s) CloseBox(con);
}

}  // namespace vosk
