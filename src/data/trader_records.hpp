// The two trader records: players in TRADER.DAT (689 bytes each) and the
// computer-controlled traders in ENEMIES.DAT and its template ENEMIES.ORG
// (1309 bytes each).  Record n lies at byte (n - 1) x record size, no header.
// The two share field names (Cargo, ShipModel, MaxHolds...) at different
// offsets; the field descriptors are typed by record, so they cannot be mixed.
//
// Items 1, 4, 9 and 16 of the catalogue are kept in their own 32-bit fields
// (Shields, CargoSpaces, Reactors, Fighters); their Cargo slots exist but are
// not the quantities.
//
// This unit is the records' layouts and in-memory rules only.  The file
// operations (ReadPlayerRecord, CountPlayerRecords, AppendNpcRecord) belong in
// a file unit beside it (trader_files), on top of the shared file layer.
#pragma once

#include <string_view>
#include <vector>

#include "data/record_bytes.hpp"
#include "data/ship_record.hpp"

namespace vosk {

class PlayerRecord final : public RecordImage<PlayerRecord, 689> {
 public:
  using RecordImage::RecordImage;
};

class NpcRecord final : public RecordImage<NpcRecord, 1309> {
 public:
  using RecordImage::RecordImage;
};

// The merge units of a player and of an NPC record (see MergeSpansOf).
const std::vector<FieldSpan>& MergeSpans(const PlayerRecord&);
const std::vector<FieldSpan>& MergeSpans(const NpcRecord&);

namespace player {

using Kind = FieldKinds<PlayerRecord>;

// kind                      field                  offset  capacity/size, count
inline constexpr Kind::String    Handle              {0, 25};     // "Player Name"
inline constexpr Kind::String    RealName            {26, 25};    // "Player Real Name", the BBS name
inline constexpr Kind::String    ShipName            {52, 25};
inline constexpr Kind::Reserved  Reserved78          {78, 312};
inline constexpr Kind::Int32     Shields             {390};       // item 1
inline constexpr Kind::Int32     CurrentPlanetNumber {394};
inline constexpr Kind::Int32     Fighters            {398};       // item 16
inline constexpr Kind::Int32     CargoSpaces         {402};       // item 4
inline constexpr Kind::Int32     Reactors            {406};       // item 9
inline constexpr Kind::Int32     HyperPower          {410};
inline constexpr Kind::Reserved  Reserved414         {414, 8};
inline constexpr Kind::Bool      Cloaked             {422};
inline constexpr Kind::Byte      Male                {423};       // 1 male, any other value female
inline constexpr Kind::Int32     SpaceBucks          {424};
inline constexpr Kind::Int32     BankBucks           {428};
inline constexpr Kind::Int32     Experience          {432};
inline constexpr Kind::Int16     LastPlayedDay       {436};       // on the TIME.DAT day scale
inline constexpr Kind::Reserved  Reserved438         {438, 24};
inline constexpr Kind::Int16     ShipOdds            {462};
inline constexpr Kind::String    ShipModel           {464, 30};   // "BLOWN UP" when destroyed
inline constexpr Kind::Int32     MaxFighters         {495};
inline constexpr Kind::Int32     MaxHolds            {499};
inline constexpr Kind::Int16List Cargo               {{503}, 40}; // item i at 501 + 2i
inline constexpr Kind::Bool      OnNow               {583};
inline constexpr Kind::Reserved  Reserved584         {584, 2};
inline constexpr Kind::Int32     CloakedOn           {586};
inline constexpr Kind::Reserved  Reserved590         {590, 38};
inline constexpr Kind::Int32     JumpsPerDay         {628};
inline constexpr Kind::Int32     MaxShields          {632};
inline constexpr Kind::String    ShipSymbol          {636, 8};    // a copy of the model's Looks
inline constexpr Kind::Int32     AllianceKills       {645};
inline constexpr Kind::Int32     MarakenKills        {649};
inline constexpr Kind::Int32     NeutralKills        {653};
inline constexpr Kind::Int32     MaxReactors         {657};
inline constexpr Kind::Int32     MaxTorpedoes        {661};
inline constexpr Kind::Byte      Organization        {665};       // 0 none, 1 The Alliance, 2 and above Maraken
inline constexpr Kind::Reserved  Reserved666         {666, 1};
inline constexpr Kind::Byte      BlownUpState        {667};       // 0 once a blown-up player is fixed
inline constexpr Kind::Reserved  Reserved668         {668, 5};
inline constexpr Kind::Bool      PlayerDeleted       {673};
inline constexpr Kind::Reserved  Reserved674         {674, 15};

}  // namespace player

namespace npc {

using Kind = FieldKinds<NpcRecord>;

// kind                      field                  offset  capacity/size, count
inline constexpr Kind::String    NpcName             {0, 30};
inline constexpr Kind::String    ShipName            {31, 30};
inline constexpr Kind::String    BoastText           {62, 160};
inline constexpr Kind::String    FriendText          {223, 160};
inline constexpr Kind::Int16List Cargo               {{384}, 40}; // item i at 382 + 2i
inline constexpr Kind::String    UnderFireText       {464, 160};
inline constexpr Kind::String    RunText             {625, 160};
inline constexpr Kind::String    RunningText         {786, 160};
inline constexpr Kind::Int32     Experience          {947};
inline constexpr Kind::Int32     Fighters            {951};       // item 16
inline constexpr Kind::Reserved  Reserved955         {955, 4};
inline constexpr Kind::Int32     SpaceBucks          {959};
inline constexpr Kind::Byte      Organization        {963};       // 0 freelance, 1 The Alliance, 2 Maraken
inline constexpr Kind::Int32     Shields             {964};       // item 1
inline constexpr Kind::Int8List  Respect             {{968}, 200};// player n (TRADER.DAT record) at 967 + n
inline constexpr Kind::Int32     CargoSpaces         {1168};      // item 4
inline constexpr Kind::Int32     Reactors            {1172};      // item 9
inline constexpr Kind::Int32     Attitude            {1176};      // 50 is average
inline constexpr Kind::Int32     Intelligence        {1180};
inline constexpr Kind::Reserved  Reserved1184        {1184, 20};
inline constexpr Kind::Byte      Male                {1204};      // 1 male, any other value female
inline constexpr Kind::Bool      BlownUp             {1205};
inline constexpr Kind::Reserved  Reserved1206        {1206, 7};
inline constexpr Kind::Int16     GiftPreference      {1213};      // catalogue item 1 to 40, 0 none
inline constexpr Kind::Reserved  Reserved1215        {1215, 16};
inline constexpr Kind::Int16     ShipOdds            {1231};
inline constexpr Kind::String    ShipModel           {1233, 30};
inline constexpr Kind::Reserved  Reserved1264        {1264, 21};
inline constexpr Kind::Int32     MaxReactors         {1285};
inline constexpr Kind::Int32     MaxFighters         {1289};
inline constexpr Kind::Int32     MaxHolds            {1293};
inline constexpr Kind::Int32     MaxShields          {1297};
inline constexpr Kind::Int32     MaxTorpedoes        {1301};
inline constexpr Kind::Int32     JumpsPerDay         {1305};

}  // namespace npc

// The ShipModel text that marks a destroyed player ship: exactly this, in
// upper case; a different case or a trailing blank does not count.
inline constexpr std::string_view kBlownUpShipModel = "BLOWN UP";

bool IsBlownUp(const PlayerRecord& p);

// Male holds 1 for male; every other value reads as female.
bool IsMale(const PlayerRecord& p);
bool IsMale(const NpcRecord& n);

enum class Organization { None, Alliance, Maraken };

// A player's Organization byte: 0 none, 1 The Alliance, 2 and above Maraken.
Organization OrganizationOf(const PlayerRecord& p);

// Gives a trader a ship model: its odds, model name and maxima are copied
// into the trader's own fields (a trader holds the values, not the ship's
// number).  The player's ShipSymbol takes the model's Looks only when
// `withSymbol` is set: the player's ship screen copies it, the blown-up fix
// does not.
void LoadShipModel(PlayerRecord& p, const ShipRecord& ship, bool withSymbol);
void LoadShipModel(NpcRecord& n, const ShipRecord& ship);

}  // namespace vosk
