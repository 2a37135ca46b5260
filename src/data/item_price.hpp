// An item's price on a planet: the item's base price (GAME.DAT) times the
// planet's trade rate for it (PLANETS.DAT, percent) divided by 100, computed
// as the game computes it: the product in 32-bit arithmetic, so a large base
// price times a large rate wraps, and the fraction dropped toward zero.
#pragma once

#include <cstdint>
#include <limits>

namespace vosk {

constexpr int32_t ItemPrice(int32_t basePrice, int32_t rate) {
  const auto product = static_cast<int32_t>(static_cast<uint32_t>(basePrice) * static_cast<uint32_t>(rate));
  return product / 100;
}

// The product the price would have without the 32-bit wrap.
constexpr int64_t TrueItemProduct(int32_t basePrice, int32_t rate) { return int64_t{basePrice} * rate; }

// True when base price x rate does not fit in 32 bits, so ItemPrice shows a
// wrapped number.
constexpr bool ItemPriceWraps(int32_t basePrice, int32_t rate) {
  const int64_t p = TrueItemProduct(basePrice, rate);
  return p < std::numeric_limits<int32_t>::min() || p > std::numeric_limits<int32_t>::max();
}

static_assert(ItemPrice(100000, 150) == 150000);
static_assert(ItemPrice(5000000, 500) == (2500000000LL - 4294967296LL) / 100);
static_assert(ItemPrice(101, -1) == -1);  // toward zero, not down

}  // namespace vosk
