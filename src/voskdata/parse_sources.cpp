// The text sources to the game's files.
#include <algorithm>
#include <charconv>
#include <climits>
#include <set>
#include <unordered_map>

#include "voskdata/game_files.hpp"
#include "voskdata/record_keys.hpp"

namespace vosk::voskdata {

namespace {

// Limits of the screens that show the fields: a description line is shown
// from column 1 and takes 100 typed characters; a picture is shown from row 8
// and must leave row 14 to the "New # :" prompt.
constexpr size_t kScreenWidth = 78;
constexpr size_t kDescriptionTyped = 100;
constexpr size_t kPictureLines = 6;

// Records by name, lower case: the first and the second record (from 1) of
// each name, 0 where there is none.
struct NameIndex {
  std::unordered_map<std::string, std::pair<int64_t, int64_t>> at;

  // Record numbers are list positions from 1. Only the first two records of a name are kept, since
  // one duplicate is enough to refuse a name. For example, names a, b, a, a give a → (1, 3) and b
  // → (2, 0).
  void Build(const std::vector<std::string>& lower) {
    at.clear();
    for (size_t i = 0; i < lower.size(); ++i) {
      auto& [first, second] = at[lower[i]];
      if (!first)
        first = static_cast<int64_t>(i + 1);
      else if (!second)
        second = static_cast<int64_t>(i + 1);
    }
  }
};

}  // namespace

// State shared by every reader. ReadWhole must fill the day, the item catalogue, the ships and the
// picture set before Planet, Player or Npc read records, because those readers look all of them
// up.
struct SourceParser::Context {
  bool templates = false;
  GameSettings catalogue;
  NameIndex items;
  std::vector<ShipRecord> ships;
  NameIndex planetNames, playerNames;
  int32_t day = 0;
  // Points at the caller's vector, which must outlive the parser; Warn writes through it.
  std::vector<std::string>* warnings = nullptr;
  // The pictures the library made from picture files has, for the planets'
  // "picture" to be checked against.
  bool checkPictures = false;
  std::set<int32_t> pictures;

