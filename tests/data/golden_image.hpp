// Golden record images for the layout tests.
//
// A test states every field as "this many bytes of this kind at this literal
// offset hold this value".  GoldenImage writes the value twice: by hand into
// the expected image (little-endian bytes, a length byte and text) and through
// the record's field descriptor into a record that started from the same
// random background.  Verify() then demands identical images (every field
// lands at its offset and touches nothing else) and reads every value back
// through its descriptor from the hand-built image.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vosk::testing {

template <std::size_t N>
std::array<uint8_t, N> RandomImage(uint32_t seed) {
  std::mt19937 rng(seed);
  std::array<uint8_t, N> image{};
  for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
  return image;
}

template <std::size_t N>
void PutLE(std::array<uint8_t, N>& image, std::size_t offset, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) image.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// A length byte and the text; the bytes after the text stay as they are.
template <std::size_t N>
void PutText(std::array<uint8_t, N>& image, std::size_t offset, const std::string& text) {
  image.at(offset) = static_cast<uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) image.at(offset + 1 + i) = static_cast<uint8_t>(text[i]);
}

// Reports each differing offset instead of two walls of bytes.
template <std::size_t N>
void ExpectSameBytes(const std::array<uint8_t, N>& actual, const std::array<uint8_t, N>& expected) {
  int shown = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (actual[i] != expected[i] && shown++ < 20) {
      ADD_FAILURE() << "byte " << i << ": got " << int(actual[i]) << ", expected " << int(expected[i]);
    }
  }
}

template <class Rec>
class GoldenImage {
 public:
  using Image = typename Rec::Image;

  explicit GoldenImage(uint32_t seed) : expected_(RandomImage<Rec::kSize>(seed)), record_(expected_) {}

  template <class F> void Int8(std::size_t at, F f, int8_t v) { Pin(at, 1, uint8_t(v), f, v); }
  template <class F> void Byte(std::size_t at, F f, uint8_t v) { Pin(at, 1, v, f, v); }
  template <class F> void Int16(std::size_t at, F f, int16_t v) { Pin(at, 2, uint16_t(v), f, v); }
  template <class F> void Uint16(std::size_t at, F f, uint16_t v) { Pin(at, 2, v, f, v); }
  template <class F> void Int32(std::size_t at, F f, int32_t v) { Pin(at, 4, uint32_t(v), f, v); }
  template <class F> void Bool(std::size_t at, F f, bool v) { Pin(at, 1, v ? 1u : 0u, f, v); }

  // List items, n from 1.
  template <class F> void Int8(std::size_t at, F f, int n, int8_t v) { PinItem(at, 1, uint8_t(v), f, n, v); }
  template <class F> void Int16(std::size_t at, F f, int n, int16_t v) { PinItem(at, 2, uint16_t(v), f, n, v); }
  template <class F> void Int32(std::size_t at, F f, int n, int32_t v) { PinItem(at, 4, uint32_t(v), f, n, v); }

  // string[capacity] at `at`.  Also pins the capacity: a longer text is cut
  // to exactly `capacity` characters.
  template <class F>
  void String(std::size_t at, std::size_t capacity, F f, const std::string& text) {
    PutText(expected_, at, text);
    record_.Set(f, text);
    checks_.push_back([=](const Rec& g) { EXPECT_EQ(g.Get(f), text) << "string at " << at; });
    Rec probe;
    probe.Set(f, std::string(capacity + 1, 'x'));
    EXPECT_EQ(probe.Bytes()[at], capacity) << "capacity of string at " << at;
    EXPECT_EQ(probe.Get(f), std::string(capacity, 'x')) << "capacity of string at " << at;
  }
  template <class F>
  void String(std::size_t at, std::size_t capacity, F f, int n, const std::string& text) {
    PutText(expected_, at, text);
    record_.Set(f, n, text);
    checks_.push_back([=](const Rec& g) { EXPECT_EQ(g.Get(f, n), text) << "string at " << at; });
    Rec probe;
    probe.Set(f, n, std::string(capacity + 1, 'x'));
    EXPECT_EQ(probe.Bytes()[at], capacity) << "capacity of string at " << at;
  }

  void Verify() const {
    ExpectSameBytes(record_.Bytes(), expected_);
    const Rec golden(expected_);
    for (const auto& check : checks_) check(golden);
  }

 private:
  template <class F, class V>
  void Pin(std::size_t at, int bytes, uint32_t raw, F f, V v) {
    PutLE(expected_, at, raw, bytes);
    record_.Set(f, v);
    checks_.push_back([=](const Rec& g) { EXPECT_EQ(g.Get(f), v) << "field at " << at; });
  }
  template <class F, class V>
  void PinItem(std::size_t at, int bytes, uint32_t raw, F f, int n, V v) {
    PutLE(expected_, at, raw, bytes);
    record_.Set(f, n, v);
    checks_.push_back([=](const Rec& g) { EXPECT_EQ(g.Get(f, n), v) << "item " << n << " at " << at; });
  }

  Image expected_;
  Rec record_;
  std::vector<std::function<void(const Rec&)>> checks_;
};

}  // namespace vosk::testing
