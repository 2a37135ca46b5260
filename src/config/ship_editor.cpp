// The ship database editor: pages through the models of SHIP.DAT one at a
// time in CurrentShip, edits every field the game uses, appends a copy of the
// model on screen and swaps it with another model.  The model shown is written
// back when the sysop steps away from it or quits, if it was changed; the
// append and the swap write at once, the swap's two records in one
// transaction.  A SHIP.DAT that another program holds is waited for (the
// bottom row says so), and a sysop who stops waiting ends the program as
// run-time error 5 with nothing of that step written.
#include <string>

#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/ship_file.hpp"
#include "fileio/write_path.hpp"

namespace vosk {
namespace {

constexpr std::string_view kKeys = "][12I3456789ABCDEFGHQ";
constexpr int kFieldBackground = 1, kFieldForeground = 11;
constexpr int kModelTyped = 40;  // the field takes 40 characters, the record keeps 30
constexpr int kAvailabilityColumn = 35, kAvailabilityRow = 23;

struct ShipDatabaseEditor {
  Console& con;
  Game& game;
  ShipRecord& ship;
  int n = 1;  // the model on screen
  ShipRecord base;  // the model on screen as read

  explicit ShipDatabaseEditor(App& a) : con(a.con), game(a.game), ship(a.game.currentShip) {}

  static std::string AvailabilityText(int16_t a) {
    switch (a) {
      case 0: return "`4Normal";
      case 1: return "`%Alliance Members Only";
      case 2: return "`4Maraken Only";
      default: return "Unknown";
    }
  }

  // Model line k (from 1) stands on screen row k + 1: the first line begins
  // with a line end, which leaves row 1 empty.
  void Draw() {
    using namespace ship;
    con.screen.ClrScr();
    const std::string q = "\"";
    ColorWriteLn(con, "`\\                     `r1   `%VOSK SHIP EDITOR   `r0");
    ColorWriteLn(con);
    ColorWriteLn(con, "  `9(`0]`9) Move forward an account");
    ColorWriteLn(con, "  `9(`0[`9) Move backward an account)");
    ColorWriteLn(con, "  `9(`01`9) Add an account to data base");
    ColorWriteLn(con, "  `9(`02`9) Currently editting ship # `%" + LongToStr(n) + "`9 of `%" +
                          LongToStr(game.shipCount));
    ColorWriteLn(con, "  `9(`0I`9) Switch places with another ship");
    ColorWriteLn(con, "  `9(`03`9) Ship model is `!" + ship.Get(Model));
    ColorWriteLn(con, "  `9(`04`9) Name of ansi file in SHIPTEXT.DAT: `!" + ship.Get(AnsiName));
    ColorWriteLn(con, "  `9(`05`9) Ship Odds are `!" + LongToStr(ship.Get(Odds)));
    ColorWriteLn(con, "  `9(`06`9) Ship looks like `!" + ship.Get(Looks));
    ColorWriteLn(con, "  `9(`07`9) Max Reactors `!" + LongToStr(ship.Get(MaxReactors)));
    ColorWriteLn(con, "  `9(`08`9) Max Fighters `!" + FormatThousands(ship.Get(MaxFighters)));
    ColorWriteLn(con, "  `9(`09`9) Max Shields `!" + FormatThousands(ship.Get(MaxShields)));
    ColorWriteLn(con, "  `9(`0A`9) Max Torpedoes `!" + FormatThousands(ship.Get(MaxTorpedoes)));
    ColorWriteLn(con, "  `9(`0B`9) If " + q + "startout" + q + " with how many fighters? `!" +
                          LongToStr(ship.Get(StartFighters)));
    ColorWriteLn(con, "  `9(`0C`9) If " + q + "startout" + q + " with how many shields? `!" +
                          LongToStr(ship.Get(StartShields)));
    ColorWriteLn(con, "  `9(`0D`9) Jumps Per Day `!" + LongToStr(ship.Get(JumpsPerDay)));
    ColorWriteLn(con, "  `9(`0E`9) Max Cargo Spaces `!" + FormatThousands(ship.Get(MaxCargoSpaces)));
    ColorWriteLn(con, "  `9(`0F`9) Price is `!" + FormatThousands(ship.Get(Price)));
    ColorWriteLn(con, "  `9(`0G`9) Cargo Spaces bought with `!" + LongToStr(ship.Get(CargoBoughtWith)));
    ColorWriteLn(con, "  `9(`0H`9) Ship Availablity (0,1,2) is `!" + AvailabilityText(ship.Get(Availability)));
    ColorWriteLn(con, "`9  (`0Q`9) Quit To Main");
  }

