// GameSettings: every field pinned at its offset, the defaults image and the
// revision rule.
#include <gtest/gtest.h>

#include <string>

#include "data/game_settings.hpp"
#include "golden_image.hpp"

namespace vosk {
namespace {

using testing::ExpectSameBytes;
using testing::GoldenImage;
using testing::PutLE;
using testing::PutText;
using testing::RandomImage;
using Image = GameSettings::Image;

// Values are chosen to stand out: negatives check sign, 65535 checks the unsigned 16-bit field,
// and a 255-character name fills SysopName. Bytes not pinned here, such as 47 to 192, keep the
// random background in both images, so a stray write shows up in Verify.
TEST(GameSettingsLayout, EveryFieldAtItsOffset) {
  GoldenImage<GameSettings> g(2020);
  g.Int32(0, game::MaxGraffitiLines, 18);
  g.Int32(4, game::PlanetFightOdds, 80);
  g.Int32(8, game::InactiveDeleteDays, 15);
  g.Int32(12, game::MaxDailyPriceChange, 3);
  g.Int32(16, game::MinFighterShieldPrice, 50);
  g.Int32(20, game::MaxFighterShieldPrice, 300);
  g.Int32(24, game::MaxAnticloakLevel, 1000);
  g.Int32(28, game::Reserved28, -7);
  g.Int32(32, game::Reserved32, 0x12345678);
  g.Int32(36, game::SettingsRevision, 2);
  g.Uint16(40, game::LastMaintenanceDay, 65535);
  g.Int32(42, game::Reserved42, 42);
  g.Byte(193, game::Flag193, 1);
  g.Int32(194, game::Reserved194, 194);
  g.Byte(198, game::Flag198, 0xFE);
  g.Int32(199, game::MaxBankMoney, 500000);
  g.Int32(203, game::StartMoney, 1000);
  g.Int32(207, game::Reserved207, 207);
  g.Int32(211, game::BlownUpShip, 2);
  g.String(215, 60, game::AnsiRankingPath, "C:\\BBS\\SCORE.ANS");
  g.String(276, 60, game::AsciiRankingPath, "C:\\BBS\\SCORE.ASC");
  g.String(337, 60, game::BbsName, "The Rusty Modem");
  g.Byte(398, game::Flag398, 3);
  g.Int32(399, game::StartShip, 1);
  g.String(403, 255, game::SysopName, std::string(255, 'S'));
  g.Byte(659, game::Flag659, 9);
  // Each item takes 34 bytes from 660. The name is a length byte plus 25 characters at +0,
  // BasePrice is at +26 and AuxValue at +30. Item 2 starts at 694, and item 40 ends at 660 + 34 ×
  // 40 = 2020.
  for (int n = 1; n <= 40; ++n) {
    const std::size_t slot = 660 + 34 * (n - 1);
    g.String(slot, 25, game::Items::Name, n, "Item " + std::to_string(n));
    g.Int32(slot + 26, game::Items::BasePrice, n, 1000 * n);
    g.Int32(slot + 30, game::Items::AuxValue, n, -n);
  }
  g.Verify();
}

// The defaults written by hand over `image`: only the bytes SetGameDefaults
// owns change, texts by their length byte and characters.
Image WithDefaults(Image image) {
  // `image` is taken by value, so the caller's image stays as it was. Each PutLE writes the
  // value's low bytes, least significant first.
  PutLE(image, 0, 18, 4);
  PutLE(image, 4, 55, 4);
  PutLE(image, 8, 15, 4);
  PutLE(image, 12, 3, 4);
  PutLE(image, 16, 50, 4);
  PutLE(image, 20, 300, 4);
  PutLE(image, 24, 10, 4);
  PutLE(image, 28, 0, 4);
  PutLE(image, 36, 2, 4);
  PutLE(image, 40, 0, 2);
  PutLE(image, 42, 0, 4);
  image[46] = 0;
  image[193] = 1;
  PutLE(image, 194, 0, 4);
  image[198] = 1;
  PutLE(image, 199, 500000, 4);
  PutLE(image, 203, 1000, 4);
  PutLE(image, 207, 0, 4);
  PutLE(image, 211, 2, 4);
  // PutText sets only the length byte and the characters, so the rest of each 60-character field
  // keeps the bytes it had before.
  PutText(image, 215, "SCORE.ANS");
  PutText(image, 276, "SCORE.ASC");
  image[398] = 0;
  PutLE(image, 399, 1, 4);
  image[659] = 0;
  // Entries left out of the initializer are zeroed: their name is null and both prices are 0. The
  // loop below writes a null name as an empty text with length byte 0.
  const struct {
    const char* name;
    uint32_t basePrice;
    uint32_t auxValue;
  } items[40] = {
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
      // slots 20 to 40: empty name, 0, 0
  };
  for (int n = 1; n <= 40; ++n) {
    const auto& item = items[n - 1];
    const std::size_t slot = 660 + 34 * (n - 1);
    PutText(image, slot, item.name ? item.name : "");
    PutLE(image, slot + 26, item.basePrice, 4);
    PutLE(image, slot + 30, item.auxValue, 4);
  }
  return image;
}

TEST(GameSettingsDefaults, NewRecordIsExactlyTheDefaultImage) {
  GameSettings settings;
  SetGameDefaults(settings);
  // The defaults are written over an image of all zeros, so every byte SetGameDefaults leaves
  // alone must stay 0.
  ExpectSameBytes(settings.Bytes(), WithDefaults(Image{}));

  // A few bytes spelled out, as the game reads them.
  const Image& b = settings.Bytes();
  EXPECT_EQ(b[215], 9);
  EXPECT_EQ(std::string(b.begin() + 216, b.begin() + 225), "SCORE.ANS");
  EXPECT_EQ(b[660], 14);  // "Shield Battery"
  EXPECT_EQ(b[690], 0x00);  // its AuxValue 2000000000 = 0x77359400
  EXPECT_EQ(b[691], 0x94);
  EXPECT_EQ(b[692], 0x35);
  EXPECT_EQ(b[693], 0x77);
  // 660 + 34 × 19 = 1306 is slot 20's length byte.
  EXPECT_EQ(b[660 + 34 * 19], 0);  // slot 20: no name, not in use
  EXPECT_EQ(settings.Get(game::Items::Name, 19), "Onboard Printing Kit");
  EXPECT_EQ(settings.Get(game::Items::Name, 20), "");
  EXPECT_EQ(settings.Get(game::Items::BasePrice, 40), 0);
}

// Restoring the defaults over a used record keeps the BBS name, the sysop's
// name, Reserved32, bytes 47 to 192 and every text's unused tail; every other
// byte is the default.
TEST(GameSettingsDefaults, RestoringKeepsWhatItDoesNotOwn) {
  // On a random background, any byte that SetGameDefaults writes outside what WithDefaults writes
  // is caught by ExpectSameBytes.
  const Image used = RandomImage<2020>(99);
  GameSettings settings(used);
  settings.Set(game::BbsName, "The Rusty Modem");
  settings.Set(game::SysopName, "Jane Sysop");
  settings.Set(game::Reserved32, 0x0BADF00D);
  const Image before = settings.Bytes();

  SetGameDefaults(settings);

  ExpectSameBytes(settings.Bytes(), WithDefaults(before));
  EXPECT_EQ(settings.Get(game::BbsName), "The Rusty Modem");
  EXPECT_EQ(settings.Get(game::SysopName), "Jane Sysop");
  EXPECT_EQ(settings.Get(game::Reserved32), 0x0BADF00D);
  // Bytes 47 to 192 are compared directly, on top of the whole-image check.
  EXPECT_TRUE(std::equal(before.begin() + 47, before.begin() + 193, settings.Bytes().begin() + 47));
}

TEST(GameSettingsRevision, OnlyRevisionZeroIsUpgraded) {
  const struct {
    int32_t revision;
    bool changes;
  } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}, {7, false}};
  for (const auto& c : cases) {
    GameSettings settings(RandomImage<2020>(5));
    settings.Set(game::SettingsRevision, c.revision);
    // Odds are set to 80 so that the upgrade's change to 55 shows. The upgrade changes only that
    // field and sets the revision to 1; every other byte must stay.
    settings.Set(game::PlanetFightOdds, 80);
    Image expected = settings.Bytes();
    if (c.changes) {
      PutLE(expected, 4, 55, 4);
      PutLE(expected, 36, 1, 4);
    }
    // The return value says whether anything changed, and it must agree with the bytes.
    EXPECT_EQ(ApplySettingsRevision(settings), c.changes) << c.revision;
    ExpectSameBytes(settings.Bytes(), expected);
  }
}

}  // namespace
}  // namespace vosk
