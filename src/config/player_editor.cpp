// The player editor: pages through TRADER.DAT one player at a time, edits the
// player's names, money, experience, place, sex, organization and deleted
// flag, opens the cargo grids and the ship screen, finds a player by name and
// gives a blown-up player a fresh ship.
//
// While a player is on screen TRADER.DAT stays open for reading and denies
// nothing, so a running game can go on writing.  Leaving a player (], [, Q)
// closes it and merges the fields the sysop changed into the record as the
// file holds it then (record_pager.hpp): what the game wrote meanwhile
// stays, and a player left unchanged is not written.
#include <cstdint>
#include <string>

#include "config/editors.hpp"
#include "config/item_grid.hpp"
#include "config/player_ship_screen.hpp"
#include "config/record_pager.hpp"
#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/ship_file.hpp"
#include "data/trader_files.hpp"
#include "fileio/retry.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr std::string_view kKeys = "ABCDEFGHIJKLMN][Q";
constexpr int kFieldBackground = 1, kFieldForeground = 15;
constexpr int kNameColumn = 30, kNumberColumn = 24;
constexpr int kNameInputMax = 45;  // more than the 25 a name keeps
constexpr int kSearchTextMax = 30;

struct PlayerEditorRun {
  Console& con;
  Game& game;
  int32_t timeDatValue;
  PlayerRecord& p;
  RecordPager<PlayerRecord> file;
  int current = 1;  // n, the player on screen

  explicit PlayerEditorRun(App& app)
      : con(app.con),
        game(app.game),
        timeDatValue(app.timeDatValue),
        p(app.game.currentPlayer),
        file(app.con, app.game, app.game.InDir(kTraderDat), app.game.currentPlayer, Failures()) {}

  // TRADER.DAT cannot be opened: nothing is written, the editor is left.
  void NotFound() {
    ColorWriteLn(con, "`c  `%** `bERROR! `%**");
    ColorWriteLn(con, "  TRADER.DAT not found!  This file will be created after the game is");
    ColorWriteLn(con, "  played for the first time.");
    ColorWriteLn(con);
    PauseMore(con);
  }

  RecordPager<PlayerRecord>::Failures Failures() {
    return {[this] { NotFound(); }, [this] { NotFound(); }, "An error occurred reading TRADER.DAT!"};
  }
  bool Load() { return file.Load(current); }
  bool WriteBack() { return file.WriteBack(current); }

  std::string DaysAgo() const {
    // The day counter minus the 16-bit day, in 32 bits: a day above the
    // counter shows as a negative number of days.
    const int32_t lastDay = p.Get(player::LastPlayedDay);
    const auto days = static_cast<int32_t>(static_cast<uint32_t>(timeDatValue) - static_cast<uint32_t>(lastDay));
    return FormatThousands(days);
  }

  void Draw() {
    using namespace player;
    con.screen.ClrScr();
    ColorWriteLn(con, "                         `r1`%  EDITTING PLAYER " + LongToStr(current) + " OF " +
                          LongToStr(file.Count()) + "  `r0");
    ColorWriteLn(con);
    ColorWriteLn(con, "  `1(`%A`1) `9Player Name          `1: `%" + p.Get(Handle) + "  `9(played `!" + DaysAgo() +
                          " `9days ago");
    ColorWriteLn(con, "  `1(`%B`1) `9Player Real Name     `1: `%" + p.Get(RealName));
    ColorWrite(con, std::string("  `1(`%C`1) `9Trader is `%") + (IsMale(p) ? "`@Male" : "`#Female"));
    if (p.Get(Cloaked)) ColorWrite(con, " `8[`7CLOAKED ON " + LongToStr(p.Get(CloakedOn)) + "]");
    if (p.Get(OnNow)) ColorWrite(con, " `bOn Now ");
    ColorWriteLn(con);
    ColorWriteLn(con, "  `1(`%D`1) `9Experience     : `%" + FormatThousands(p.Get(Experience)));
    ColorWriteLn(con, "  `1(`%E`1) `9Current Planet : `%" + FormatThousands(p.Get(CurrentPlanetNumber)));
    ColorWriteLn(con, "  `1(`%F`1) `9Space Bucks    : `%" + FormatThousands(p.Get(SpaceBucks)));
    ColorWriteLn(con, "  `1(`%G`1) `9Bank Bucks     : `%" + FormatThousands(p.Get(BankBucks)));
    ColorWriteLn(con, "  `1(`%H`1) `9Edit Cargo, Fighters, Shields");
    ColorWriteLn(con, "  `1(`%I`1) `9Hyper Power    : `%" + FormatThousands(p.Get(HyperPower)));
    ColorWriteLn(con, "  `1(`%J`1) `9Edit Ship");
    ColorWriteLn(con, "  `1(`%K`1) `9Player Deleted? " + YesNoText(p.Get(PlayerDeleted)));
    const char* organization = "`0None";
    if (OrganizationOf(p) == Organization::Alliance) organization = "`%The Alliance";
    if (OrganizationOf(p) == Organization::Maraken) organization = "`4Maraken";
    ColorWriteLn(con, std::string("  `1(`%L`1) `9Organization? ") + organization);
    ColorWriteLn(con, "  `1(`%M`1) `9Search Options");
    ColorWriteLn(con, IsBlownUp(p) ? "  `1(`%N`1) `9Fix `bblown up `9player" : "      `9Player is not blown up.");
    ColorWriteLn(con, "  `1(`%]`1) `9Move forward a player");
    ColorWriteLn(con, "  `1(`%[`1) `9Move backwards a player");
    ColorWriteLn(con, "  `1(`%Q`1)`9uit");
  }

