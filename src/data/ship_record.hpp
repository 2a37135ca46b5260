// SHIP.DAT: the catalogue of ship models, one 146-byte record per model,
// ship n at byte (n - 1) x 146, no header.  A trader holds a copy of a model's
// values, not its number.
//
// This unit is the record's layout and the default model only.  The file
// operations (CountShipRecords, ReadShipRecord, WriteShipRecord,
// AppendShipRecord) belong in a file unit beside it (ship_file), on top of the
// shared file layer.
#pragma once

#include "data/record_bytes.hpp"

namespace vosk {

class ShipRecord final : public RecordImage<ShipRecord, 146> {
 public:
  using RecordImage::RecordImage;
};

// The merge units of a ship record (see MergeSpansOf).
const std::vector<FieldSpan>& MergeSpans(const ShipRecord&);

namespace ship {

using Kind = FieldKinds<ShipRecord>;

// kind                     field               offset  capacity/size
inline constexpr Kind::Int16    Odds             {0};
inline constexpr Kind::Reserved Reserved2        {2, 9};
inline constexpr Kind::Int16    Availability     {11};      // 0 everybody, 1 The Alliance only, 2 Maraken only
inline constexpr Kind::Reserved Reserved13       {13, 16};
inline constexpr Kind::String   Model            {29, 30};
inline constexpr Kind::String   Looks            {60, 8};
inline constexpr Kind::Reserved Reserved69       {69, 12};
inline constexpr Kind::Int32    Price            {81};
inline constexpr Kind::String   AnsiName         {85, 8};   // a screen of SHIPTEXT.DAT
inline constexpr Kind::Int32    MaxReactors      {94};
inline constexpr Kind::Int32    MaxFighters      {98};
inline constexpr Kind::Int32    MaxCargoSpaces   {102};
inline constexpr Kind::Int32    MaxShields       {106};
inline constexpr Kind::Int32    MaxTorpedoes     {110};
inline constexpr Kind::Int32    StartFighters    {114};
inline constexpr Kind::Int32    StartShields     {118};
inline constexpr Kind::Int32    JumpsPerDay      {122};
inline constexpr Kind::Reserved Reserved126      {126, 16};
inline constexpr Kind::Int32    CargoBoughtWith  {142};

}  // namespace ship

// Makes `ship` the first model of a new database: "Garbage Scow", odds 50,
// price 500 and the standard maxima; every other byte, reserved ones
// included, is zero.
void SetDefaultShipModel(ShipRecord& ship);

}  // namespace vosk
