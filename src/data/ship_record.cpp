/*
 * Proves at compile time that the ship fields tile all 146 bytes, then builds the default model
 * and the merge units from that same layout.
 */
#include "data/ship_record.hpp"

namespace vosk {
namespace {

using namespace ship;

// Every ship field must appear here in offset order; SpansTile compares each span against the
// running offset.
constexpr std::array kLayout = {
    SpanOf(Odds),           SpanOf(Reserved2),      SpanOf(Availability),
    SpanOf(Reserved13),     SpanOf(Model),          SpanOf(Looks),
    SpanOf(Reserved69),     SpanOf(Price),          SpanOf(AnsiName),
    SpanOf(MaxReactors),    SpanOf(MaxFighters),    SpanOf(MaxCargoSpaces),
    SpanOf(MaxShields),     SpanOf(MaxTorpedoes),   SpanOf(StartFighters),
    SpanOf(StartShields),   SpanOf(JumpsPerDay),    SpanOf(Reserved126),
    SpanOf(CargoBoughtWith),
};
static_assert(SpansTile(kLayout, 0, ShipRecord::kSize));

}  // namespace

// Resetting to ShipRecord{} first zeroes every reserved byte and leaves Availability 0
// (everybody).
void SetDefaultShipModel(ShipRecord& s) {
  s = ShipRecord{};
  s.Set(Odds, 50);
  s.Set(Model, "Garbage Scow");
  s.Set(Looks, "-<");
  s.Set(Price, 500);
  s.Set(MaxReactors, 5);
  s.Set(MaxFighters, 1000);
  s.Set(MaxCargoSpaces, 50);
  s.Set(MaxShields, 500);
  s.Set(MaxTorpedoes, 2);
  s.Set(StartFighters, 20);
  s.Set(StartShields, 30);
  s.Set(JumpsPerDay, 8);
  s.Set(CargoBoughtWith, 10);
}

const std::vector<FieldSpan>& MergeSpans(const ShipRecord&) {
  // No list is split, so each field is one merge unit. The vector is built once, on the first
  // call.
  static const std::vector<FieldSpan> spans = MergeSpansOf(kLayout);
  return spans;
}

}  // namespace vosk
