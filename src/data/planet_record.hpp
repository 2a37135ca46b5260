// PLANETS.DAT (and its template PLANETS.ORG): one 2269-byte record per planet,
// planet n at byte (n - 1) x 2269, no header.
//
// This unit is the record's layout only.  The file operations
// (ReadPlanetRecord, AppendPlanetRecord, the record count) belong in a file
// unit beside it (planet_file), on top of the shared file layer.
#pragma once

#include "data/record_bytes.hpp"

namespace vosk {

class PlanetRecord final : public RecordImage<PlanetRecord, 2269> {
 public:
  using RecordImage::RecordImage;
};

// The merge units of a planet record (see MergeSpansOf).
const std::vector<FieldSpan>& MergeSpans(const PlanetRecord&);

namespace planet {

using Kind = FieldKinds<PlanetRecord>;

// kind                      field                         offset  capacity/size, count
inline constexpr Kind::String     Name                    {0, 50};
inline constexpr Kind::StringList Description             {{51, 130}, 5};   // lines at 51, 182, 313, 444, 575
inline constexpr Kind::String     TradeCenterName         {706, 40};
inline constexpr Kind::String     TraderLooks             {747, 120};
inline constexpr Kind::String     TraderName              {868, 40};
inline constexpr Kind::StringList TradeCenterDescription  {{909, 100}, 2};  // lines at 909, 1010
inline constexpr Kind::Int16List  TradeRates              {{1111}, 40};     // item i at 1109 + 2i, percent of base price
inline constexpr Kind::Bool       HasBank                 {1191};
inline constexpr Kind::Bool       AllianceBase            {1192};
inline constexpr Kind::Bool       MarakenBase             {1193};
inline constexpr Kind::Bool       DreamorTemple           {1194};
inline constexpr Kind::Bool       GossipWall              {1195};
inline constexpr Kind::Reserved   Reserved1196            {1196, 15};
inline constexpr Kind::Int16      UtopianPowerUnits       {1211};
inline constexpr Kind::Int16      UtopianFireLevel        {1213};           // 0 to 100
inline constexpr Kind::Reserved   Reserved1215            {1215, 656};
inline constexpr Kind::Bool       TraderIsFemale          {1871};
inline constexpr Kind::Bool       ForbidEdenWarp          {1872};
inline constexpr Kind::Bool       UtopiaDefense           {1873};
inline constexpr Kind::Bool       Deleted                 {1874};
inline constexpr Kind::Reserved   Reserved1875            {1875, 36};
inline constexpr Kind::Int16      Owner                   {1911};           // player n >= 1; 0 The Alliance; -1 Maraken
inline constexpr Kind::Int32      Population              {1913};
inline constexpr Kind::Int32      Army                    {1917};
inline constexpr Kind::Int32      GraphicNumber           {1921};           // screen "P<n>" of PLGRAPH.DAT
inline constexpr Kind::Reserved   Reserved1925            {1925, 4};
inline constexpr Kind::Int32      GrossIncomeToday        {1929};
inline constexpr Kind::Int32      TradesToday             {1933};
inline constexpr Kind::Byte       OwnerDetail             {1937};           // 0 when given to The Alliance or Maraken
inline constexpr Kind::Reserved   Reserved1938            {1938, 331};

}  // namespace planet
}  // namespace vosk
