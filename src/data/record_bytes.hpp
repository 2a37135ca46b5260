// Fixed-size record images with typed fields at fixed offsets.
//
// Every record of the game's data files is kept as its exact byte image, so a
// record read and written back unchanged gives the same bytes, reserved
// stretches included.  Each record header lays its record out once, as a
// table of field descriptors (kind, name, offset) in file order; a field reads
// and writes its own bytes in place and nothing else:
//
//   CurrentPlanet.Get(planet::Name)              -> std::string
//   CurrentPlanet.Set(planet::Owner, -1)
//   CurrentPlayer.Get(player::Cargo, item)       -> int16_t, item from 1
//   settings.Set(game::Items::BasePrice, 3, 100000)
//
// Descriptors carry the record type, so a player field cannot be used on an
// NPC record (the two share field names at different offsets).
//
// Encodings:
//   - integers are little-endian: int8, byte (unsigned), int16, uint16, int32;
//   - a Boolean is one byte, read true when non-zero, written as 1 or 0;
//   - a string[N] is a length byte followed by N bytes of CP437 text.  Setting
//     cuts the text to N characters and writes the length byte and those
//     characters only; the bytes after the text have no meaning and keep what
//     they held.  Reading clamps a stored length above N to N, so a corrupt
//     length never reads past the field.
//
// Lists (trade rates, cargo, respect, description lines, catalogue slots)
// number their items from 1, as the data files do.  An item number outside the
// list is a fault of the caller: it ends the program with run-time error 201
// (range check error) instead of touching another field.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/write_path.hpp"
#include "platform/program_end.hpp"

namespace vosk {

// ---- Field kinds -----------------------------------------------------------
// R is the record type the field belongs to.

template <class R> struct Int8Field { std::size_t offset; };
template <class R> struct ByteField { std::size_t offset; };
template <class R> struct BoolField { std::size_t offset; };
template <class R> struct Int16Field { std::size_t offset; };
template <class R> struct Uint16Field { std::size_t offset; };
template <class R> struct Int32Field { std::size_t offset; };
// string[capacity]: capacity + 1 bytes.
template <class R> struct StringField { std::size_t offset; std::size_t capacity; };
// Bytes the game owns; never read or written field by field, only carried.
template <class R> struct ReservedBytes { std::size_t offset; std::size_t size; };

template <class R> constexpr std::size_t FieldSize(Int8Field<R>) { return 1; }
template <class R> constexpr std::size_t FieldSize(ByteField<R>) { return 1; }
template <class R> constexpr std::size_t FieldSize(BoolField<R>) { return 1; }
template <class R> constexpr std::size_t FieldSize(Int16Field<R>) { return 2; }
template <class R> constexpr std::size_t FieldSize(Uint16Field<R>) { return 2; }
template <class R> constexpr std::size_t FieldSize(Int32Field<R>) { return 4; }
template <class R> constexpr std::size_t FieldSize(StringField<R> f) { return f.capacity + 1; }
template <class R> constexpr std::size_t FieldSize(ReservedBytes<R> f) { return f.size; }

inline constexpr int kRangeCheckError = 201;

// `count` fields of one kind; item n (1..count) lies at
// first.offset + stride * (n - 1).  The stride defaults to the item size
// (a packed array); catalogue slots interleave three lists with a wider one.
template <class E>
struct FieldList {
  E first;
  int count;
  std::size_t stride = FieldSize(first);

