/*
 * Edits the ship part of the game's current player record in memory. Draw lists the fields, and
 * Run reads hotkeys and sends each one to a text or number field on that field's row. Key L copies
 * a whole model from the ship file into the record. Only the in-memory record changes; the caller
 * decides when it reaches disk.
 */
#include "config/player_ship_screen.hpp"

#include <string>

#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/ship_file.hpp"

namespace vosk {
namespace {

// One key for each menu item A to L, plus Q to quit.
constexpr std::string_view kKeys = "ABCDEFGHIJKLQ";
constexpr int kFieldColumn = 30;
constexpr int kFieldBackground = 1, kFieldForeground = 15;

// Holds references only, so every edit goes straight into game.currentPlayer, the same record the
// player editor later merges back.
struct ShipScreen {
  Console& con;
  Game& game;
  PlayerRecord& p;

  void Draw() {
    using namespace player;
    ChooseHotkey(con, "", 0, 0, 1);
    con.screen.ClrScr();
    ColorWriteLn(con, "                         `r1`%  EDITTING SHIP  `r0");
    ColorWriteLn(con);
    ColorWriteLn(con, "  `1(`%A`1) `9Ship Model           `1: `%" + p.Get(ShipModel));
    ColorWriteLn(con, "  `1(`%B`1) `9Ship Name            `1: `%" + p.Get(ShipName));
    ColorWriteLn(con, "  `1(`%C`1) `9Ship Odds            `1: `%" + LongToStr(p.Get(ShipOdds)));
    ColorWriteLn(con, "  `1(`%D`1) `9Max Fighters         `1: `%" + FormatThousands(p.Get(MaxFighters)));
    ColorWriteLn(con, "  `1(`%E`1) `9Max Shields          `1: `%" + FormatThousands(p.Get(MaxShields)));
    ColorWriteLn(con, "  `1(`%F`1) `9Max Holds            `1: `%" + FormatThousands(p.Get(MaxHolds)));
    ColorWriteLn(con, "  `1(`%G`1) `9Jumps Per Day        `1: `%" + FormatThousands(p.Get(JumpsPerDay)));
    ColorWriteLn(con, "  `1(`%H`1) `%Alliance `9Kills       `1: `%" + FormatThousands(p.Get(AllianceKills)));
    ColorWriteLn(con, "  `1(`%I`1) `4Maraken `9Kills        `1: `%" + FormatThousands(p.Get(MarakenKills)));
    ColorWriteLn(con, "  `1(`%J`1) `9Neutral Kills        `1: `%" + FormatThousands(p.Get(NeutralKills)));
    ColorWriteLn(con, "  `1(`%K`1) `9Ship Symbol          `1: `%" + p.Get(ShipSymbol));
    ColorWriteLn(con, "  `1(`%L`1) `9Load From Database");
    ColorWriteLn(con, "  `1(`%Q`1)`9uit`\\");
  }

  void Text(int row, int maxLen, player::Kind::String field) {
    // The record keeps as many characters as the field holds.
    p.Set(field, InputLine(con, kFieldColumn, row, maxLen, kFieldBackground, kFieldForeground, p.Get(field)));
  }
  // Returns the typed number without storing it, so each caller decides how to narrow it.
  int32_t Number(int row, int maxLen, int32_t value) {
    return InputNumber(con, kFieldColumn, row, maxLen, kFieldBackground, kFieldForeground, value);
  }
  void Int32(int row, int maxLen, player::Kind::Int32 field) { p.Set(field, Number(row, maxLen, p.Get(field))); }

  // A model number typed on the symbol's row; 0, a negative number or one
  // past the last model loads nothing.
  void LoadFromDatabase() {
    const int32_t m = Number(13, 3, 0);
    // Counts the models first so the bounds check uses the current number of records: with 5
    // models, 5 loads and 6 returns.
    CountShipRecords(game);
    if (m < 1 || m > game.shipCount) return;
    ReadShipRecord(con, game, m);
    LoadShipModel(p, game.currentShip, true);
  }

  void Run() {
    Draw();
    for (;;) {
      switch (ChooseHotkey(con, kKeys, 1, 3, 0)) {
        case 'A': Text(3, 45, player::ShipModel); break;
        case 'B': Text(4, 45, player::ShipName); break;
        // Ship odds are 16 bits, so the cast keeps the low 16 bits of the number typed.
        case 'C': p.Set(player::ShipOdds, static_cast<int16_t>(Number(5, 2, p.Get(player::ShipOdds)))); break;
        case 'D': Int32(6, 9, player::MaxFighters); break;
        case 'E': Int32(7, 9, player::MaxShields); break;
        case 'F': Int32(8, 9, player::MaxHolds); break;
        case 'G': Int32(9, 2, player::JumpsPerDay); break;
        case 'H': Int32(10, 2, player::AllianceKills); break;
        case 'I': Int32(11, 2, player::MarakenKills); break;
        case 'J': Int32(12, 2, player::NeutralKills); break;
        case 'K': Text(13, 8, player::ShipSymbol); break;
        case 'L':
          LoadFromDatabase();
          // Redraws because a loaded model can change every field shown.
          Draw();
          break;
        // Returns without writing anything to a file.
        case 'Q': return;
        default: break;  // Escape
      }
    }
  }
};

}  // namespace

void PlayerShipScreen(Console& con, Game& game) { ShipScreen{con, game, game.currentPlayer}.Run(); }

}  // namespace vosk
