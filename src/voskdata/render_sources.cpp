// The game's files to text sources.
//
// Every field is written under its key; a text whose bytes its value cannot
// carry exactly gets a "<key> bytes:" line beside it.  The sources are then
// read back as `import` would, and every byte that still differs from the
// game's record (the reserved stretches, mostly) is written on "reserved
// <offset>:" lines of that record.  Read back once more, the sources must
// give the very files they came from, or the export stops: nothing the game
// keeps is lost on the way.
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <unordered_map>

#include "voskdata/export.hpp"
#include "voskdata/record_keys.hpp"

namespace vosk::voskdata {

namespace {

using Block = std::vector<std::string>;  // the lines of one record

// Names as the importer finds them, to name records by name where that finds
// the same record, and by number ("#12") otherwise.
struct Names {
  std::vector<std::string> lower;  // as the importer reads them
  std::vector<std::string> shown;  // as they are written, UTF-8
  std::vector<uint8_t> usable;     // the name finds this record alone

  explicit Names(const std::vector<std::string>& names = {}) {
    std::unordered_map<std::string, int> count;
    for (const std::string& name : names) {
      const std::string presentable = Presentable(name);
      shown.push_back(ToUtf8(presentable));
      lower.push_back(Lower(presentable));
      ++count[lower.back()];
    }
    for (const std::string& want : lower)
      usable.push_back(!want.empty() && want[0] != '#' && want.find(',') == std::string::npos && count[want] == 1);
  }

