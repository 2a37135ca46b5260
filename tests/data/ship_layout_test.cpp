// ShipRecord: every field pinned at its offset, and the default model.
#include <gtest/gtest.h>

#include "data/ship_record.hpp"
#include "golden_image.hpp"

namespace vosk {
namespace {

using testing::ExpectSameBytes;
using testing::GoldenImage;
using testing::PutLE;
using testing::PutText;
using testing::RandomImage;

TEST(ShipLayout, EveryFieldAtItsOffset) {
  GoldenImage<ShipRecord> g(146);
  g.Int16(0, ship::Odds, -300);
  g.Int16(11, ship::Availability, 2);
  g.String(29, 30, ship::Model, "Interceptor Mk II");
  g.String(60, 8, ship::Looks, "=>>");
  g.Int32(81, ship::Price, 250000);
  g.String(85, 8, ship::AnsiName, "INTERC");
  g.Int32(94, ship::MaxReactors, 9);
  g.Int32(98, ship::MaxFighters, 20000);
  g.Int32(102, ship::MaxCargoSpaces, 300);
  g.Int32(106, ship::MaxShields, 8000);
  g.Int32(110, ship::MaxTorpedoes, 12);
  g.Int32(114, ship::StartFighters, 100);
  g.Int32(118, ship::StartShields, 200);
  g.Int32(122, ship::JumpsPerDay, 15);
  g.Int32(142, ship::CargoBoughtWith, -2147483647 - 1);
  g.Verify();
}

// The default model over a record full of old bytes: every byte outside the
// listed fields ends up zero, text tails and reserved stretches included.
TEST(ShipLayout, DefaultModelIsExactlyTheDefaultImage) {
  ShipRecord::Image expected{};
  PutLE(expected, 0, 50, 2);
  PutText(expected, 29, "Garbage Scow");
  PutText(expected, 60, "-<");
  PutLE(expected, 81, 500, 4);
  PutLE(expected, 94, 5, 4);
  PutLE(expected, 98, 1000, 4);
  PutLE(expected, 102, 50, 4);
  PutLE(expected, 106, 500, 4);
  PutLE(expected, 110, 2, 4);
  PutLE(expected, 114, 20, 4);
  PutLE(expected, 118, 30, 4);
  PutLE(expected, 122, 8, 4);
  PutLE(expected, 142, 10, 4);

  ShipRecord ship(RandomImage<146>(7));
  SetDefaultShipModel(ship);
  ExpectSameBytes(ship.Bytes(), expected);
  EXPECT_EQ(ship.Get(ship::Model), "Garbage Scow");
  EXPECT_EQ(ship.Get(ship::AnsiName), "");
}

}  // namespace
}  // namespace vosk
