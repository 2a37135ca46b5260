// GAME.DAT: the game-wide settings and the item catalogue, one 2020-byte
// record shared with the game.
//
// This unit is the record's layout and its in-memory rules only.  Reading and
// saving GAME.DAT (ReadGameSettings, SaveGameSettings) and TIME.DAT belong in
// a file unit beside it (game_settings_file), on top of the shared file layer.
#pragma once

#include "data/record_bytes.hpp"

namespace vosk {

class GameSettings final : public RecordImage<GameSettings, 2020> {
 public:
  using RecordImage::RecordImage;
};

// The merge units of GAME.DAT (see MergeSpansOf): every catalogue slot's
// name, base price and value on their own.
const std::vector<FieldSpan>& MergeSpans(const GameSettings&);

namespace game {

using Kind = FieldKinds<GameSettings>;

// kind                    field                         offset  capacity/size
inline constexpr Kind::Int32    MaxGraffitiLines        {0};
inline constexpr Kind::Int32    PlanetFightOdds         {4};
inline constexpr Kind::Int32    InactiveDeleteDays      {8};
inline constexpr Kind::Int32    MaxDailyPriceChange     {12};
inline constexpr Kind::Int32    MinFighterShieldPrice   {16};
inline constexpr Kind::Int32    MaxFighterShieldPrice   {20};
inline constexpr Kind::Int32    MaxAnticloakLevel       {24};   // 1 to 1000
inline constexpr Kind::Int32    Reserved28              {28};
inline constexpr Kind::Int32    Reserved32              {32};   // kept as read, even by the defaults
inline constexpr Kind::Int32    SettingsRevision        {36};
inline constexpr Kind::Uint16   LastMaintenanceDay      {40};   // year + month + day, by the game
inline constexpr Kind::Int32    Reserved42              {42};
inline constexpr Kind::Reserved ReservedBlock46         {46, 147};
inline constexpr Kind::Byte     Flag193                 {193};
inline constexpr Kind::Int32    Reserved194             {194};
inline constexpr Kind::Byte     Flag198                 {198};
inline constexpr Kind::Int32    MaxBankMoney            {199};
inline constexpr Kind::Int32    StartMoney              {203};
inline constexpr Kind::Int32    Reserved207             {207};
inline constexpr Kind::Int32    BlownUpShip             {211};  // a SHIP.DAT record number
inline constexpr Kind::String   AnsiRankingPath         {215, 60};
inline constexpr Kind::String   AsciiRankingPath        {276, 60};
inline constexpr Kind::String   BbsName                 {337, 60};
inline constexpr Kind::Byte     Flag398                 {398};
inline constexpr Kind::Int32    StartShip               {399};  // a SHIP.DAT record number
inline constexpr Kind::String   SysopName               {403, 255};
inline constexpr Kind::Byte     Flag659                 {659};

// The item catalogue: slot n (1 to 40) is a 34-byte entry at 660 + 34 (n - 1)
// holding Name (string[25]), BasePrice and AuxValue.  An empty name marks a
// slot not in use.  The item number of every per-item list of the other
// records is a slot number here.
struct Items {
  static constexpr std::size_t kOffset = 660;
  static constexpr std::size_t kEntrySize = 34;
  static constexpr int kCount = 40;

  static constexpr Kind::StringList Name      {{kOffset + 0, 25}, kCount, kEntrySize};
  static constexpr Kind::Int32List  BasePrice {{kOffset + 26}, kCount, kEntrySize};
  static constexpr Kind::Int32List  AuxValue  {{kOffset + 30}, kCount, kEntrySize};  // the game's own
};

}  // namespace game

// Sets the record to the game's defaults: every setting of the defaults table,
// all 40 catalogue slots cleared (empty name, 0, 0) and slots 1 to 19 filled
// with the standard items.  Leaves Reserved32, BbsName, SysopName and bytes 47
// to 192 as they are, and the bytes after each text.  On a new (all-zero)
// record the result is fully determined.
void SetGameDefaults(GameSettings& settings);

// The revision rule applied right after the record is loaded or created: a
// record of revision 0 gets PlanetFightOdds 55 and revision 1.  Returns true
// when it changed the record, which the caller then saves at once.
bool ApplySettingsRevision(GameSettings& settings);

}  // namespace vosk
