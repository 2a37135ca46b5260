#include "platform/cp437.hpp"

#include <algorithm>
#include <utility>

namespace vosk {
namespace {

// Code point -> byte for the bytes 1-31 and 127-255, sorted for a binary
// search.  Byte 0 is left out: it only exists on screen as a blank.
constexpr size_t kReverseSize = 31 + 129;
using ReverseEntry = std::pair<char32_t, uint8_t>;

constexpr std::array<ReverseEntry, kReverseSize> kReverse = [] {
  std::array<ReverseEntry, kReverseSize> t{};
  size_t n = 0;
  for (int b = 1; b < 256; ++b)
    if (b < 32 || b >= 127) t[n++] = {kCp437ToUnicode[b], static_cast<uint8_t>(b)};
  std::sort(t.begin(), t.end());
  return t;
}();

}  // namespace

std::optional<uint8_t> UnicodeToCp437(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ReverseEntry{cp, 0});
  if (it == kReverse.end() || it->first != cp) return std::nullopt;
  return it->second;
}

}  // namespace vosk
