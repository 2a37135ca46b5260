/*
 * Describes the GAME.DAT record as an ordered table of byte spans and checks it at compile time
 * against the record's full size. It also fills a record with the default settings and item
 * catalogue, and applies the revision rule after a load. MergeSpans builds once, from the same
 * table, the list of units that a save compares one by one.
 */
#include "data/game_settings.hpp"

#include <string_view>

namespace vosk {
namespace {

using namespace game;

// Spans are listed by offset; the catalogue is one span of 40 entries of 34 bytes, from 660 to
// 2020.
constexpr std::array kLayout = {
    SpanOf(MaxGraffitiLines), SpanOf(PlanetFightOdds),     SpanOf(InactiveDeleteDays),
    SpanOf(MaxDailyPriceChange), SpanOf(MinFighterShieldPrice), SpanOf(MaxFighterShieldPrice),
    SpanOf(MaxAnticloakLevel), SpanOf(Reserved28),          SpanOf(Reserved32),
    SpanOf(SettingsRevision), SpanOf(LastMaintenanceDay),   SpanOf(Reserved42),
    SpanOf(ReservedBlock46),  SpanOf(Flag193),              SpanOf(Reserved194),
    SpanOf(Flag198),          SpanOf(MaxBankMoney),         SpanOf(StartMoney),
    SpanOf(Reserved207),      SpanOf(BlownUpShip),          SpanOf(AnsiRankingPath),
    SpanOf(AsciiRankingPath), SpanOf(BbsName),              SpanOf(Flag398),
    SpanOf(StartShip),        SpanOf(SysopName),            SpanOf(Flag659),
    ByteSpan{Items::kOffset, Items::kEntrySize * Items::kCount},
};
static_assert(SpansTile(kLayout, 0, GameSettings::kSize));

// Name from 660, BasePrice at 686 and AuxValue at 690 fill one entry up to 694.
constexpr std::array kItemEntry = {
    SpanOf(Items::Name.first), SpanOf(Items::BasePrice.first), SpanOf(Items::AuxValue.first)};
static_assert(SpansTile(kItemEntry, Items::kOffset, Items::kOffset + Items::kEntrySize));
// Slot 40's entry starts at 660 + 34 * 39 = 1986, so its name ends at 2012, leaving the two 4-byte
// values.
static_assert(SpanOf(Items::Name).offset + SpanOf(Items::Name).size ==
              GameSettings::kSize - 8);  // last slot's name, then its two prices

struct DefaultItem {
  std::string_view name;
  int32_t basePrice;
  int32_t auxValue;
};

// Slots 1 to 19 of a new catalogue.
constexpr DefaultItem kDefaultItems[] = {
    {"Shield Battery", 100, 2000000000},
    {"Device Of Cloaking", 5000, 0},
    {"AntiCloak Scanner", 100000, 0},
    {"Big Cargo Space", 200, 20000000},
    {"Medical Unit", 500, 0},
    {"Heating Unit", 1500, 0},
    {"Ice Unit", 200, 0},
    {"Ground Weapon", 350, 0},
    {"Reactor Unit", 100000, 5},
    {"Novelty Pack", 100, 0},
    {"Tree Growth Kit", 800, 0},
    {"Jewel", 2000, 0},
    {"Plastic Trinket", 150, 0},
    {"Clothes Bundle", 450, 0},
    {"Eden Warp Unit", 25000, 2},
    {"Fighter Drone", 200, 2000000000},
    {"Zone Atomic Bomb", 500000, 0},
    {"Utopia Planetary Defense", 5000000, 0},
    {"Onboard Printing Kit", 100000, 0},
};

}  // namespace

void SetGameDefaults(GameSettings& s) {
  s.Set(MaxGraffitiLines, 18);
  s.Set(PlanetFightOdds, 55);
  s.Set(InactiveDeleteDays, 15);
  s.Set(MaxDailyPriceChange, 3);
  s.Set(MinFighterShieldPrice, 50);
  s.Set(MaxFighterShieldPrice, 300);
  s.Set(MaxAnticloakLevel, 10);
  s.Set(Reserved28, 0);
  s.Set(SettingsRevision, 2);
  s.Set(LastMaintenanceDay, 0);
  s.Set(Reserved42, 0);
  // Only the first byte of the 147-byte block is set.
  s.Bytes()[ReservedBlock46.offset] = 0;  // the block's first byte; the rest is the game's
  s.Set(Flag193, 1);
  s.Set(Reserved194, 0);
  s.Set(Flag198, 1);
  s.Set(MaxBankMoney, 500000);
  s.Set(StartMoney, 1000);
  s.Set(Reserved207, 0);
  s.Set(BlownUpShip, 2);
  s.Set(AnsiRankingPath, "SCORE.ANS");
  s.Set(AsciiRankingPath, "SCORE.ASC");
  s.Set(Flag398, 0);
  s.Set(StartShip, 1);
  s.Set(Flag659, 0);

  // Clearing all 40 slots first leaves slots 20 to 40 empty, even on a record that already held
  // items.
  for (int n = 1; n <= Items::kCount; ++n) {
    s.Set(Items::Name, n, "");
    s.Set(Items::BasePrice, n, 0);
    s.Set(Items::AuxValue, n, 0);
  }
  int n = 1;
  for (const DefaultItem& item : kDefaultItems) {
    s.Set(Items::Name, n, item.name);
    s.Set(Items::BasePrice, n, item.basePrice);
    s.Set(Items::AuxValue, n, item.auxValue);
    ++n;
  }
}

bool ApplySettingsRevision(GameSettings& s) {
  // Only revision 0 is changed; SetGameDefaults writes revision 2, so a freshly defaulted record
  // is left alone.
  if (s.Get(SettingsRevision) != 0) return false;
  s.Set(PlanetFightOdds, 55);
  s.Set(SettingsRevision, 1);
  return true;
}

const std::vector<FieldSpan>& MergeSpans(const GameSettings&) {
  // Built once on first call; the record argument is not used, so every record gets the same list.
  static const std::vector<FieldSpan> spans = [] {
    std::vector<FieldSpan> out;
    for (const ByteSpan& s : kLayout) {
      // Each of the 27 spans outside the catalogue becomes one unit. The catalogue block is split
      // into 40 slots of 3 fields, giving 120 units and 147 in all.
      if (s.offset != game::Items::kOffset) {
        out.push_back(FieldSpan{s.offset, s.size});
        continue;
      }
      for (int n = 1; n <= game::Items::kCount; ++n)
        for (ByteSpan item : {SpanOf(game::Items::Name.Item(n)), SpanOf(game::Items::BasePrice.Item(n)),
                              SpanOf(game::Items::AuxValue.Item(n))})
          out.push_back(FieldSpan{item.offset, item.size});
    }
    return out;
  }();
  return spans;
}

}  // namespace vosk
