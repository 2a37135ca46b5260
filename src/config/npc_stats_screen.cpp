/*
 * Draws the NPC's ship and character values and edits them one key at a time on
 * app.game.currentNpc in memory, which the NPC editor writes back later. Run draws the screen,
 * then reads keys until Q. Command edits a field in place on its own row and keeps reading keys,
 * or returns false so the whole screen is drawn again. It returns false when the value shows as
 * derived text (organization, gift) or when the command wrote outside the field rows (database
 * load, respect prompt). M appends the NPC as it now stands.
 */
#include "config/npc_stats_screen.hpp"

#include <string>

#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/ship_file.hpp"
#include "data/trader_files.hpp"

namespace vosk {
namespace {

// One key per menu line, in the order Draw puts them, from row 3 on; the chooser starts at row 3.
constexpr std::string_view kKeys = "ABCDEFGHIJKLMQ";
constexpr int kFieldColumn = 30;
constexpr int kFieldBackground = 1, kFieldForeground = 15;
// Size of the item catalogue: gift preferences 1 to 40 name catalogue slots, and 0 means none.
constexpr int kItemCount = 40;

// Only 0 to 2 have names; any other value, up to 99 from the 2-digit field, shows as Unknown with
// its number.
std::string OrganizationText(uint8_t organization) {
  switch (organization) {
    case 0: return "`!Freelance";
    case 1: return "`%The Alliance";
    case 2: return "`4Maraken";
    default: return "`8Unknown (" + LongToStr(organization) + ")";
  }
}

// The catalogue name of the gift item; a number that names no catalogue
// slot is shown as a number and never looked up.
std::string GiftText(const GameSettings& settings, int16_t gift) {
  if (gift == 0) return "No";
  if (gift < 1 || gift > kItemCount) return "`8Unknown item " + LongToStr(gift);
  return settings.Get(game::Items::Name, gift);
}

struct StatsScreen {
  Console& con;
  Game& game;
  NpcRecord& npc;

  explicit StatsScreen(App& app) : con(app.con), game(app.game), npc(app.game.currentNpc) {}

  // The header and a blank line take rows 1 and 2, so A falls on row 3. Each editor in Command
  // reuses its line's row: H is row 10 and K is row 13.
  void Draw() {
    using namespace npc;
    con.screen.ClrScr();
    ColorWriteLn(con, "                         `r1`%  EDITTING SHIP  `r0");
    ColorWriteLn(con);
    ColorWriteLn(con, "  `1(`%A`1) `9Ship Model           `1: `%" + npc.Get(ShipModel));
    ColorWriteLn(con, "  `1(`%B`1) `9Ship Name            `1: `%" + npc.Get(ShipName));
    ColorWriteLn(con, "  `1(`%C`1) `9Ship Odds            `1: `%" + LongToStr(npc.Get(ShipOdds)));
    ColorWriteLn(con, "  `1(`%D`1) `9Max Fighters         `1: `%" + LongToStr(npc.Get(MaxFighters)));
    ColorWriteLn(con, "  `1(`%E`1) `9Max Shields          `1: `%" + LongToStr(npc.Get(MaxShields)));
    ColorWriteLn(con, "  `1(`%F`1) `9Max Holds            `1: `%" + LongToStr(npc.Get(MaxHolds)));
    ColorWriteLn(con, "  `1(`%G`1) `9Intelligence         `1: `%" + LongToStr(npc.Get(Intelligence)));
    ColorWriteLn(con, "  `1(`%H`1) `9Attitude (50 is ave.)`1: `%" + LongToStr(npc.Get(Attitude)));
    ColorWriteLn(con, "  `1(`%I`1) `9Organization         `1: `%" + OrganizationText(npc.Get(npc::Organization)));
    ColorWriteLn(con, "  `1(`%J`1) `9Gift Preference?     `1: `%" + GiftText(game.settings, npc.Get(GiftPreference)));
    ColorWriteLn(con, "  `1(`%K`1) `9Load ship from ship data base");
    ColorWriteLn(con, "  `1(`%L`1) `9Edit Respect Level for certain player");
    ColorWriteLn(con, "  `1(`%M`1) `9Make new NPC using this one as a template");
    ColorWriteLn(con, "  `1(`%Q`1)`9uit`\\");
  }

  std::string Line(int row, int maxLen, std::string_view initial) {
    return InputLine(con, kFieldColumn, row, maxLen, kFieldBackground, kFieldForeground, initial);
  }
  int32_t Number(int row, int maxLen, int32_t value) {
    return InputNumber(con, kFieldColumn, row, maxLen, kFieldBackground, kFieldForeground, value);
  }

