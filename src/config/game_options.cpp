// The game options screen: fourteen game-wide settings of the in-memory
// settings record, each changed by its letter in a field on its own row.
// Nothing is written here; the main menu saves GAME.DAT when the sysop
// leaves it.
#include <string>

#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"

namespace vosk {
namespace {

constexpr int kFieldBackground = 1;   // blue
constexpr int kFieldForeground = 15;  // white
constexpr int kFirstOptionRow = 5;
constexpr int32_t kAnticloakCap = 1000;

void DrawOptions(Console& con, const GameSettings& s) {
  using namespace game;
  auto number = [](int32_t v) { return LongToStr(v); };
  ColorWriteLn(con, std::string("`c                 `r1   `%VOSK CONFIGURE ") + kVersionText + "  `r0");
  ColorWriteLn(con, std::string(37, ' '));
  ColorWriteLn(con, "  `3(`%A`3) Last maintenence was run on `%" + number(s.Get(LastMaintenanceDay)) +
                        " `3(year+month+date)");
  ColorWriteLn(con, "  `3(`%B`3) Max lines in planet grafitti is `%" + number(s.Get(MaxGraffitiLines)));
  ColorWriteLn(con, "  `3(`%C`3) Planet Fighting Odds are `%" + number(s.Get(PlanetFightOdds)));
  ColorWriteLn(con, "  `3(`%D`3) Non active players are deleted after this many days `%" +
                        number(s.Get(InactiveDeleteDays)));
  ColorWriteLn(con, "  `3(`%E`3) Maximum # that fighters & shield prices can change in a day `%" +
                        number(s.Get(MaxDailyPriceChange)));
  ColorWriteLn(con, "  `3(`%F`3) Maximum possible fighter & shield price is `%" +
                        number(s.Get(MaxFighterShieldPrice)));
  ColorWriteLn(con, "  `3(`%G`3) Minimum possible fighter & shield price is `%" +
                        number(s.Get(MinFighterShieldPrice)));
  ColorWriteLn(con, "  `3(`%H`3) Maximum Anticloak levels (1 to 1000) is `%" + number(s.Get(MaxAnticloakLevel)));
  ColorWriteLn(con, "  `3(`%I`3) Ship # that players start with is `%" + number(s.Get(StartShip)));
  ColorWriteLn(con, "  `3(`%J`3) Ship # given to people blown up is `%" + number(s.Get(BlownUpShip)));
  ColorWriteLn(con, "  `3(`%K`3) $$$ new players start out with is `%" + number(s.Get(StartMoney)));
  ColorWriteLn(con, "  `3(`%L`3) Max $$$ that can be stored in bank is `%" + number(s.Get(MaxBankMoney)));
  ColorWriteLn(con, "  `3(`%M`3) Ansi ranking path & name? `%" + s.Get(AnsiRankingPath));
  ColorWriteLn(con, "  `3(`%N`3) Ascii ranking path & name? `%" + s.Get(AsciiRankingPath));
  ColorWriteLn(con, "  `3(`%Q`3) Quit to main");
  ColorWriteLn(con);
}

// A number option: its field on the option's row, the result stored as is
// (the field shows it so; a refused entry shows the old value again).
void EditNumber(Console& con, GameSettings& s, game::Kind::Int32 field, int column, int row, int width) {
  s.Set(field, InputNumber(con, column, row, width, kFieldBackground, kFieldForeground, s.Get(field)));
}

void EditText(Console& con, GameSettings& s, game::Kind::String field, int column, int row) {
  s.Set(field, InputLine(con, column, row, 35, kFieldBackground, kFieldForeground, s.Get(field)));
}

}  // namespace

void GameOptionsEditor(App& app) {
  using namespace game;
  Console& con = app.con;
  GameSettings& s = app.game.settings;
  DrawOptions(con, s);
  for (;;) {
    CursorHide(con);
    const uint8_t key = ChooseHotkey(con, "ABCDEFGHIJKLMNQ", 1, kFirstOptionRow, 0);
    // The field of option k stands on row 5 + k - 1.
    const int row = key >= 'A' && key <= 'N' ? kFirstOptionRow + (key - 'A') : 0;
    switch (key) {
      case 'A': {
        // The low 16 bits, which the field then shows.
        const int32_t day = InputNumber(con, 35, row, 4, kFieldBackground, kFieldForeground,
                                        s.Get(LastMaintenanceDay), [](int32_t v) { return v & 0xFFFF; });
        s.Set(LastMaintenanceDay, static_cast<uint16_t>(day & 0xFFFF));
        break;
      }
      case 'B': EditNumber(con, s, MaxGraffitiLines, 39, row, 4); break;
      case 'C': EditNumber(con, s, PlanetFightOdds, 32, row, 2); break;
      case 'D': EditNumber(con, s, InactiveDeleteDays, 59, row, 4); break;
      case 'E': EditNumber(con, s, MaxDailyPriceChange, 67, row, 3); break;
      case 'F': EditNumber(con, s, MaxFighterShieldPrice, 50, row, 3); break;
      case 'G': EditNumber(con, s, MinFighterShieldPrice, 50, row, 3); break;
      case 'H': {
        // A level typed above the cap is stored, and shown, as the cap.  A
        // stored level left alone is kept as it is.
        const int32_t level = InputNumber(con, 47, row, 4, kFieldBackground, kFieldForeground,
                                          s.Get(MaxAnticloakLevel),
                                          [](int32_t v) { return v > kAnticloakCap ? kAnticloakCap : v; });
        s.Set(MaxAnticloakLevel, level);
        break;
      }
      case 'I': EditNumber(con, s, StartShip, 41, row, 3); break;
      case 'J': EditNumber(con, s, BlownUpShip, 42, row, 3); break;
      case 'K': EditNumber(con, s, StartMoney, 41, row, 10); break;
      case 'L': EditNumber(con, s, MaxBankMoney, 45, row, 10); break;
      case 'M': EditText(con, s, AnsiRankingPath, 33, row); break;
      case 'N': EditText(con, s, AsciiRankingPath, 34, row); break;
      default: return;  // Q, or Escape, which counts as Q
    }
  }
}

}  // namespace vosk
