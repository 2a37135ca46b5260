/*
 * Lists the spans of every PlanetRecord field in record order and checks at compile time that they
 * tile all kSize bytes from offset 0. From that layout it builds, once, the spans used when
 * merging a planet write-back.
 */
#include "data/planet_record.hpp"

namespace vosk {
namespace {

using namespace planet;

constexpr std::array kLayout = {
    SpanOf(Name),           SpanOf(Description),   SpanOf(TradeCenterName),
    SpanOf(TraderLooks),    SpanOf(TraderName),    SpanOf(TradeCenterDescription),
    SpanOf(TradeRates),     SpanOf(HasBank),       SpanOf(AllianceBase),
    SpanOf(MarakenBase),    SpanOf(DreamorTemple), SpanOf(GossipWall),
    SpanOf(Reserved1196),   SpanOf(UtopianPowerUnits), SpanOf(UtopianFireLevel),
    SpanOf(Reserved1215),   SpanOf(TraderIsFemale), SpanOf(ForbidEdenWarp),
    SpanOf(UtopiaDefense),  SpanOf(Deleted),       SpanOf(Reserved1875),
    SpanOf(Owner),          SpanOf(Population),    SpanOf(Army),
    SpanOf(GraphicNumber),  SpanOf(Reserved1925),  SpanOf(GrossIncomeToday),
    SpanOf(TradesToday),    SpanOf(OwnerDetail),   SpanOf(Reserved1938),
};
static_assert(SpansTile(kLayout, 0, PlanetRecord::kSize));

}  // namespace
const std::vector<FieldSpan>& MergeSpans(const PlanetRecord&) {
  // The spans are built on the first call and shared by every later one. Description,
  // TradeCenterDescription and TradeRates are passed to MergeSpansOf separately from the full
  // layout.
  static const std::vector<FieldSpan> spans =
      MergeSpansOf(kLayout, planet::Description, planet::TradeCenterDescription, planet::TradeRates);
  return spans;
}

}  // namespace vosk