  // The typed ship model's odds, model name, maxima and jumps; a number
  // outside 1 to the number of models loads nothing.
  void LoadFromDatabase() {
    // Starts from 0 rather than the current model, so Enter alone gives 0 and the check below
    // returns.
    const int16_t m = static_cast<int16_t>(Number(13, 3, 0));
    if (m < 1) return;  // nothing asked for: the database is not opened
    // Counted in a reading mode whatever the last open was (an append
    // leaves the write-exclusive kind, which a running game would refuse).
    SetShareMode(game.files, ShareMode::ReadDenyNone);
    CountShipRecords(game);
    // Checked only after counting, because the bound is the number of records the database holds
    // now: with 12 models, typing 13 leaves the NPC unchanged.
    if (m > game.shipCount) return;
    // The model is read into game.currentShip first and then copied into the NPC, so the shared
    // ship buffer also holds this model afterwards.
    ReadShipRecord(con, game, m);
    LoadShipModel(npc, game.currentShip);
  }

  void RespectLevel() {
    TextScreen& scr = con.screen;
    scr.GotoXY(4, 17);
    ColorWrite(con, "`9Which player #? `8: `%");
    // The field starts at 0, so Enter alone gives 0 and the next line returns.
    const int16_t player = static_cast<int16_t>(InputNumber(con, 0, 0, 3, kFieldBackground, kFieldForeground, 0));
    if (player < 1 || player > npc::Respect.count) return;  // no such entry
    // The second prompt overwrites the first on row 17. Its 43 characters from column 4 end at
    // column 46, so the level field opens at column 47.
    scr.GotoXY(4, 17);
    ColorWrite(con, "`9Respect level for that player is currently ");
    // A 3-digit field admits up to 999 while the entry keeps 8 bits: typing 200 stores -56.
    const int32_t level =
        InputNumber(con, 47, 17, 3, kFieldBackground, kFieldForeground, npc.Get(npc::Respect, player));
    npc.Set(npc::Respect, player, static_cast<int8_t>(level));  // the low 8 bits, signed
  }

  void Gift() {
    // The field shows the current preference. A typed 41 to 99 fits the 2-digit field but is
    // refused, so the old value stays.
    const int32_t typed = Number(12, 2, npc.Get(npc::GiftPreference));
    if (typed >= 0 && typed <= kItemCount) npc.Set(npc::GiftPreference, static_cast<int16_t>(typed));
  }

  // Runs one key; false when the screen is to be drawn again.
  bool Command(uint8_t key) {
    using namespace npc;
    switch (key) {
      case 'A': npc.Set(ShipModel, Line(3, 45, npc.Get(ShipModel))); return true;
      case 'B': npc.Set(ShipName, Line(4, 45, npc.Get(ShipName))); return true;
      case 'C': npc.Set(ShipOdds, static_cast<int16_t>(Number(5, 2, npc.Get(ShipOdds)))); return true;
      case 'D': npc.Set(MaxFighters, Number(6, 9, npc.Get(MaxFighters))); return true;
      case 'E': npc.Set(MaxShields, Number(7, 9, npc.Get(MaxShields))); return true;
      case 'F': npc.Set(MaxHolds, Number(8, 9, npc.Get(MaxHolds))); return true;
      case 'G': npc.Set(Intelligence, Number(9, 2, npc.Get(Intelligence))); return true;
      case 'H': npc.Set(Attitude, Number(10, 2, npc.Get(Attitude))); return true;
      case 'I': npc.Set(npc::Organization, static_cast<uint8_t>(Number(11, 2, npc.Get(npc::Organization)))); return false;
      case 'J': Gift(); return false;
      case 'K': LoadFromDatabase(); return false;
      case 'L': RespectLevel(); return false;
      // The NPC in memory stays the one on screen, and nothing shown changes, so no redraw.
      case 'M': AppendNpcRecord(game); return true;
      default: return true;  // Escape
    }
  }

  // The inner loop keeps reading keys without drawing while Command returns true; false breaks out
  // to the outer loop, which draws again. Q returns without writing anything.
  void Run() {
    ChooseHotkey(con, "", 0, 0, 1);
    for (;;) {
      Draw();
      for (;;) {
        const uint8_t key = ChooseHotkey(con, kKeys, 1, 3, 0);
        if (key == 'Q') return;
        if (!Command(key)) break;
      }
    }
  }
};

}  // namespace

void NpcStatsScreen(App& app) { StatsScreen(app).Run(); }

}  // namespace vosk
