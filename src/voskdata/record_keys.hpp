// The keys of each record kind in the text sources, as tables: which key
// holds which field, and how.  The importer and the exporter both read these
// tables, so a key means the same thing in both directions.
//
// Number keys hold the integer fields (a Boolean is a byte here, so that any
// byte the game left in it is written back); some take words for their
// first values ("female", "male"; "no", "yes").  Text keys hold the string
// fields.  The lists and the fields that name other records (an owner, a
// player's planet, cargo, respect, a gift) are read and written by hand in
// the importer and the exporter.
#pragma once

#include <cstdint>
#include <string>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"

namespace vosk::voskdata {

template <class R>
using Scalar = std::variant<Int8Field<R>, ByteField<R>, Int16Field<R>, Uint16Field<R>, Int32Field<R>>;

template <class R>
struct NumberKey {
  NumberKey(std::string k, Scalar<R> f, std::vector<std::string> w = {}, int64_t fb = 0)
      : key(std::move(k)), field(f), words(std::move(w)), fallback(fb) {}

  std::string key;
  Scalar<R> field;
  std::vector<std::string> words;  // word i stands for value i
  int64_t fallback;                // when a hand-written source leaves the key out
};

template <class R>
struct TextKey {
  TextKey(std::string k, StringField<R> f, size_t w = 0, bool req = false)
      : key(std::move(k)), field(f), width(w), required(req) {}

  std::string key;
  StringField<R> field;
  size_t width;   // columns the screens show; wider texts are warned about (0: no check)
  bool required;  // the record's name: a hand-written record must have it
};

template <class R>
struct RecordKeys {
  std::vector<TextKey<R>> texts;
  std::vector<NumberKey<R>> numbers;
};

const RecordKeys<ShipRecord>& ShipKeys();
const RecordKeys<PlanetRecord>& PlanetKeys();
const RecordKeys<PlayerRecord>& PlayerKeys();
const RecordKeys<NpcRecord>& NpcKeys();
const RecordKeys<GameSettings>& SettingsKeys();

// Which key holds each byte of a record: the key's name, or empty for a byte
// no key holds (the bytes "reserved" lines carry).  A text key holds its
// whole span (length byte and capacity), a list key every item of its list.
template <class R>
const std::vector<std::string>& KeyOfByte();
template <>
const std::vector<std::string>& KeyOfByte<ShipRecord>();
template <>
const std::vector<std::string>& KeyOfByte<PlanetRecord>();
template <>
const std::vector<std::string>& KeyOfByte<PlayerRecord>();
template <>
const std::vector<std::string>& KeyOfByte<NpcRecord>();
template <>
const std::vector<std::string>& KeyOfByte<GameSettings>();

// KeyOfByte as flags: 1 for a byte some key holds.
template <class R>
const std::vector<uint8_t>& KeyHeld() {
  static const std::vector<uint8_t> held = [] {
    std::vector<uint8_t> h;
    for (const std::string& key : KeyOfByte<R>()) h.push_back(key.empty() ? 0 : 1);
    return h;
  }();
  return held;
}

// The planet attributes, in the order the "attributes" key lists them and
// "attributes bytes" gives their bytes.
struct PlanetAttribute {
  const char* word;
  BoolField<PlanetRecord> field;
};
inline constexpr PlanetAttribute kPlanetAttributes[] = {
    {"bank", planet::HasBank},
    {"alliance base", planet::AllianceBase},
    {"maraken base", planet::MarakenBase},
    {"dreamor temple", planet::DreamorTemple},
    {"gossip wall", planet::GossipWall},
    {"forbid eden warp", planet::ForbidEdenWarp},
    {"utopia defense", planet::UtopiaDefense},
    {"deleted", planet::Deleted},
};

// A Boolean field as the byte it is.
template <class R>
constexpr ByteField<R> AsByte(BoolField<R> f) {
  return ByteField<R>{f.offset};
}

template <class R>
int64_t GetScalar(const R& r, const Scalar<R>& f) {
  return std::visit([&](auto field) { return static_cast<int64_t>(r.Get(field)); }, f);
}

template <class R>
void SetScalar(R& r, const Scalar<R>& f, int64_t v) {
  std::visit(
      [&](auto field) {
        using V = decltype(r.Get(field));
        r.Set(field, static_cast<V>(v));
      },
      f);
}

template <class R>
std::pair<int64_t, int64_t> RangeOf(const Scalar<R>& f) {
  return std::visit(
      [](auto field) {
        using V = decltype(std::declval<R>().Get(field));
        return std::pair<int64_t, int64_t>{std::numeric_limits<V>::min(), std::numeric_limits<V>::max()};
      },
      f);
}

// The bytes a text field spans: its length byte and its capacity.
template <class R>
std::string SpanBytes(const R& r, StringField<R> f) {
  return std::string(r.Bytes().begin() + static_cast<std::ptrdiff_t>(f.offset),
                     r.Bytes().begin() + static_cast<std::ptrdiff_t>(f.offset + f.capacity + 1));
}

}  // namespace vosk::voskdata