  constexpr E Item(int n) const {
    if (n < 1 || n > count) throw RunError{kRangeCheckError};
    E item = first;
    item.offset += stride * static_cast<std::size_t>(n - 1);
    return item;
  }
};

// The names a layout table uses for its kinds: FieldKinds<PlanetRecord>::Int32...
template <class R>
struct FieldKinds {
  using Int8 = Int8Field<R>;
  using Byte = ByteField<R>;
  using Bool = BoolField<R>;
  using Int16 = Int16Field<R>;
  using Uint16 = Uint16Field<R>;
  using Int32 = Int32Field<R>;
  using String = StringField<R>;
  using Reserved = ReservedBytes<R>;
  using Int8List = FieldList<Int8>;
  using Int16List = FieldList<Int16>;
  using Int32List = FieldList<Int32>;
  using StringList = FieldList<String>;
};

// ---- Layout checks ---------------------------------------------------------
// Each layout lists its fields' spans in file order and proves at compile time
// that they cover the record exactly, with no gap and no overlap.

struct ByteSpan {
  std::size_t offset;
  std::size_t size;
};

template <class F>
constexpr ByteSpan SpanOf(F f) {
  return {f.offset, FieldSize(f)};
}
template <class E>
constexpr ByteSpan SpanOf(FieldList<E> f) {
  return {f.first.offset, f.stride * static_cast<std::size_t>(f.count - 1) + FieldSize(f.first)};
}

template <std::size_t K>
constexpr bool SpansTile(const std::array<ByteSpan, K>& spans, std::size_t begin, std::size_t end) {
  std::size_t at = begin;
  for (const ByteSpan& s : spans) {
    if (s.offset != at || s.size == 0) return false;
    at += s.size;
  }
  return at == end;
}

// ---- Merge spans ------------------------------------------------------------
// The units a write-back merges by (WriteTransaction::Merge): each field of a
// layout whole, a string with its length byte, and each item of a list on its
// own, so that the sysop's change of one cargo item leaves the game's change
// of another.

template <class E>
void AddItemSpans(std::vector<FieldSpan>& out, FieldList<E> list) {
  for (int n = 1; n <= list.count; ++n) {
    const ByteSpan s = SpanOf(list.Item(n));
    out.push_back(FieldSpan{s.offset, s.size});
  }
}

// The layout's spans with the given lists split into their items.
template <std::size_t K, class... Lists>
std::vector<FieldSpan> MergeSpansOf(const std::array<ByteSpan, K>& layout, Lists... lists) {
  std::vector<FieldSpan> out;
  for (const ByteSpan& s : layout) {
    bool split = false;
    auto trySplit = [&](auto list) {
      const ByteSpan whole = SpanOf(list);
      if (!split && whole.offset == s.offset && whole.size == s.size) {
        AddItemSpans(out, list);
        split = true;
      }
    };
    (trySplit(lists), ...);
    (void)trySplit;
    if (!split) out.push_back(FieldSpan{s.offset, s.size});
  }
  return out;
}

// ---- The record image ------------------------------------------------------

// Base of every record type: `class PlanetRecord final : public
// RecordImage<PlanetRecord, 2269>`.  A new record is all zero bytes.
template <class R, std::size_t N>
class RecordImage {
 public:
  static constexpr std::size_t kSize = N;
  using Image = std::array<uint8_t, N>;

  RecordImage() = default;
  explicit RecordImage(const Image& image) : image_(image) {}

  // The whole image, as read from and written to the file.
  const Image& Bytes() const { return image_; }
  Image& Bytes() { return image_; }

  bool operator==(const RecordImage&) const = default;

  int8_t Get(Int8Field<R> f) const { return static_cast<int8_t>(image_[f.offset]); }
  void Set(Int8Field<R> f, int8_t v) { image_[f.offset] = static_cast<uint8_t>(v); }

  uint8_t Get(ByteField<R> f) const { return image_[f.offset]; }
  void Set(ByteField<R> f, uint8_t v) { image_[f.offset] = v; }

  bool Get(BoolField<R> f) const { return image_[f.offset] != 0; }
  void Set(BoolField<R> f, bool v) { image_[f.offset] = v ? 1 : 0; }

  int16_t Get(Int16Field<R> f) const { return static_cast<int16_t>(Load16(f.offset)); }
  void Set(Int16Field<R> f, int16_t v) { Store16(f.offset, static_cast<uint16_t>(v)); }

  uint16_t Get(Uint16Field<R> f) const { return Load16(f.offset); }
  void Set(Uint16Field<R> f, uint16_t v) { Store16(f.offset, v); }

  int32_t Get(Int32Field<R> f) const { return static_cast<int32_t>(Load32(f.offset)); }
  void Set(Int32Field<R> f, int32_t v) { Store32(f.offset, static_cast<uint32_t>(v)); }

  std::string Get(StringField<R> f) const {
    const std::size_t len = std::min<std::size_t>(image_[f.offset], f.capacity);
    const uint8_t* text = image_.data() + f.offset + 1;
    return std::string(text, text + len);
  }
  void Set(StringField<R> f, std::string_view text) {
    const std::size_t len = std::min(text.size(), f.capacity);
    image_[f.offset] = static_cast<uint8_t>(len);
    std::copy_n(text.begin(), len, image_.begin() + static_cast<std::ptrdiff_t>(f.offset + 1));
  }

  // Item n of a list, n from 1.
  template <class E>
  auto Get(FieldList<E> f, int n) const {
    return Get(f.Item(n));
  }
  template <class E, class V>
  void Set(FieldList<E> f, int n, const V& v) {
    Set(f.Item(n), v);
  }

 private:
  uint16_t Load16(std::size_t at) const {
    return static_cast<uint16_t>(image_[at] | image_[at + 1] << 8);
  }
  uint32_t Load32(std::size_t at) const {
    return static_cast<uint32_t>(image_[at]) | static_cast<uint32_t>(image_[at + 1]) << 8 |
           static_cast<uint32_t>(image_[at + 2]) << 16 | static_cast<uint32_t>(image_[at + 3]) << 24;
  }
  void Store16(std::size_t at, uint16_t v) {
    image_[at] = static_cast<uint8_t>(v);
    image_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Store32(std::size_t at, uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) image_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  Image image_{};
};

}  // namespace vosk
