// The encodings every record shares: texts, Booleans, integer extremes, list
// item numbers, and the size of each record type.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "golden_image.hpp"

namespace vosk {
namespace {

using testing::RandomImage;

// The byte-for-byte round trips go through the real read and write paths,
// in each file unit's own tests.
TEST(RecordBytes, EveryRecordTypeHasItsFileSize) {
  EXPECT_EQ(GameSettings::kSize, 2020u);
  EXPECT_EQ(PlanetRecord::kSize, 2269u);
  EXPECT_EQ(PlayerRecord::kSize, 689u);
  EXPECT_EQ(NpcRecord::kSize, 1309u);
  EXPECT_EQ(ShipRecord::kSize, 146u);
}

TEST(RecordBytes, NewRecordIsAllZero) {
  const PlanetRecord planet;
  for (uint8_t b : planet.Bytes()) ASSERT_EQ(b, 0);
  EXPECT_EQ(planet.Get(planet::Name), "");
}

// A length byte above the capacity reads as the capacity, never past the
// field: the next field's bytes stay out of the text.
TEST(RecordBytes, CorruptTextLengthIsClampedToTheField) {
  const struct {
    std::size_t at, capacity;
    uint8_t length;
  } cases[] = {{0, 50, 51}, {0, 50, 255}, {60, 8, 9}, {60, 8, 255}};
  for (const auto& c : cases) {
    ShipRecord::Image shipImage{};
    PlanetRecord::Image planetImage{};
    auto fill = [&](auto& image) {
      image[c.at] = c.length;
      for (std::size_t i = 1; i <= c.capacity; ++i) image[c.at + i] = 'a';
      for (std::size_t i = c.at + c.capacity + 1; i < image.size() && i < c.at + 300; ++i) image[i] = 'Z';
    };
    std::string text;
    if (c.capacity == 50) {
      fill(planetImage);
      text = PlanetRecord(planetImage).Get(planet::Name);
    } else {
      fill(shipImage);
      text = ShipRecord(shipImage).Get(ship::Looks);
    }
    EXPECT_EQ(text, std::string(c.capacity, 'a')) << "length byte " << int(c.length);
  }
}

TEST(RecordBytes, SettingTextCutsAtCapacityAndKeepsTheTail) {
  ShipRecord s;
  s.Set(ship::Looks, "ABCDEFGH");
  s.Set(ship::Looks, "xy");
  EXPECT_EQ(s.Get(ship::Looks), "xy");
  // Length byte and two characters written; the meaningless tail is left.
  EXPECT_EQ(std::string(s.Bytes().begin() + 60, s.Bytes().begin() + 69), "\x02xyCDEFGH");

  s.Set(ship::Looks, "123456789ABC");
  EXPECT_EQ(s.Get(ship::Looks), "12345678");
  EXPECT_EQ(s.Bytes()[60], 8);
  EXPECT_EQ(s.Bytes()[69], 0);  // first byte after the field untouched

  s.Set(ship::Looks, "");
  EXPECT_EQ(s.Get(ship::Looks), "");
  EXPECT_EQ(s.Bytes()[60], 0);
}

TEST(RecordBytes, TextIsCarriedAsRawBytes) {
  const std::string cp437 = std::string("\x00\x1b[2J\xb0\xdb\xff", 8);
  PlanetRecord p;
  p.Set(planet::Name, cp437);
  EXPECT_EQ(p.Get(planet::Name), cp437);
  EXPECT_EQ(p.Bytes()[0], 8);
  EXPECT_EQ(p.Bytes()[1], 0x00);
  EXPECT_EQ(p.Bytes()[8], 0xff);
}

TEST(RecordBytes, AnyNonZeroBooleanIsTrueAndTrueIsWrittenAsOne) {
  for (int stored : {1, 2, 0x80, 0xff}) {
    PlanetRecord::Image image{};
    image[1874] = uint8_t(stored);
    PlanetRecord p(image);
    EXPECT_TRUE(p.Get(planet::Deleted)) << stored;
    p.Set(planet::Deleted, true);
    EXPECT_EQ(p.Bytes()[1874], 1);
    p.Set(planet::Deleted, false);
    EXPECT_EQ(p.Bytes()[1874], 0);
  }
}

TEST(RecordBytes, IntegerExtremesAreLittleEndianTwosComplement) {
  PlanetRecord p;
  p.Set(planet::Owner, int16_t(-1));
  EXPECT_EQ(p.Bytes()[1911], 0xff);
  EXPECT_EQ(p.Bytes()[1912], 0xff);
  p.Set(planet::Owner, std::numeric_limits<int16_t>::min());
  EXPECT_EQ(p.Bytes()[1911], 0x00);
  EXPECT_EQ(p.Bytes()[1912], 0x80);
  EXPECT_EQ(p.Get(planet::Owner), -32768);

  p.Set(planet::Population, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(p.Bytes()[1913], 0x00);
  EXPECT_EQ(p.Bytes()[1916], 0x80);
  EXPECT_EQ(p.Get(planet::Population), std::numeric_limits<int32_t>::min());
  p.Set(planet::Population, 0x01020304);
  EXPECT_EQ(p.Bytes()[1913], 0x04);
  EXPECT_EQ(p.Bytes()[1916], 0x01);

  GameSettings s;
  s.Bytes()[40] = 0xff;
  s.Bytes()[41] = 0xff;
  EXPECT_EQ(s.Get(game::LastMaintenanceDay), 65535);  // unsigned

  NpcRecord n;
  n.Bytes()[968] = 0x80;
  n.Bytes()[1167] = 0x7f;
  EXPECT_EQ(n.Get(npc::Respect, 1), -128);
  EXPECT_EQ(n.Get(npc::Respect, 200), 127);
}

// An item number outside a list ends the program with run-time error 201 and
// leaves the record as it was; the bounds themselves are valid.
TEST(RecordBytes, ItemNumberOutsideTheListIsARangeError) {
  auto expectRangeError = [](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no range error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, 201);
    }
  };
  PlanetRecord p(RandomImage<2269>(11));
  const PlanetRecord before = p;
  for (int item : {0, 41, -1}) {
    expectRangeError([&] { p.Get(planet::TradeRates, item); });
    expectRangeError([&] { p.Set(planet::TradeRates, item, 5); });
  }
  expectRangeError([&] { p.Set(planet::Description, 6, "x"); });
  expectRangeError([&] { p.Get(planet::TradeCenterDescription, 3); });
  EXPECT_EQ(p, before);

  NpcRecord n;
  expectRangeError([&] { n.Set(npc::Respect, 201, 1); });
  expectRangeError([&] { n.Get(npc::Cargo, 41); });
  GameSettings s;
  expectRangeError([&] { s.Set(game::Items::Name, 41, "x"); });
  expectRangeError([&] { s.Get(game::Items::AuxValue, 0); });

  n.Set(npc::Respect, 200, 1);
  s.Set(game::Items::AuxValue, 40, 9);
  EXPECT_EQ(n.Bytes()[1167], 1);
  EXPECT_EQ(s.Bytes()[2016], 9);
}

}  // namespace
}  // namespace vosk