  // A line of 0 or less leaves out the line number, giving "file: what" instead of "file:12:
  // what".
  void Warn(const std::string& file, int line, const std::string& what) const {
    warnings->push_back(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what);
  }
  // The names are lower-cased for case-free matching. The constructor calls this with the
  // defaults, and ReadSettings calls it again, so items resolve against settings.txt once that
  // file is read.
  void SetCatalogue(const GameSettings& s) {
    catalogue = s;
    std::vector<std::string> names;
    for (int i = 1; i <= game::Items::kCount; ++i) names.push_back(Lower(Presentable(s.Get(game::Items::Name, i))));
    items.Build(names);
  }
};

namespace {

using Context = SourceParser::Context;

// A record named by name (unique, any letter case) or by number ("#12").
int64_t Resolve(const NameIndex& names, Record& r, const Entry& e, std::string_view text, int64_t min, int64_t max,
                const std::string& what, const std::string& where) {
  // A "#" number skips the name index and its duplicate check; ParseNumber checks it against min
  // and max.
  if (!text.empty() && text[0] == '#') return r.ParseNumber(e, text.substr(1), min, max);
  const auto it = names.at.find(Lower(text));
  if (it == names.at.end()) Fail(r.File(), e.line, "no " + what + " is called \"" + ToUtf8(text) + "\" in " + where);
  const auto [found, second] = it->second;
  // An ambiguous name is refused and both numbers are offered, for example "#3 or #7" when records
  // 3 and 7 share it.
  if (second)
    Fail(r.File(), e.line, "two " + what + "s are called \"" + ToUtf8(text) + "\"; give the number (#" +
                               std::to_string(found) + " or #" + std::to_string(second) + ")");
  // A unique name can still fall outside the range the caller allows, such as a player number
  // beyond the respect array.
  if (found < min || found > max) Fail(r.File(), e.line, what + " " + std::to_string(found) + " cannot be named here");
  return found;
}

// ---- Generic keys --------------------------------------------------------------

// A text field from its value and, where the exporter kept them, the exact
// bytes of the field.  The bytes come first; a value that no longer reads as
// they do (changed by hand) is then written over them and wins, leaving the
// bytes after the new text as they were.
template <class R>
void ReadTextField(const Context& c, Record& r, R& rec, StringField<R> field, const std::string& key,
                   const Entry* value, const Entry* bytes, size_t width) {
  // Capacity counts raw bytes, colour codes included, while width counts screen columns. The two
  // differ whenever the text holds codes.
  if (value) {
    if (value->value.size() > field.capacity)
      Fail(r.File(), value->line, "\"" + key + "\" holds at most " + std::to_string(field.capacity) +
                                      " characters, colour codes included; this is " +
                                      std::to_string(value->value.size()));
    bool movesOff = false;
    const size_t shown = VisibleWidth(value->value, &movesOff);
    // A width of 0 means no column limit is checked.
    if (width && shown > width)
      c.Warn(r.File(), value->line, "\"" + key + "\" is " + std::to_string(shown) + " columns on the screen; " +
                                        std::to_string(width) + " fit");
    if (movesOff) c.Warn(r.File(), value->line, "\"" + key + "\" holds a code that clears the screen or ends the line");
  }
  if (bytes) {
    std::string span;
    // The bytes cover the whole stored field, capacity + 1 bytes from field.offset.
    if (!FromHex(bytes->value, span) || span.size() != field.capacity + 1)
      Fail(r.File(), bytes->line, "\"" + key + " bytes\" is " + std::to_string(field.capacity + 1) + " bytes in hex");
    std::copy(span.begin(), span.end(), rec.Bytes().begin() + static_cast<std::ptrdiff_t>(field.offset));
    // When the value still reads as the stored bytes, the bytes stay exactly as they are,
    // including anything after the text.
    if (!value || Presentable(rec.Get(field)) == value->value) return;
  }
  if (value) rec.Set(field, value->value);
}

template <class R>
void ReadKeys(const Context& c, Record& r, R& rec, const RecordKeys<R>& keys) {
  for (const TextKey<R>& k : keys.texts) {
    const Entry* value = r.Find(k.key);
    if (!value && k.required) Fail(r.File(), r.Line(), "this record needs \"" + k.key + "\"");
    ReadTextField(c, r, rec, k.field, k.key, value, r.Find(k.key + " bytes"), k.width);
  }
  for (const NumberKey<R>& k : keys.numbers) {
    const Entry* e = r.Find(k.key);
    // A fallback of 0 is never applied. The field then keeps what the start record or reserved
    // bytes gave it.
    if (!e) {
      if (k.fallback) SetScalar(rec, k.field, k.fallback);
      continue;
    }
    // A word stores its index, so with words {"no", "yes"} the value "Yes" stores 1.
    const auto word = std::find(k.words.begin(), k.words.end(), Lower(e->value));
    if (word != k.words.end()) {
      SetScalar(rec, k.field, word - k.words.begin());
      continue;
    }
    const auto [min, max] = RangeOf<R>(k.field);
    // Where words exist, a value must start with a digit or '-' to be read as a number. For
    // example, "+5" or "maybe" fails with the word list.
    if (!k.words.empty() && (e->value.empty() || !(std::isdigit(static_cast<unsigned char>(e->value[0])) ||
                                                   e->value[0] == '-'))) {
      std::string list;
      for (const std::string& w : k.words) list += (list.empty() ? "" : ", ") + w;
      Fail(r.File(), e->line, "\"" + k.key + "\" is one of: " + list + " (or a number)");
    }
    SetScalar(rec, k.field, r.ParseNumber(*e, e->value, min, max));
  }
}

// "reserved <offset>: hex": bytes that no key holds, put in first so that
// every key is read over them.  A line that reaches into a byte some key
// holds would undo an edit of that key: it is refused.
template <class R>
void ReadReserved(Record& r, R& rec) {
  // Holds, for each byte offset, the key that holds it, or empty for bytes no key holds.
  const std::vector<std::string>& holders = KeyOfByte<R>();
  for (Entry& e : r.Entries()) {
    if (e.key.rfind("reserved ", 0) != 0) continue;
    // Marked as used so NoUnknownKeys accepts the line.
    e.used = true;
    // 9 is the length of "reserved ". The offset is decimal, so "reserved 0x10" fails because
    // parsing stops before the end.
    const std::string at = e.key.substr(9);
    size_t offset = 0;
    auto [p, ec] = std::from_chars(at.data(), at.data() + at.size(), offset);
    std::string bytes;
    if (at.empty() || ec != std::errc() || p != at.data() + at.size())
      Fail(r.File(), e.line, "expected \"reserved <offset>: <hex bytes>\"");
    if (!FromHex(e.value, bytes)) Fail(r.File(), e.line, "the reserved bytes are not hexadecimal pairs");
    // The check compares the size with the room left instead of adding offset and size, so a huge
    // offset cannot wrap. For example, with kSize 100 and offset 98, 3 bytes fail (3 > 2).
    if (offset > R::kSize || bytes.size() > R::kSize - offset)
      Fail(r.File(), e.line, "the record has " + std::to_string(R::kSize) + " bytes");
    for (size_t i = offset; i < offset + bytes.size(); ++i)
      if (!holders[i].empty())
        Fail(r.File(), e.line, "the reserved bytes reach byte " + std::to_string(i) + ", which \"" + holders[i] +
                                   "\" holds; give that key's value instead");
    // Copied before ReadKeys runs, so every key is written over these bytes.
    std::copy(bytes.begin(), bytes.end(), rec.Bytes().begin() + static_cast<std::ptrdiff_t>(offset));
  }
}

// Items by name (unique in the catalogue) or number ("#16").
int ItemNumber(const Context& c, Record& r, const Entry& e, std::string_view name) {
  return static_cast<int>(Resolve(c.items, r, e, name, 1, game::Items::kCount, "item", "the item catalogue"));
}

// Items 1, 4, 9 and 16 are counted in fields of their own, not in the cargo
// array; their cargo slots are named by number only.
bool HasOwnField(int item) { return item == 1 || item == 4 || item == 9 || item == 16; }

template <class R>
void ReadCargo(const Context& c, Record& r, R& rec, FieldList<Int16Field<R>> cargo) {
  const Entry* e = r.Find("cargo");
  if (!e) return;
  // Each name and quantity pair is range-checked as int16 by NamedNumbers. A later pair for the
  // same item overwrites an earlier one.
  for (const auto& [name, qty] : NamedNumbers(r, *e, INT16_MIN, INT16_MAX)) {
    const int item = ItemNumber(c, r, *e, name);
    // Such an item can still fill its cargo slot through "#4" and the like; only its name is
    // refused.
    if (HasOwnField(item) && name[0] != '#')
      Fail(r.File(), e->line, "\"" + ToUtf8(name) + "\" has a key of its own (shields, cargo spaces, reactors, fighters)");
    rec.Set(cargo, item, static_cast<int16_t>(qty));
  }
}

const ShipRecord* ModelOf(const Context& c, Record& r, const Entry& e) {
  // The match ignores case and the first match wins. Without ships.txt, c.ships is empty and every
  // model fails.
  for (const ShipRecord& s : c.ships)
    if (Lower(s.Get(ship::Model)) == Lower(e.value)) return &s;
  Fail(r.File(), e.line, "no ship model is called \"" + ToUtf8(e.value) + "\" in ships.txt");
}

// What a ship carries fits the ship whose values a hand-written record
// copies with "model".
template <class R>
void CheckCarried(Record& r, const R& rec, const ShipRecord& hull, Int32Field<R> shields, Int32Field<R> fighters,
                  Int32Field<R> spaces, Int32Field<R> reactors) {
  // Runs after ReadKeys, so values given by hand are checked against the hull's maxima. For
  // example, shields 120 on a hull holding 100 fails with "120 is outside 0 to 100".
  const std::pair<const char*, std::pair<int32_t, int32_t>> carried[] = {
      {"shields", {rec.Get(shields), hull.Get(ship::MaxShields)}},
      {"fighters", {rec.Get(fighters), hull.Get(ship::MaxFighters)}},
      {"cargo spaces", {rec.Get(spaces), hull.Get(ship::MaxCargoSpaces)}},
      {"reactors", {rec.Get(reactors), hull.Get(ship::MaxReactors)}},
  };
  for (const auto& [key, v] : carried) {
    const Entry* e = r.Find(key);
    // Only keys present in the record are checked, so values copied from the hull by LoadShipModel
    // are never reported.
    if (e && (v.first < 0 || v.first > v.second))
      Fail(r.File(), e->line, std::to_string(v.first) + " is outside 0 to " + std::to_string(v.second) +
                                  " (the " + key + " the ship holds)");
  }
}

// ---- The files -----------------------------------------------------------------

const std::string* Source(const SourceFiles& s, const std::string& name) {
  auto it = s.find(name);
  return it == s.end() ? nullptr : &it->second;
}

void ReadGame(Context& c, const std::string* text, GameFiles& g) {
  if (!text) return;
  Record r = ReadRecords(kGameTxt, *text, "").at(0);
  const Entry* day = r.Find("day");
  const Entry* raw = r.Find("time file");
  // "day" writes the number as decimal text ending in CR LF, while "time file" keeps the file's
  // exact bytes.
  if (day && raw) Fail(kGameTxt, raw->line, "give \"day\" or \"time file\", not both");
  if (day) {
    c.day = static_cast<int32_t>(r.ParseNumber(*day, day->value, INT32_MIN, INT32_MAX));
    g.time = std::to_string(c.day) + "\r\n";
  } else if (raw) {
    std::string bytes;
    if (!FromHex(raw->value, bytes)) Fail(kGameTxt, raw->line, "\"time file\" is the file's bytes in hex");
    g.time = bytes;
    std::string_view first(bytes);
    // The day is read from the bytes up to the first CR, LF or Ctrl-Z. For example, "123\r\n"
    // gives 123. If parsing fails, v stays 0.
    first = first.substr(0, first.find_first_of("\r\n\x1a"));
    int32_t v = 0;
    std::from_chars(first.data(), first.data() + first.size(), v);
    // The day feeds the players' default and the check on "last played"; it stays 0 without
    // game.txt.
    c.day = v;
  }
  r.NoUnknownKeys();
}

void ReadSettings(Context& c, const std::string* text, GameFiles& g) {
  if (!text) return;
  Record r = ReadRecords(kSettingsTxt, *text, "").at(0);
  GameSettings settings;
  // Reserved bytes go in before the keys so that the keys win.
  ReadReserved(r, settings);
  ReadKeys(c, r, settings, SettingsKeys());
  r.NoUnknownKeys();
  g.settings = settings;
  // From here on, item names resolve against this file's catalogue instead of the defaults.
  c.SetCatalogue(settings);
}

void ReadShips(Context& c, const std::string* text, GameFiles& g) {
  if (!text) return;
  // The list exists even with no ship records, so SHIP.DAT is still written, empty.
  g.ships.emplace();
  for (Record& r : ReadRecords(kShipsTxt, *text, "ship")) {
    ShipRecord rec;
    ReadReserved(r, rec);
    ReadKeys(c, r, rec, ShipKeys());
    r.NoUnknownKeys();
    if (rec.Get(ship::Model) == kBlownUpShipModel)
      c.Warn(r.File(), r.Line(), "\"BLOWN UP\" marks a destroyed ship; the player editor takes it for one");
    g.ships->push_back(rec);
  }
  // A copy for ModelOf. This is why ships.txt must be read before players and NPCs.
  c.ships = *g.ships;
}

void ReadLines(const Context& c, Record& r, PlanetRecord& rec, const std::string& key,
               FieldList<StringField<PlanetRecord>> list) {
  // The nth line fills list item n, and its kept bytes use the key "<key> <n> bytes". For example,
  // with a count of 10, an 11th line fails on its own line.
  const std::vector<const Entry*> lines = r.All(key);
  if (lines.size() > static_cast<size_t>(list.count))
    Fail(r.File(), lines[static_cast<size_t>(list.count)]->line,
         "at most " + std::to_string(list.count) + " \"" + key + "\" lines");
  for (int i = 1; i <= list.count; ++i) {
    // A slot with neither a line nor bytes keeps what the record held; a slot with bytes alone
    // gets them back exactly.
    const Entry* value = static_cast<size_t>(i) <= lines.size() ? lines[static_cast<size_t>(i - 1)] : nullptr;
    const Entry* bytes = r.Find(key + " " + std::to_string(i) + " bytes");
    // Only a warning, since the line may still fit the field's capacity.
    if (value && value->value.size() > kDescriptionTyped)
      c.Warn(r.File(), value->line, "a \"" + key + "\" line of " + std::to_string(value->value.size()) +
                                        " characters; the planet editor takes " + std::to_string(kDescriptionTyped));
    ReadTextField(c, r, rec, list.Item(i), key, value, bytes, kScreenWidth);
  }
}

// "attributes: bank, gossip wall": the planet's Booleans that are on.
// "attributes bytes" keeps their exact bytes (in kPlanetAttributes order)
// where one is neither 0 nor 1; an attribute whose listing still agrees with
// its byte keeps it, one listed or left out by hand becomes 1 or 0.
void ReadAttributes(Record& r, PlanetRecord& rec) {
  // Indexed like kPlanetAttributes.
  bool on[std::size(kPlanetAttributes)] = {};
  if (const Entry* e = r.Find("attributes")) {
    std::string_view rest = e->value;
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      const std::string word = Lower(Trim(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      const auto a = std::find_if(std::begin(kPlanetAttributes), std::end(kPlanetAttributes),
                                  [&](const PlanetAttribute& at) { return word == at.word; });
      if (a == std::end(kPlanetAttributes)) Fail(r.File(), e->line, "unknown attribute \"" + ToUtf8(word) + "\"");
      on[a - std::begin(kPlanetAttributes)] = true;
    }
  }
  // Without "attributes bytes", every kept byte is 0, so each listed attribute becomes 1 and every
  // other becomes 0.
  std::string kept(std::size(kPlanetAttributes), '\0');
  if (const Entry* e = r.Find("attributes bytes"))
    if (!FromHex(e->value, kept) || kept.size() != std::size(kPlanetAttributes))
      Fail(r.File(), e->line, "\"attributes bytes\" is " + std::to_string(std::size(kPlanetAttributes)) +
                                  " bytes in hex");
  for (size_t i = 0; i < std::size(kPlanetAttributes); ++i) {
    const auto byte = static_cast<uint8_t>(kept[i]);
    // A byte is kept when its truth agrees with the listing. For example, byte 2 listed stays 2,
    // byte 2 not listed becomes 0, and byte 0 listed becomes 1.
    rec.Bytes()[kPlanetAttributes[i].field.offset] = (byte != 0) == on[i] ? byte : on[i] ? 1 : 0;
  }
}

PlanetRecord ReadPlanet(const Context& c, Record& r, const PlanetRecord* start) {
  using namespace planet;
  {
    // The start record, when given, supplies every byte that no key or reserved line sets.
    PlanetRecord rec = start ? *start : PlanetRecord{};
    ReadReserved(r, rec);
    ReadKeys(c, r, rec, PlanetKeys());
    ReadLines(c, r, rec, "description", Description);
    ReadLines(c, r, rec, "trade center description", TradeCenterDescription);
    // All rates are reset to 100 before "rates" is read, whatever the start or reserved bytes
    // held. A short list leaves the rest at 100.
    for (int i = 1; i <= TradeRates.count; ++i) rec.Set(TradeRates, i, int16_t{100});
    if (const Entry* e = r.Find("rates")) {
      std::vector<std::string> words;
      // Words are split on spaces, and runs of spaces give no empty words.
      for (size_t at = 0; (at = e->value.find_first_not_of(' ', at)) != std::string::npos;) {
        const size_t end = std::min(e->value.find(' ', at), e->value.size());
        words.push_back(e->value.substr(at, end - at));
        at = end;
      }
      if (words.size() > static_cast<size_t>(TradeRates.count)) Fail(r.File(), e->line, "more than 40 rates");
      for (size_t i = 0; i < words.size(); ++i)
        rec.Set(TradeRates, static_cast<int>(i + 1), static_cast<int16_t>(r.ParseNumber(*e, words[i], INT16_MIN, INT16_MAX)));
    }
    ReadAttributes(r, rec);
    if (const Entry* e = r.Find("owner")) {
      const std::string who = Lower(e->value);
      // "alliance" stores 0 and "maraken" stores -1. Anything else is a player name or "#number".
      if (who == "alliance")
        rec.Set(Owner, int16_t{0});
      else if (who == "maraken")
        rec.Set(Owner, int16_t{-1});
      else
        rec.Set(Owner, static_cast<int16_t>(Resolve(c.playerNames, r, *e, e->value, INT16_MIN, INT16_MAX, "player",
                                                    "players.txt (an owner is alliance, maraken or a player)")));
    }
    r.NoUnknownKeys();
    // A planet's picture needs its section in the library made here.
    if (c.checkPictures && !c.pictures.count(rec.Get(GraphicNumber)))
      c.Warn(r.File(), r.Line(), "there is no pictures/P" + std::to_string(rec.Get(GraphicNumber)) + ".txt");
    return rec;
  }
}

PlayerRecord ReadPlayer(const Context& c, Record& r, const PlayerRecord* start) {
  using namespace player;
  {
    PlayerRecord rec = start ? *start : PlayerRecord{};
    ReadReserved(r, rec);
    const ShipRecord* hull = nullptr;
    if (const Entry* model = r.Find("model")) {
      if (model->value == kBlownUpShipModel) {
        // The hull stays null here, so CheckCarried skips destroyed ships.
        LoadShipModel(rec, ShipRecord{}, false);  // a destroyed ship carries no values
        rec.Set(ShipModel, kBlownUpShipModel);
        rec.Set(BlownUpState, uint8_t{1});
      } else {
        hull = ModelOf(c, r, *model);
        LoadShipModel(rec, *hull, true);
      }
    }
    // Without "last played", the player last played on the game's day.
    if (!r.Find("last played")) rec.Set(LastPlayedDay, static_cast<int16_t>(c.day));
    ReadKeys(c, r, rec, PlayerKeys());
    if (hull) CheckCarried(r, rec, *hull, Shields, Fighters, CargoSpaces, Reactors);
    // The warning is given only when the day was written by hand.
    if (const Entry* e = r.Find("last played"); e && rec.Get(LastPlayedDay) > c.day)
      c.Warn(r.File(), e->line, "last played on day " + std::to_string(rec.Get(LastPlayedDay)) +
                                    ", after the game's day " + std::to_string(c.day) + " (game.txt)");
    ReadCargo(c, r, rec, Cargo);
    // A player without "planet" is put at planet 1.
    if (const Entry* e = r.Find("planet"))
      rec.Set(CurrentPlanetNumber, static_cast<int32_t>(Resolve(c.planetNames, r, *e, e->value, INT32_MIN,
                                                                 INT32_MAX, "planet", "planets.txt")));
    else
      rec.Set(CurrentPlanetNumber, 1);
    r.NoUnknownKeys();
    return rec;
  }
}

NpcRecord ReadNpc(const Context& c, Record& r, const NpcRecord* start) {
  using namespace npc;
  {
    NpcRecord rec = start ? *start : NpcRecord{};
    ReadReserved(r, rec);
    const ShipRecord* hull = nullptr;
    if (const Entry* model = r.Find("model")) {
      // NPCs have no destroyed-ship case, so even "BLOWN UP" must name a ship in ships.txt.
      hull = ModelOf(c, r, *model);
      LoadShipModel(rec, *hull);
    }
    ReadKeys(c, r, rec, NpcKeys());
    if (hull) CheckCarried(r, rec, *hull, Shields, Fighters, CargoSpaces, Reactors);
    ReadCargo(c, r, rec, Cargo);
    // "none" stores 0, "#n" stores any int16, and any other value is an item name.
    if (const Entry* e = r.Find("gift"))
      rec.Set(GiftPreference, static_cast<int16_t>(
                                  Lower(e->value) == "none" ? 0
                                  : e->value[0] == '#'      ? r.ParseNumber(*e, e->value.substr(1), INT16_MIN, INT16_MAX)
                                                            : ItemNumber(c, r, *e, e->value)));
    if (const Entry* e = r.Find("respect")) {
      // Players resolve only within 1 to Respect.count, so a player beyond the respect array is
      // refused even by name. Levels are range-checked as int8.
      for (const auto& [who, level] : NamedNumbers(r, *e, INT8_MIN, INT8_MAX))
        rec.Set(Respect, static_cast<int>(Resolve(c.playerNames, r, *e, who, 1, Respect.count, "player",
                                                  "players.txt")),
                static_cast<int8_t>(level));
    }
    r.NoUnknownKeys();
    return rec;
  }
}

// One IGM as "name | path | special": the line the file holds.
std::string IgmEntryLine(Record& r, const Entry& e) {
  std::vector<std::string> f;
  std::string_view rest = e.value;
  for (;;) {
    const size_t bar = rest.find('|');
    // The value is split at every '|' and each field trimmed. For example, "Bank | BANK.EXE" gives
    // the fields "Bank" and "BANK.EXE".
    f.push_back(Trim(rest.substr(0, bar)));
    if (bar == std::string_view::npos) break;
    rest = rest.substr(bar + 1);
  }
  if (f.size() < 2 || f.size() > 3 || f[0].empty())
    Fail(r.File(), e.line, "an IGM is \"name | path | special\" (special may be left out)");
  // A missing special becomes empty, so that example writes "Bank|BANK.EXE|".
  f.resize(3);
  if (f[0].size() > 40 || f[1].size() > 50 || f[2].size() > 40)
    Fail(r.File(), e.line, "an IGM's name and special hold 40 characters, its path 50");
  if (!f[2].empty() && f[2] != "NOLOCATION" && f[2] != "NOSHOW")
    Fail(r.File(), e.line, "the special field is empty, NOLOCATION or NOSHOW");
  return f[0] + "|" + f[1] + "|" + f[2];
}

void ReadIgms(const Context& c, const std::string* text, GameFiles& g) {
  if (!text) return;
  // Each record opens with its "planet" line, which is why the entry is used without a null check.
  // Planet 0 is allowed here.
  for (Record& r : ReadRecords(kIgmsTxt, *text, "planet")) {
    const Entry* at = r.Find("planet");
    const auto planet =
        static_cast<int32_t>(Resolve(c.planetNames, r, *at, at->value, 0, INT32_MAX, "planet", "planets.txt"));
    if (g.igms.count(planet)) Fail(r.File(), at->line, "a second record for planet " + std::to_string(planet));
    std::string& file = g.igms[planet];
    int igms = 0;
    bool whole = false;
    for (Entry& e : r.Entries()) {
      // "igm" and "line" entries are appended in the order the record gives them; a "line" entry
      // goes in as written.
      if (e.key == "igm" || e.key == "line") {
        if (whole) Fail(r.File(), e.line, "\"file\" gives the whole file; no lines go with it");
        e.used = true;
        file += (e.key == "igm" ? IgmEntryLine(r, e) : e.value) + "\r\n";
        // The warning is given once, at the ninth IGM.
        if (e.key == "igm" && ++igms == 9)
          c.Warn(r.File(), e.line, "the game and voskset read the first 8 IGMs of a planet only");
      } else if (e.key == "file") {
        // "file" must be the record's only content: any earlier line or a second "file" fails, and
        // a later line fails at the check above.
        if (whole || !file.empty()) Fail(r.File(), e.line, "\"file\" gives the whole file; no lines go with it");
        e.used = whole = true;
        if (!FromHex(e.value, file)) Fail(r.File(), e.line, "\"file\" is the file's bytes in hex");
      }
    }
    r.NoUnknownKeys();
  }
}

void ReadPictures(Context& c, const SourceFiles& s, GameFiles& g) {
  // Keyed by number, so the library's sections come out in ascending order whatever order the
  // files come in.
  std::map<int32_t, std::vector<std::string>> pictures;
  bool any = false;
  for (const auto& [name, text] : s) {
    if (name.rfind(std::string(kPicturesDir) + "/", 0) != 0) continue;
    any = true;
    // The whole library copy counts as pictures being present but is not read as a picture.
    if (name == kLibraryCopy) continue;
    const std::string file = name.substr(std::string(kPicturesDir).size() + 1);
    if (file.empty()) continue;  // the directory alone: a library without pictures
    int32_t n = 0;
    const char* digits = file.c_str() + 1;
    auto [end, ec] = std::from_chars(digits, file.c_str() + file.size(), n);
    // For example, "P12.txt" gives 12, while "p12.txt", "P.txt" and "P12.TXT" fail.
    if (file[0] != 'P' || ec != std::errc() || end == digits || std::string_view(end) != ".txt" || n < 0)
      Fail(name, 0, "a picture file is named P<number>.txt");
    if (pictures.count(n)) Fail(name, 0, "a second file for picture " + std::to_string(n));
    // Trailing blank lines are dropped before the line count is checked.
    std::vector<std::string> lines = SplitLines(text);
    while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
    if (lines.size() > kPictureLines)
      c.Warn(name, static_cast<int>(kPictureLines + 1),
             "a picture of more than " + std::to_string(kPictureLines) +
                 " lines runs into the planet editor's prompt (rows 8 to 13 are its place)");
    std::vector<std::string>& out = pictures[n];
    for (size_t i = 0; i < lines.size(); ++i) {
      const int lineNo = static_cast<int>(i + 1);
      std::string line = ToCp437(lines[i], name, lineNo);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      // "@#" lines mark the library's section starts and its end, as written below.
      if (line.rfind("@#", 0) == 0) Fail(name, lineNo, "a line starting with @# would end the picture");
      if (line.size() > 255) Fail(name, lineNo, "a library line holds at most 255 characters");
      bool movesOff = false;
      const size_t width = VisibleWidth(line, &movesOff);
      if (movesOff) c.Warn(name, lineNo, "a code that clears the screen or ends the line breaks the picture screen");
      if (width > kScreenWidth)
        c.Warn(name, lineNo, "the line is " + std::to_string(width) + " columns wide; " +
                                 std::to_string(kScreenWidth) + " fit");
      out.push_back(line);
    }
  }
  if (!any) return;
  if (const std::string* copy = Source(s, kLibraryCopy)) {
    // A library kept whole and separate picture files exclude each other.
    if (!pictures.empty()) Fail(kLibraryCopy, 0, "the library is kept whole; no picture files go with it");
    g.library = *copy;
    return;
  }
  // Set only when the library is built here; planets read later check their picture numbers
  // against c.pictures.
  c.checkPictures = true;
  std::string library;
  for (const auto& [n, lines] : pictures) {
    c.pictures.insert(n);
    // Each section is a "@#P<n>" line followed by its lines, each ending in CR LF. The library
    // ends with a bare "@#".
    library += "@#P" + std::to_string(n) + "\r\n";
    for (const std::string& l : lines) library += l + "\r\n";
  }
  library += "@#\r\n";
  g.library = library;
}

}  // namespace

// Templates are written as the .ORG files, a game's data as the .DAT files.
const char* PlanetsName(bool templates) { return templates ? "PLANETS.ORG" : "PLANETS.DAT"; }
const char* NpcsName(bool templates) { return templates ? "ENEMIES.ORG" : "ENEMIES.DAT"; }

// Starts from the default catalogue, so item names resolve even without settings.txt.
SourceParser::SourceParser(bool templates, std::vector<std::string>& warnings) : c_(std::make_unique<Context>()) {
  c_->templates = templates;
  c_->warnings = &warnings;
  GameSettings defaults;
  SetGameDefaults(defaults);
  c_->SetCatalogue(defaults);
}

SourceParser::~SourceParser() = default;

// The order matters: the day, then the catalogue, then the ship models, then the picture set. All
// of them are needed before any planet, player or NPC record is read.
void SourceParser::ReadWhole(const SourceFiles& s, GameFiles& g) {
  g.templates = c_->templates;
  ReadGame(*c_, Source(s, kGameTxt), g);
  ReadSettings(*c_, Source(s, kSettingsTxt), g);
  ReadShips(*c_, Source(s, kShipsTxt), g);
  ReadPictures(*c_, s, g);
}

// Position i in each list is record i + 1, which Resolve reports and stores.
void SourceParser::SetNames(const std::vector<std::string>& planets, const std::vector<std::string>& players) {
  c_->planetNames.Build(planets);
  c_->playerNames.Build(players);
}

void SourceParser::ReadIgms(const std::string* text, GameFiles& g) const { voskdata::ReadIgms(*c_, text, g); }

PlanetRecord SourceParser::Planet(Record& r, const PlanetRecord* start) const { return ReadPlanet(*c_, r, start); }
PlayerRecord SourceParser::Player(Record& r, const PlayerRecord* start) const { return ReadPlayer(*c_, r, start); }
NpcRecord SourceParser::Npc(Record& r, const NpcRecord* start) const { return ReadNpc(*c_, r, start); }

// A first pass that collects names in file order, so that record n of a file has name n. Lines are
// counted from 1 for ParseEntry's messages.
std::vector<std::string> NamesIn(const std::string& file, LineReader& lines, std::string_view opener) {
  std::vector<std::string> names;
  std::string line;
  for (int lineNo = 1; lines.Next(line); ++lineNo) {
    // Only the opener lines matter here; the readers check the others.
    const size_t colon = line.find(':');
    if (colon == std::string::npos || Lower(Trim(std::string_view(line).substr(0, colon))) != opener) continue;
    if (const std::optional<Entry> e = ParseEntry(file, lineNo, line)) names.push_back(Lower(e->value));
  }
  return names;
}

// Names are collected before any record is read, so a player can name a planet and an NPC can name
// players in any order.
GameFiles ParseSources(const SourceFiles& sources, bool templates, std::vector<std::string>& warnings) {
  SourceParser parser(templates, warnings);
  GameFiles g;
  parser.ReadWhole(sources, g);
  const std::string* planets = Source(sources, kPlanetsTxt);
  const std::string* players = Source(sources, kPlayersTxt);
  const std::string* npcs = Source(sources, kNpcsTxt);
  auto names = [](const std::string* text, const char* file, const char* opener) {
    if (!text) return std::vector<std::string>();
    LineReader lines(*text);
    return NamesIn(file, lines, opener);
  };
  parser.SetNames(names(planets, kPlanetsTxt, "planet"), names(players, kPlayersTxt, "player"));
  // The list is created even when the file holds no records. Records are read without a start
  // record.
  auto records = [](const std::string* text, const char* file, const char* opener, auto& list, auto read) {
    if (!text) return;
    list.emplace();
    LineReader lines(*text);
    RecordReader reader(file, lines, opener);
    Record r(file, 0);
    while (reader.Next(r)) list->push_back(read(r));
  };
  records(planets, kPlanetsTxt, "planet", g.planets, [&](Record& r) { return parser.Planet(r); });
  records(players, kPlayersTxt, "player", g.players, [&](Record& r) { return parser.Player(r); });
  records(npcs, kNpcsTxt, "npc", g.npcs, [&](Record& r) { return parser.Npc(r); });
  parser.ReadIgms(Source(sources, kIgmsTxt), g);
  return g;
}

// Each record list becomes one file of its records' raw bytes in order. Parts the sources did not
// give produce no file.
std::vector<std::pair<std::string, std::string>> FileImages(const GameFiles& g) {
  std::vector<std::pair<std::string, std::string>> out;
  auto records = [&](const char* name, const auto& list) {
    if (!list) return;
    std::string bytes;
    for (const auto& r : *list) bytes.append(r.Bytes().begin(), r.Bytes().end());
    out.emplace_back(name, std::move(bytes));
  };
  if (g.settings) out.emplace_back("GAME.DAT", std::string(g.settings->Bytes().begin(), g.settings->Bytes().end()));
  if (g.time) out.emplace_back("TIME.DAT", *g.time);
  records("SHIP.DAT", g.ships);
  records(PlanetsName(g.templates), g.planets);
  records(NpcsName(g.templates), g.npcs);
  records("TRADER.DAT", g.players);
  if (g.library) out.emplace_back("PLGRAPH.DAT", *g.library);
  // One file per planet in the IGM map, named with a backslash path, in ascending planet order.
  for (const auto& [n, bytes] : g.igms) out.emplace_back("MAIL\\IGM" + std::to_string(n) + ".DAT", bytes);
  return out;
}

}  // namespace vosk::voskdata
