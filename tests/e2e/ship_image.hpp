// A ship model record (SHIP.DAT) made by hand for the tests that drive the
// ship editor: noise in every byte that the test does not set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vosk::e2e {

inline constexpr size_t kShipSize = 146;

// Noise everywhere, availability 0 (16-bit at 11), a model name (string[30]
// at 29) and, when given, a price (32-bit at 81).
inline std::string Ship(char noise, const std::string& model, std::optional<uint32_t> price = std::nullopt) {
  std::string r(kShipSize, noise);
  r[11] = r[12] = 0;
  r[29] = static_cast<char>(model.size());
  r.replace(30, model.size(), model);
  if (price)
    for (int i = 0; i < 4; ++i) r[81 + i] = static_cast<char>(*price >> (8 * i));
  return r;
}

}  // namespace vosk::e2e