  void EditName(int row, player::Kind::String field) {
    p.Set(field, InputLine(con, kNameColumn, row, kNameInputMax, kFieldBackground, kFieldForeground, p.Get(field)));
  }
  void EditNumber(int row, int maxLen, player::Kind::Int32 field) {
    p.Set(field, InputNumber(con, kNumberColumn, row, maxLen, kFieldBackground, kFieldForeground, p.Get(field)));
  }

  void Cargo() {
    RunItemGridSlices(con, kCargoTitles,
                      [&](int first, int last) { EditPlayerCargo(con, game.settings, p, first, last); });
    ColorWrite(con, "`r0");
    ChooseHotkey(con, "", 0, 0, 8);
    ColorWrite(con, "`r0");
  }

  // 0 becomes male; male and every other value become 0.
  void ToggleSex() { p.Set(player::Male, static_cast<uint8_t>(p.Get(player::Male) == 0 ? 1 : 0)); }

  // None, The Alliance, Maraken and round again; a value the game set above
  // 2 stays.
  void NextOrganization() {
    const uint8_t org = p.Get(player::Organization);
    if (org <= 2) p.Set(player::Organization, static_cast<uint8_t>((org + 1) % 3));
  }

  // A destroyed ship becomes the game's blown-up ship; the symbol and the
  // cargo stay.
  void FixBlownUp() {
    if (!IsBlownUp(p)) return;
    ReadShipRecord(con, game, static_cast<int16_t>(game.settings.Get(game::BlownUpShip)));
    LoadShipModel(p, game.currentShip, false);
    p.Set(player::BlownUpState, uint8_t{0});
  }

  // Finds a player by handle or BBS name, colour codes and case ignored, the
  // text anywhere in the name, over every record (deleted players too).  The
  // search reads into CurrentPlayer: the player on screen afterwards is the
  // one accepted, or else the current one as stored in the file.
  void Search() {
    ColorWriteLn(con, "`c  `r1  `%SEARCHING FOR A PLAYER  `r0`\\");
    ColorWrite(con, "  `9Search by (`!B`9)BS name or `%VOSK `9(`!H`9)andle? `8: `%");
    const uint8_t by = UpCaseKey(ReadKey(con));
    ColorWriteLn(con, std::string(1, static_cast<char>(by)) + "`\\");
    const bool byHandle = by == 'H';
    ColorWrite(con, byHandle ? "  `9Enter handle `8: `%" : "  `9Enter BBS Name `8: `%");
    const std::string text = InputLine(con, 0, 0, kSearchTextMax, kFieldBackground, kFieldForeground, "");
    ColorWriteLn(con, "`\\");
    const std::string wanted = UpperText(StripCodes(text));

    CountPlayerRecords(con, game);
    for (int i = 1; !wanted.empty() && i <= game.playerCount; ++i) {
      ReadPlayerRecord(con, game, i);
      const std::string name = p.Get(byHandle ? player::Handle : player::RealName);
      if (UpperText(StripCodes(name)).find(wanted) == std::string::npos) continue;
      ColorWrite(con, "  `9" + p.Get(player::Handle) + "`9? (`%Real name `!" + p.Get(player::RealName) +
                          "`9) [`!Y`9] : ");
      const uint8_t answer = UpCaseKey(ReadKey(con));
      ColorWriteLn(con, std::string(1, static_cast<char>(answer)));
      if (answer == 'Y' || answer == 13) {
        current = i;
        return;
      }
    }
    ColorWriteLn(con, "  PLAYER NOT FOUND!`\\");
    ReadPlayerRecord(con, game, current);
    PauseMore(con);
  }

  void Run() {
    ChooseHotkey(con, "", 0, 0, 1);
    if (!Load()) return;
    Draw();
    for (;;) {
      const uint8_t key = ChooseHotkey(con, kKeys, 1, 3, 0);
      switch (key) {
        case 'A': EditName(3, player::Handle); break;
        case 'B': EditName(4, player::RealName); break;
        case 'C': ToggleSex(); Draw(); break;
        case 'D': EditNumber(6, 10, player::Experience); break;
        case 'E': EditNumber(7, 10, player::CurrentPlanetNumber); break;
        case 'F': EditNumber(8, 10, player::SpaceBucks); break;
        case 'G': EditNumber(9, 10, player::BankBucks); break;
        case 'H': Cargo(); break;
        case 'I': EditNumber(11, 11, player::HyperPower); break;
        case 'J':
          PlayerShipScreen(con, game);
          ChooseHotkey(con, "", 0, 0, 10);
          Draw();
          break;
        case 'K': p.Set(player::PlayerDeleted, !p.Get(player::PlayerDeleted)); Draw(); break;
        case 'L': NextOrganization(); Draw(); break;
        case 'M': Search(); file.Adopt(); Draw(); break;
        case 'N': FixBlownUp(); Draw(); break;
        case ']':
        case '[':
          if (!file.Step(current, key == ']' ? 1 : -1)) return;
          Draw();
          break;
        case 'Q':
          WriteBack();
          return;
        default: break;  // Escape
      }
    }
  }
};

}  // namespace

void PlayerEditor(App& app) { PlayerEditorRun(app).Run(); }

}  // namespace vosk