  std::string Text(int column, int row, int maxLen, std::string_view initial) {
    return InputLine(con, column, row, maxLen, kFieldBackground, kFieldForeground, initial);
  }
  int32_t Number(int column, int row, int maxLen, int32_t initial) {
    return InputNumber(con, column, row, maxLen, kFieldBackground, kFieldForeground, initial);
  }
  // A 32-bit field keeps the number typed whole.
  void EditLong(int column, int row, int maxLen, ship::Kind::Int32 field) {
    ship.Set(field, Number(column, row, maxLen, ship.Get(field)));
  }
  // A 16-bit field keeps the low 16 bits of the number typed.
  void EditShort(int column, int row, int maxLen, ship::Kind::Int16 field) {
    ship.Set(field, static_cast<int16_t>(Number(column, row, maxLen, ship.Get(field))));
  }

  void Read(int model) {
    ReadShipRecord(con, game, model);
    base = ship;
  }

  // Writes the model on screen back, if the sysop changed it.
  void WriteBack() {
    if (ship == base) return;
    WriteTransaction tx(game.files, game.programDir);
    QueueShipRecord(tx, game, n, ship);
    CommitOrThrow(tx);
    base = ship;
  }

  // Swaps the model on screen, unsaved changes included, with model m, both
  // records in one transaction.  The read of m comes first, so a number past
  // the last model ends the program before anything is written.
  void Swap() {
    const int m = static_cast<int16_t>(Number(kAvailabilityColumn, kAvailabilityRow, 2, 0));
    if (m < 1) return;
    const ShipRecord onScreen = ship;
    ReadShipRecord(con, game, m);
    const ShipRecord other = ship;
    ship = onScreen;
    WriteTransaction tx(game.files, game.programDir);
    QueueShipRecord(tx, game, n, other);
    QueueShipRecord(tx, game, m, onScreen);
    CommitOrThrow(tx);
    Read(n);
  }

  // Handles one key; false when the screen is to be drawn again.
  bool Command(uint8_t key) {
    using namespace ship;
    switch (key) {
      case '3': ship.Set(Model, Text(21, 9, kModelTyped, ship.Get(Model)).substr(0, Model.capacity)); return true;
      case '4': ship.Set(AnsiName, Text(42, 10, 8, ship.Get(AnsiName))); return true;
      case '5': EditShort(21, 11, 2, Odds); return true;
      case '6': ship.Set(Looks, Text(23, 12, 8, ship.Get(Looks))); return true;
      case '7': EditLong(20, 13, 4, MaxReactors); return true;
      case '8': EditLong(20, 14, 10, MaxFighters); return true;
      case '9': EditLong(19, 15, 10, MaxShields); return true;
      case 'A': EditLong(21, 16, 3, MaxTorpedoes); return true;
      case 'B': EditLong(45, 17, 10, StartFighters); return true;
      case 'C': EditLong(44, 18, 10, StartShields); return true;
      case 'D': EditLong(21, 19, 3, JumpsPerDay); return true;
      case 'E': EditLong(24, 20, 10, MaxCargoSpaces); return true;
      case 'F': EditLong(16, 21, 10, Price); return true;
      case 'G': EditLong(32, 22, 10, CargoBoughtWith); return true;
      case 'H':
        con.screen.GotoXY(kAvailabilityColumn - 1, kAvailabilityRow);
        ColorWrite(con, std::string(25, ' '));
        EditShort(kAvailabilityColumn, kAvailabilityRow, 2, Availability);
        return false;
      case ']':
        WriteBack();
        if (n < game.shipCount) ++n;
        Read(n);
        return false;
      case '[':
        WriteBack();
        if (n > 1) --n;
        Read(n);
        return false;
      case '1': AppendShipRecord(game); return false;
      case 'I': Swap(); return false;
      default: return false;  // 2 and Escape
    }
  }

  void Run() {
    ChooseHotkey(con, "", 0, 0, 1);
    CountShipRecords(game);
    n = 1;
    Read(n);
    for (;;) {
      Draw();
      for (;;) {
        CursorHide(con);
        ColorWrite(con, "`r0");
        const uint8_t key = ChooseHotkey(con, kKeys, 1, 4, 0);
        if (key == 'Q') {
          WriteBack();
          return;
        }
        if (!Command(key)) break;
      }
    }
  }
};

}  // namespace

void ShipEditor(App& app) { ShipDatabaseEditor(app).Run(); }

}  // namespace vosk
