// PlanetRecord: every field pinned at its offset in a hand-built image.
#include <gtest/gtest.h>

#include "data/planet_record.hpp"
#include "golden_image.hpp"

namespace vosk {
namespace {

using testing::GoldenImage;

TEST(PlanetLayout, EveryFieldAtItsOffset) {
  GoldenImage<PlanetRecord> g(2269);
  g.String(0, 50, planet::Name, "Vosk Prime");
  g.String(51, 130, planet::Description, 1, "`4Red dunes");
  g.String(182, 130, planet::Description, 2, "line two");
  g.String(313, 130, planet::Description, 3, "");
  g.String(444, 130, planet::Description, 4, "line four");
  // A full 130-character line tests the capacity edge.
  g.String(575, 130, planet::Description, 5, std::string(130, 'e'));
  g.String(706, 40, planet::TradeCenterName, "Dust Bazaar");
  g.String(747, 120, planet::TraderLooks, "A tall figure in a grey coat");
  g.String(868, 40, planet::TraderName, "Orla");
  g.String(909, 100, planet::TradeCenterDescription, 1, "Crates everywhere.");
  g.String(1010, 100, planet::TradeCenterDescription, 2, "Mind the dog.");
  // Trade rate item i sits at 1109 + 2i, so item 1 is at 1111 and item 40 at 1189. Its values run
  // from -5700 up to 6000.
  for (int i = 1; i <= 40; ++i) g.Int16(1109 + 2 * i, planet::TradeRates, i, int16_t(i * 300 - 6000));
  g.Bool(1191, planet::HasBank, true);
  g.Bool(1192, planet::AllianceBase, false);
  g.Bool(1193, planet::MarakenBase, true);
  g.Bool(1194, planet::DreamorTemple, false);
  g.Bool(1195, planet::GossipWall, true);
  g.Int16(1211, planet::UtopianPowerUnits, -32768);
  g.Int16(1213, planet::UtopianFireLevel, 100);
  g.Bool(1871, planet::TraderIsFemale, true);
  g.Bool(1872, planet::ForbidEdenWarp, false);
  g.Bool(1873, planet::UtopiaDefense, true);
  g.Bool(1874, planet::Deleted, true);
  g.Int16(1911, planet::Owner, -1);
  g.Int32(1913, planet::Population, 123456789);
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int32 and could not
  // simply be negated.
  g.Int32(1917, planet::Army, -2147483647 - 1);
  g.Int32(1921, planet::GraphicNumber, 42);
  g.Int32(1929, planet::GrossIncomeToday, 2147483647);
  g.Int32(1933, planet::TradesToday, 77);
  g.Byte(1937, planet::OwnerDetail, 0xA5);
  g.Verify();
}

}  // namespace
}  // namespace vosk