  // The name that finds record `index` (from 1), or "#index".  `reserved`
  // names mean something else where the name is used.
  std::string Ref(int64_t index, std::initializer_list<std::string_view> reserved = {}) const {
    if (index >= 1 && static_cast<size_t>(index) <= lower.size()) {
      const auto at = static_cast<size_t>(index - 1);
      if (usable[at] && std::find(reserved.begin(), reserved.end(), lower[at]) == reserved.end()) return shown[at];
    }
    return std::string("#").append(std::to_string(index));
  }
};

}  // namespace

struct SourceRenderer::Context {
  Names planets, players, items;
};

namespace {

using Context = SourceRenderer::Context;

std::string Line(const std::string& key, const std::string& value) {
  return value.empty() ? key + ":" : key + ": " + value;
}

// ---- Generic keys --------------------------------------------------------------

template <class R>
void WriteTextField(Block& b, const R& rec, StringField<R> field, const std::string& key,
                    const std::string& bytesKey, bool withValue = true) {
  const std::string value = Presentable(rec.Get(field));
  if (withValue) b.push_back(Line(key, ToUtf8(value)));
  R probe;
  probe.Set(field, value);
  if (SpanBytes(probe, field) != SpanBytes(rec, field)) b.push_back(Line(bytesKey, ToHex(SpanBytes(rec, field))));
}

template <class R>
void WriteNumber(Block& b, const R& rec, const NumberKey<R>& k) {
  const int64_t v = GetScalar(rec, k.field);
  if (v >= 0 && static_cast<size_t>(v) < k.words.size())
    b.push_back(Line(k.key, k.words[static_cast<size_t>(v)]));
  else
    b.push_back(Line(k.key, std::to_string(v)));
}

template <class R>
void WriteKeys(Block& b, const R& rec, const RecordKeys<R>& keys) {
  for (const TextKey<R>& k : keys.texts) WriteTextField(b, rec, k.field, k.key, k.key + " bytes");
  for (const NumberKey<R>& k : keys.numbers) WriteNumber(b, rec, k);
}

// The bytes of `rec` that reading the sources did not give (`base`), as
// "reserved <offset>: hex" lines of at most 32 bytes.  A line bridges short
// stretches of equal bytes, but never a byte that a key holds: the key's
// value is the one place that byte is written, so an edit of it stands.
template <class R>
void WriteReserved(Block& b, const R& rec, const R& base) {
  const auto& want = rec.Bytes();
  const auto& got = base.Bytes();
  const std::vector<uint8_t>& held = KeyHeld<R>();
  size_t i = 0;
  while (i < R::kSize) {
    if (want[i] == got[i] || held[i]) {
      ++i;
      continue;
    }
    size_t end = i + 1;  // the run goes on over short equal stretches
    for (size_t j = end; j < R::kSize && j < i + 32 && !held[j]; ++j)
      if (want[j] != got[j]) end = j + 1;
      else if (j - end >= 4) break;
    b.push_back("reserved " + std::to_string(i) + ": " +
                ToHex(std::string(want.begin() + static_cast<std::ptrdiff_t>(i),
                                  want.begin() + static_cast<std::ptrdiff_t>(end))));
    i = end;
  }
}

std::string CargoList(const Context& c, auto cargo, const auto& rec) {
  std::string out;
  for (int i = 1; i <= cargo.count; ++i) {
    const int16_t qty = rec.Get(cargo, i);
    if (qty == 0) continue;
    const bool own = i == 1 || i == 4 || i == 9 || i == 16;
    const std::string name = own ? std::string("#").append(std::to_string(i)) : c.items.Ref(i);
    out += (out.empty() ? "" : ", ") + name + " " + std::to_string(qty);
  }
  return out;
}

// ---- Records ---------------------------------------------------------------------

Block ShipBlock(const Context&, const ShipRecord& s) {
  Block b;
  WriteKeys(b, s, ShipKeys());
  return b;
}

void WriteLines(Block& b, const PlanetRecord& p, const std::string& key, FieldList<StringField<PlanetRecord>> list) {
  int last = 0;
  for (int i = 1; i <= list.count; ++i) {
    PlanetRecord probe;
    probe.Set(list.Item(i), Presentable(p.Get(list.Item(i))));
    if (!Presentable(p.Get(list.Item(i))).empty() || SpanBytes(probe, list.Item(i)) != SpanBytes(p, list.Item(i)))
      last = i;
  }
  for (int i = 1; i <= last; ++i) b.push_back(Line(key, ToUtf8(Presentable(p.Get(list.Item(i))))));
  for (int i = 1; i <= last; ++i)
    WriteTextField(b, p, list.Item(i), key, key + " " + std::to_string(i) + " bytes", false);
}

Block PlanetBlock(const Context& c, const PlanetRecord& p) {
  using namespace planet;
  Block b;
  const RecordKeys<PlanetRecord>& keys = PlanetKeys();
  WriteTextField(b, p, Name, "planet", "planet bytes");
  WriteLines(b, p, "description", Description);
  for (size_t i = 1; i < keys.texts.size(); ++i)
    WriteTextField(b, p, keys.texts[i].field, keys.texts[i].key, keys.texts[i].key + " bytes");
  WriteLines(b, p, "trade center description", TradeCenterDescription);
  int lastRate = 0;
  for (int i = 1; i <= TradeRates.count; ++i)
    if (p.Get(TradeRates, i) != 100) lastRate = i;
  if (lastRate) {
    std::string rates;
    for (int i = 1; i <= lastRate; ++i) rates.append(i > 1 ? " " : "").append(std::to_string(p.Get(TradeRates, i)));
    b.push_back(Line("rates", rates));
  }
  // An attribute is on as the game reads it: any byte but 0.
  std::string attributes, bytes;
  bool exact = true;
  for (const PlanetAttribute& a : kPlanetAttributes) {
    const uint8_t byte = p.Bytes()[a.field.offset];
    if (byte != 0) attributes += (attributes.empty() ? "" : ", ") + std::string(a.word);
    exact = exact && byte <= 1;
    bytes.push_back(static_cast<char>(byte));
  }
  if (!attributes.empty()) b.push_back(Line("attributes", attributes));
  if (!exact) b.push_back(Line("attributes bytes", ToHex(bytes)));
  const int16_t owner = p.Get(Owner);
  b.push_back(Line("owner", owner == 0    ? "alliance"
                            : owner == -1 ? "maraken"
                                          : c.players.Ref(owner, {"alliance", "maraken"})));
  for (const NumberKey<PlanetRecord>& k : keys.numbers) WriteNumber(b, p, k);
  return b;
}

Block PlayerBlock(const Context& c, const PlayerRecord& p) {
  using namespace player;
  Block b;
  WriteKeys(b, p, PlayerKeys());
  b.push_back(Line("planet", c.planets.Ref(p.Get(CurrentPlanetNumber))));
  const std::string cargo = CargoList(c, Cargo, p);
  if (!cargo.empty()) b.push_back(Line("cargo", cargo));
  return b;
}

Block NpcBlock(const Context& c, const NpcRecord& n) {
  using namespace npc;
  Block b;
  WriteKeys(b, n, NpcKeys());
  const std::string cargo = CargoList(c, Cargo, n);
  if (!cargo.empty()) b.push_back(Line("cargo", cargo));
  const int16_t gift = n.Get(GiftPreference);
  b.push_back(Line("gift", gift == 0 ? "none" : gift >= 1 && gift <= 40 ? c.items.Ref(gift, {"none"})
                                                                        : "#" + std::to_string(gift)));
  std::string respect;
  for (int i = 1; i <= Respect.count; ++i)
    if (const int8_t level = n.Get(Respect, i))
      respect += (respect.empty() ? "" : ", ") + c.players.Ref(i) + " " + std::to_string(level);
  if (!respect.empty()) b.push_back(Line("respect", respect));
  return b;
}

Block SettingsBlock(const Context&, const GameSettings& s) {
  using namespace game;
  Block b;
  const RecordKeys<GameSettings>& keys = SettingsKeys();
  for (const TextKey<GameSettings>& k : keys.texts)
    if (k.key.rfind("item ", 0) != 0) WriteTextField(b, s, k.field, k.key, k.key + " bytes");
  for (const NumberKey<GameSettings>& k : keys.numbers)
    if (k.key.rfind("item ", 0) != 0) WriteNumber(b, s, k);
  for (int n = 1; n <= Items::kCount; ++n) {
    const std::string span = SpanBytes(s, Items::Name.Item(n));
    if (span == std::string(span.size(), '\0') && s.Get(Items::BasePrice, n) == 0 && s.Get(Items::AuxValue, n) == 0)
      continue;
    const std::string item = "item " + std::to_string(n);
    WriteTextField(b, s, Items::Name.Item(n), item, item + " bytes");
    b.push_back(Line(item + " price", std::to_string(s.Get(Items::BasePrice, n))));
    b.push_back(Line(item + " aux", std::to_string(s.Get(Items::AuxValue, n))));
  }
  return b;
}

// ---- Texts that are files --------------------------------------------------------

std::vector<std::string> CrLfLines(std::string_view bytes, bool& clean) {
  std::vector<std::string> lines;
  clean = bytes.empty() || (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n");
  while (clean && !bytes.empty()) {
    const size_t end = bytes.find("\r\n");
    const std::string_view line = bytes.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) clean = false;
    lines.emplace_back(line);
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

bool Plain(std::string_view text) { return Presentable(text) == text; }

Block IgmBlock(const Context& c, int32_t planet, const std::string& bytes) {
  Block b{Line("planet", c.planets.Ref(planet))};
  bool clean = false;
  const std::vector<std::string> lines = CrLfLines(bytes, clean);
  Block entries;
  for (const std::string& l : lines) {
    if (!clean) break;
    std::vector<std::string> f;
    for (size_t at = 0;;) {
      const size_t bar = l.find('|', at);
      f.push_back(l.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    const bool igm = f.size() == 3 && !f[0].empty() && Plain(f[0]) && Plain(f[1]) && Plain(f[2]) &&
                     f[0].size() <= 40 && f[1].size() <= 50 &&
                     (f[2].empty() || f[2] == "NOLOCATION" || f[2] == "NOSHOW");
    if (igm)
      entries.push_back(Line("igm", ToUtf8(f[0] + " | " + f[1] + " |" + (f[2].empty() ? "" : " " + f[2]))));
    else if (Plain(l))
      entries.push_back(Line("line", ToUtf8(l)));
    else
      clean = false;
  }
  if (!clean) entries = {Line("file", ToHex(bytes))};
  b.insert(b.end(), entries.begin(), entries.end());
  return b;
}

// PLGRAPH.DAT as pictures/P<n>.txt files when they give the library back
// exactly; the library kept whole otherwise.
void WritePictures(const std::string& library, SourceFiles& out) {
  SourceFiles pictures;
  bool clean = false;
  const std::vector<std::string> lines = CrLfLines(library, clean);
  std::string* file = nullptr;
  for (size_t i = 0; clean && i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("@#", 0) == 0) {
      if (i + 1 == lines.size() && l == "@#") break;
      if (l.size() < 4 || l[2] != 'P') {
        clean = false;
        continue;
      }
      file = &pictures[std::string(kPicturesDir) + "/P" + l.substr(3) + ".txt"];
      continue;
    }
    for (char ch : l) clean = clean && ValueByte(static_cast<uint8_t>(ch));
    if (!file) clean = false;
    if (clean) *file += ToUtf8(l) + "\n";
  }
  if (clean) {
    try {
      std::vector<std::string> ignored;
      const GameFiles back = ParseSources(pictures, false, ignored);
      clean = back.library == library;
    } catch (const SourceError&) {
      clean = false;
    }
  }
  if (clean && !pictures.empty()) {
    out.insert(pictures.begin(), pictures.end());
  } else {
    out[kLibraryCopy] = library;
  }
}

// ---- Files -----------------------------------------------------------------------

const char* const kHeader =
    "# Written by voskdata export; voskdata import makes the game's files from it.\n"
    "# See voskdata(1) for the keys.  \"reserved <offset>:\" lines keep the bytes of\n"
    "# the record that no key holds; \"<key> bytes:\" lines keep a text's exact bytes\n"
    "# for as long as its value is not changed.\n";

// The lines of a block as the importer reads them: one record of `file`.
Record BlockRecord(const std::string& file, const Block& b) {
  Record r(file, 0);
  for (const std::string& line : b)
    if (std::optional<Entry> e = ParseEntry(file, 0, line)) r.Add(std::move(*e));
  return r;
}

std::string Text(const Block& b) {
  std::string out = "\n";
  for (const std::string& l : b) out.append(l).append("\n");
  return out;
}

template <class R>
std::vector<std::string> NamesOf(const std::optional<std::vector<R>>& records, StringField<R> field) {
  std::vector<std::string> names;
  if (records)
    for (const R& r : *records) names.push_back(r.Get(field));
  return names;
}

}  // namespace

std::string SourceHeader(const std::string& what) { return std::string(kHeader) + "#\n# " + what + "\n"; }

SourceRenderer::SourceRenderer(const GameFiles& g, const std::vector<std::string>& planetNames,
                               const std::vector<std::string>& playerNames)
    : c_(std::make_unique<Context>()), parser_(g.templates, ignored_) {
  Context& c = *c_;
  c.planets = Names(planetNames);
  c.players = Names(playerNames);
  GameSettings catalogue;
  SetGameDefaults(catalogue);
  if (g.settings) catalogue = *g.settings;
  std::vector<std::string> items;
  for (int i = 1; i <= game::Items::kCount; ++i) items.push_back(catalogue.Get(game::Items::Name, i));
  c.items = Names(items);

  // The settings and the ships: their keys read back alone show what the
  // reserved lines must add.
  Block settings;
  std::vector<Block> ships;
  if (g.settings) settings = SettingsBlock(c, *g.settings);
  if (g.ships)
    for (const ShipRecord& s : *g.ships) ships.push_back(ShipBlock(c, s));
  {
    SourceFiles keys;
    if (g.settings) keys[kSettingsTxt] = Text(settings);
    if (g.ships) {
      std::string& text = keys[kShipsTxt];
      for (const Block& b : ships) text += Text(b);
    }
    SourceParser base(g.templates, ignored_);
    GameFiles back;
    base.ReadWhole(keys, back);
    if (g.settings) WriteReserved(settings, *g.settings, *back.settings);
    if (g.ships)
      for (size_t i = 0; i < ships.size(); ++i) WriteReserved(ships[i], (*g.ships)[i], (*back.ships)[i]);
  }

  if (g.time) {
    int32_t day = 0;
    const std::string& t = *g.time;
    std::from_chars(t.data(), t.data() + t.size(), day);
    const bool plain = t == std::to_string(day) + "\r\n";
    small_[kGameTxt] = std::string(kHeader) + "#\n# TIME.DAT: the game's day counter.\n\n" +
                       (plain ? Line("day", std::to_string(day)) : Line("time file", ToHex(t))) + "\n";
  }
  if (g.settings) small_[kSettingsTxt] = SourceHeader("GAME.DAT: the game's settings and its item catalogue.") + Text(settings);
  if (g.ships) {
    std::string& text = small_[kShipsTxt] = SourceHeader("SHIP.DAT: the ship models, ship 1 first.");
    for (const Block& b : ships) text += Text(b);
  }
  if (!g.igms.empty()) {
    std::string& text = small_[kIgmsTxt] = SourceHeader("MAIL\\IGM<n>.DAT: the IGMs of each planet.");
    for (const auto& [n, bytes] : g.igms) text += Text(IgmBlock(c, n, bytes));
  }
  if (g.library) WritePictures(*g.library, small_);

  // The importer as it will read the records, and the small files as it
  // reads them back.
  GameFiles back;
  parser_.ReadWhole(small_, back);
  parser_.SetNames(c.planets.lower, c.players.lower);
  parser_.ReadIgms(small_.count(kIgmsTxt) ? &small_.at(kIgmsTxt) : nullptr, back);
  GameFiles want;
  want.templates = g.templates;
  want.settings = g.settings;
  want.time = g.time;
  want.ships = g.ships;
  want.igms = g.igms;
  want.library = g.library;
  const auto wantImages = FileImages(want), backImages = FileImages(back);
  for (const auto& [name, bytes] : wantImages) {
    const auto same = std::find(backImages.begin(), backImages.end(), std::make_pair(name, bytes));
    if (same == backImages.end()) throw std::logic_error(name + " does not read back from its text exactly");
  }
  if (backImages.size() != wantImages.size()) throw std::logic_error("the sources give other files");
}

SourceRenderer::~SourceRenderer() = default;

// A record's text: its keys, then the bytes no key holds on reserved lines.
// Reserved lines never touch a key's bytes, so the importer's reading of the
// whole text is its reading of the keys over those bytes: that reading is
// done here, once, and must give the record.
template <class R, class B, class P>
std::string SourceRenderer::Render(const char* file, const R& rec, B block, P parse) const {
  Block b = block(*c_, rec);
  const std::vector<uint8_t>& held = KeyHeld<R>();
  R kept;
  for (size_t i = 0; i < R::kSize; ++i)
    if (!held[i]) kept.Bytes()[i] = rec.Bytes()[i];
  Record keys = BlockRecord(file, b);
  if (!((parser_.*parse)(keys, &kept) == rec))
    throw std::logic_error(std::string(file) + ": a record does not read back exactly");
  WriteReserved(b, rec, R{});
  return Text(b);
}

std::string SourceRenderer::Planet(const PlanetRecord& p) const {
  return Render(kPlanetsTxt, p, PlanetBlock, &SourceParser::Planet);
}
std::string SourceRenderer::Player(const PlayerRecord& p) const {
  return Render(kPlayersTxt, p, PlayerBlock, &SourceParser::Player);
}
std::string SourceRenderer::Npc(const NpcRecord& n) const { return Render(kNpcsTxt, n, NpcBlock, &SourceParser::Npc); }

std::string PlanetsHeader(bool templates) {
  return SourceHeader(std::string(PlanetsName(templates)) + ": the planets, planet 1 first.");
}
std::string PlayersHeader() { return SourceHeader("TRADER.DAT: the players, player 1 first."); }
std::string NpcsHeader(bool templates) {
  return SourceHeader(std::string(NpcsName(templates)) + ": the NPCs, in file order.");
}

SourceFiles RenderSources(const GameFiles& g) {
  const SourceRenderer renderer(g, NamesOf(g.planets, planet::Name), NamesOf(g.players, player::Handle));
  SourceFiles out = renderer.Small();
  if (g.planets) {
    std::string& text = out[kPlanetsTxt] = PlanetsHeader(g.templates);
    for (const PlanetRecord& p : *g.planets) text += renderer.Planet(p);
  }
  if (g.players) {
    std::string& text = out[kPlayersTxt] = PlayersHeader();
    for (const PlayerRecord& p : *g.players) text += renderer.Player(p);
  }
  if (g.npcs) {
    std::string& text = out[kNpcsTxt] = NpcsHeader(g.templates);
    for (const NpcRecord& n : *g.npcs) text += renderer.Npc(n);
  }
  return out;
}

}  // namespace vosk::voskdata
