// make_demo: builds a game directory from the readable demo sources.
//
//   make_demo SOURCE_DIR OUT_DIR
//
// SOURCE_DIR holds game.txt, ships.txt, planets.txt, npcs.txt, players.txt,
// igms.txt and pictures/P<n>.txt, in the line-based format that
// demo/README.md describes.  OUT_DIR must be new or empty; the tool makes it
// and writes the files a game directory starts from:
//
//   PLANETS.ORG  ENEMIES.ORG  TRADER.DAT  SHIP.DAT  PLGRAPH.DAT  TIME.DAT
//   MAIL/IGM<n>.DAT for each planet that has IGMs (MAIL/ is always made)
//
// It writes no PLANETS.DAT, ENEMIES.DAT, GAME.DAT or node file: voskset's
// first run makes those, as it does for a sysop who unpacks a new game.
//
// The sources are UTF-8; every character must exist in code page 437, and the
// records hold the CP437 bytes.  Everything is checked before anything is
// written: a field too long for its record or for the screen, an unknown key,
// a name that refers to nothing.  A fault is reported as "FILE:LINE: what"
// on standard error and the tool ends with code 1 (also for a usage error);
// 0 when the directory was made.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "platform/cp437.hpp"

namespace fs = std::filesystem;

namespace {

using namespace vosk;

// ---- Faults ----------------------------------------------------------------

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds "where:line: what" and leaves out ":line" when line is 0 or below, so a fault about a
// whole file reads "planets.txt: there is no planet". main catches the SourceError and prints it
// after "make_demo: ".
[[noreturn]] void Fail(const std::string& where, int line, const std::string& what) {
  throw SourceError(where + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what);
}

// ---- Text ------------------------------------------------------------------

std::string Lower(std::string_view s) {
  // Each byte is cast to unsigned char before tolower, so bytes above 127 are never passed as
  // negative values. The program sets no locale, so only ASCII letters change.
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  // Only blanks and tabs are trimmed here; ReadLines has already taken off a carriage return at
  // the end of a line.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// UTF-8 source text to CP437 bytes.  Control characters (a tab, an escape)
// are refused: they would move the cursor in ways the screen checks below do
// not follow.
std::string ToCp437(std::string_view utf8, const std::string& where, int line) {
  std::string out;
  // Decodes one UTF-8 sequence per pass. The lead byte gives the length and the top bits, and each
  // continuation byte adds six more bits. For example, é is C3 A9: (0x03 << 6) | 0x29 = 0xE9.
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    size_t len = 0;
    if (lead < 0x80) {
      cp = lead;
      len = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      len = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      len = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      len = 4;
    } else {
      Fail(where, line, "the text is not UTF-8");
    }
    // A sequence cut short by the end of the text is refused before any byte past the end is read.
    if (i + len > utf8.size()) Fail(where, line, "the text is not UTF-8");
    for (size_t k = 1; k < len; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + k]);
      if ((cont & 0xC0) != 0x80) Fail(where, line, "the text is not UTF-8");
      cp = cp << 6 | (cont & 0x3F);
    }
    // Checked on the code point itself, so codes 0 to 31 and 127 are refused whatever
    // UnicodeToCp437 would give for them.
    if (cp < 0x20 || cp == 0x7F) Fail(where, line, "control characters (tabs included) are not allowed");
    const std::optional<uint8_t> b = UnicodeToCp437(cp);
    if (!b) Fail(where, line, "character " + std::string(utf8.substr(i, len)) + " is not in code page 437");
    // Glyphs of the control range that the screen writer or the text-file
    // reader acts on (bell, backspace, tab, line feed, form feed, carriage
    // return, the end-of-file mark, escape) cannot be shown as glyphs.
    if (std::string_view("\0\a\b\t\n\f\r\x1a\x1b", 9).find(static_cast<char>(*b)) != std::string_view::npos)
      Fail(where, line, "character " + std::string(utf8.substr(i, len)) + " is a control code on the PC screen");
    out.push_back(static_cast<char>(*b));
    i += len;
  }
  return out;
}

// The number of screen columns that colour-coded text takes: every byte
// except the back-quote codes ("`x", "`rN").  Codes that clear the screen or
// end the line have no place in a field or a picture line.
size_t VisibleWidth(std::string_view text, const std::string& where, int line) {
  // Example: "`4Hi`r1!" counts H, i and ! for a width of 3. The "`4" is skipped as two bytes, and
  // the "`r1" as three.
  size_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') {
      ++width;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone back-quote at the end shows nothing
    const char code = text[i + 1];
    if (code == 'c' || code == 'C' || code == '\\')
      Fail(where, line, std::string("the code `") + code + " moves off the line; it is not allowed here");
    // An "`r" code also skips the digit after it, but only when a byte follows. Every other code
    // is two bytes, so an "`r" at the very end skips only the r.
    i += code == 'r' && i + 2 < text.size() ? 2 : 1;
  }
  return width;
}

// ---- Sources: "key: value" lines grouped into records ----------------------

struct Entry {
  std::string key;    // lower case
  std::string value;  // CP437, trimmed
  int line = 0;
  // Set by Find and All. NoUnknownKeys reports every entry still false, so each reader must look
  // up all its keys before that check runs.
  bool used = false;
};

// One record of a source file: the entries from its opening key up to the
// next record's opening key.
class Record {
 public:
  // line is where the opening key stands. It is used for faults about the record as a whole, such
  // as a missing required key.
  Record(std::string file, int line) : file_(std::move(file)), line_(line) {}

  void Add(Entry e) { entries_.push_back(std::move(e)); }
  const std::string& File() const { return file_; }
  int Line() const { return line_; }

  // The one value of `key`, or nothing when the record has none.
  const Entry* Find(std::string_view key) {
    // Marks every match as used and fails at the second one. A repeated key is therefore an error
    // even when both values agree.
    const Entry* found = nullptr;
    for (Entry& e : entries_) {
      if (e.key != key) continue;
      if (found) Fail(file_, e.line, "\"" + std::string(key) + "\" is given twice");
      e.used = true;
      found = &e;
    }
    return found;
  }
  // Every value of a repeatable key, in order.
  std::vector<const Entry*> All(std::string_view key) {
    // There is no count limit here: a key read through All may appear any number of times. Lines
    // adds the limit.
    std::vector<const Entry*> out;
    for (Entry& e : entries_)
      if (e.key == key) {
        e.used = true;
        out.push_back(&e);
      }
    return out;
  }

  // A text of at most maxLen characters (colour codes count: they are stored)
  // and at most maxWidth columns on the screen.
  std::string Text(std::string_view key, size_t maxLen, size_t maxWidth, bool required = false) {
    // An absent optional text gives an empty string. A present one must pass both the byte limit
    // and the column limit.
    const Entry* e = Find(key);
    if (!e) {
      if (required) Fail(file_, line_, "this record needs \"" + std::string(key) + "\"");
      return {};
    }
    return CheckText(*e, key, maxLen, maxWidth);
  }
  std::vector<std::string> Lines(std::string_view key, size_t maxCount, size_t maxLen, size_t maxWidth) {
    std::vector<std::string> out;
    for (const Entry* e : All(key)) {
      // The count is tested before the push, so with maxCount 5 the sixth line is the one
      // reported.
      if (out.size() == maxCount)
        Fail(file_, e->line, "at most " + std::to_string(maxCount) + " \"" + std::string(key) + "\" lines");
      out.push_back(CheckText(*e, key, maxLen, maxWidth));
    }
    return out;
  }

  int64_t Number(std::string_view key, int64_t min, int64_t max, int64_t fallback) {
    const Entry* e = Find(key);
    // A missing key returns the fallback as it is; min and max are applied only to a value written
    // in the source.
    return e ? ParseNumber(*e, e->value, min, max) : fallback;
  }
  int64_t ParseNumber(const Entry& e, std::string_view text, int64_t min, int64_t max) const {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus but not a plus or blanks. p != end refuses trailing text
    // such as "12k". A value beyond the range of int64_t sets ec and is reported as not a whole
    // number.
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end)
      Fail(file_, e.line, "\"" + std::string(text) + "\" is not a whole number");
    // The range check comes after parsing, so "-5" with min 0 is reported as outside 0 to max, not
    // as malformed.
    if (v < min || v > max)
      Fail(file_, e.line, std::to_string(v) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
    return v;
  }

  // One of a few words; the result is the word's number in `words`.
  int Choice(std::string_view key, std::initializer_list<std::string_view> words, int fallback) {
    // The value is lower-cased before comparing, so the words in the list must be lower case. With
    // {"female", "male"}, "Male" gives 1, and the fallback is used only when the key is absent.
    const Entry* e = Find(key);
    if (!e) return fallback;
    int i = 0;
    std::string list;
    for (std::string_view w : words) {
      if (Lower(e->value) == w) return i;
      list += (i ? ", " : "") + std::string(w);
      ++i;
    }
    // Fail never returns, so no value is needed after the loop.
    Fail(file_, e->line, "\"" + std::string(key) + "\" is one of: " + list);
  }

  // Every key that no reader asked for is a mistake in the source.
  void NoUnknownKeys() const {
    // Must run after every Find, All, Text, Number and Choice for the record; otherwise a key the
    // reader does want would be reported as unknown.
    for (const Entry& e : entries_)
      if (!e.used) Fail(file_, e.line, "unknown key \"" + e.key + "\"");
  }

 private:
  std::string CheckText(const Entry& e, std::string_view key, size_t maxLen, size_t maxWidth) const {
    // maxLen counts stored bytes, colour codes included, while maxWidth counts columns. "`2Red"
    // has a length of 5 and a width of 3.
    if (e.value.size() > maxLen)
      Fail(file_, e.line, "\"" + std::string(key) + "\" holds at most " + std::to_string(maxLen) +
                              " characters, colour codes included; this is " + std::to_string(e.value.size()));
    const size_t width = VisibleWidth(e.value, file_, e.line);
    if (width > maxWidth)
      Fail(file_, e.line, "\"" + std::string(key) + "\" is " + std::to_string(width) +
                              " columns on the screen; at most " + std::to_string(maxWidth) + " fit");
    return e.value;
  }

  std::string file_;
  int line_;
  std::vector<Entry> entries_;
};

std::vector<std::string> ReadLines(const fs::path& path) {
  // Opened in binary, and one carriage return is stripped from each line's end, so CRLF and LF
  // files read alike. A last line without a line break is still read.
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path.string(), 0, "cannot read the file");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Reads a source file: blank lines and lines starting with "#" are skipped;
// every other line is "key: value".  A line whose key is `opener` starts a
// new record.
std::vector<Record> ReadRecords(const fs::path& path, std::string_view opener) {
  // Faults name the file by its bare name, such as "npcs.txt", not by its full path.
  const std::string name = path.filename().string();
  std::vector<Record> records;
  const std::vector<std::string> lines = ReadLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i + 1);
    const std::string trimmed = Trim(lines[i]);
    // A "#" counts only at the start of the trimmed line; anywhere later it is part of the value.
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // Split at the first colon, so a value may itself hold colons.
    const size_t colon = trimmed.find(':');
    if (colon == std::string::npos) Fail(name, lineNo, "expected \"key: value\"");
    Entry e;
    e.key = Lower(Trim(std::string_view(trimmed).substr(0, colon)));
    // Converted to CP437 here, so every later length check counts CP437 bytes, one per character.
    e.value = ToCp437(Trim(std::string_view(trimmed).substr(colon + 1)), name, lineNo);
    e.line = lineNo;
    // The opening entry starts a new record and is also added to it, so Find or All on the opener
    // returns the record's name.
    if (e.key == opener)
      records.emplace_back(name, lineNo);
    else if (records.empty())
      Fail(name, lineNo, "the first record must start with \"" + std::string(opener) + ":\"");
    records.back().Add(std::move(e));
  }
  return records;
}

std::vector<std::string> Words(std::string_view text) {
  // Splits on blanks only. Runs of blanks give no empty words, and a text of blanks gives none at
  // all.
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    // find returns npos for the last word; min turns that into the end of the text.
    const size_t end = std::min(text.find(' ', at), text.size());
    out.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

// "name 12, other name -3": a list of names with a whole number after each.
std::vector<std::pair<std::string, int64_t>> NamedNumbers(Record& r, const Entry& e, int64_t min, int64_t max) {
  // Each comma-separated part is split at its last blank, so a name may hold blanks: "big crate
  // 12" gives ("big crate", 12). An empty part between two commas is refused. A single comma at
  // the end leaves nothing after it and ends the list.
  std::vector<std::pair<std::string, int64_t>> out;
  std::string_view rest = e.value;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string part = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // A part with no blank, such as "12" alone, has no name and is refused.
    const size_t blank = part.rfind(' ');
    if (part.empty() || blank == std::string::npos)
      Fail(r.File(), e.line, "expected \"name number, name number, ...\"");
    out.emplace_back(Trim(std::string_view(part).substr(0, blank)),
                     r.ParseNumber(e, std::string_view(part).substr(blank + 1), min, max));
  }
  return out;
}

// ---- The universe ----------------------------------------------------------

// Limits of the screens that show the fields: the planet editor's fields
// start at column 30 and take 45 or 48 typed characters; a description line
// takes 100 typed characters (colour codes included) and is shown from
// column 1; a picture is shown from row 8 and must leave row 14 to the
// "New # :" prompt.
constexpr size_t kScreenWidth = 78;
constexpr size_t kFieldWidth = 48;
constexpr size_t kDescriptionTyped = 100;
// Rows 8 to 13: six rows before the prompt on row 14.
constexpr size_t kPictureLines = 6;

// Filled by ReadUniverse and written by WriteUniverse. Each vector's order is the record order in
// its output file, and a planet's or player's number is its place there, counting from 1.
struct Universe {
  GameSettings catalogue;  // the default item catalogue: item names and numbers
  int32_t day = 0;
  std::vector<ShipRecord> ships;
  std::vector<PlanetRecord> planets;
  std::vector<NpcRecord> npcs;
  std::vector<PlayerRecord> players;
  // Map order puts the IGM files out by increasing planet number.
  std::map<int, std::vector<std::string>> igms;      // planet number -> lines
  std::map<int32_t, std::vector<std::string>> pictures;  // picture number -> lines

  // Gathered before any planet, player or NPC record is read, so names can be turned into numbers
  // in any direction.
  std::vector<std::string> planetNames, playerNames;  // lower case, record order
};

// Gives the place of a name counting from 1, compared without case, or 0 when it is absent; every
// caller takes 0 as not found. Duplicates cannot arise, since ReadUniverse refuses repeated names.
int IndexOf(const std::vector<std::string>& lowerNames, std::string_view name) {
  auto it = std::find(lowerNames.begin(), lowerNames.end(), Lower(name));
  return it == lowerNames.end() ? 0 : static_cast<int>(it - lowerNames.begin()) + 1;
}

// Scans item numbers 1 to game::Items::kCount of the default catalogue and returns the first match
// without case. Items with no name are skipped.
int ItemNumber(const Universe& u, Record& r, int line, std::string_view name) {
  for (int i = 1; i <= game::Items::kCount; ++i) {
    const std::string item = u.catalogue.Get(game::Items::Name, i);
    if (!item.empty() && Lower(item) == Lower(name)) return i;
  }
  Fail(r.File(), line, "no item is called \"" + std::string(name) + "\"");
}

// Items 1, 4, 9 and 16 are counted in fields of their own, not in the cargo
// array.
bool HasOwnField(int item) { return item == 1 || item == 4 || item == 9 || item == 16; }

// Sets only the items named in "cargo", so the other slots keep the value the record already held.
// Each quantity is limited to 0 to 32767 to fit the int16_t it is stored in.
template <class R, class CargoList>
void ReadCargo(const Universe& u, Record& r, R& rec, CargoList cargo) {
  if (const Entry* e = r.Find("cargo")) {
    for (const auto& [name, qty] : NamedNumbers(r, *e, 0, 32767)) {
      const int item = ItemNumber(u, r, e->line, name);
      if (HasOwnField(item))
        Fail(r.File(), e->line, "\"" + name + "\" has a key of its own (shields, cargo spaces, reactors, fighters)");
      // The same item named twice is stored twice, and the later quantity is the one kept.
      rec.Set(cargo, item, static_cast<int16_t>(qty));
    }
  }
}

// Returns the first model in ships.txt order whose name matches without case. The reference points
// into u.ships, which no caller changes while holding it.
const ShipRecord& ShipNamed(const Universe& u, Record& r, const Entry& e) {
  for (const ShipRecord& s : u.ships)
    if (Lower(s.Get(ship::Model)) == Lower(e.value)) return s;
  Fail(r.File(), e.line, "no ship model is called \"" + e.value + "\" in ships.txt");
}

void ReadGame(Universe& u, const fs::path& dir) {
  // game.txt is one record opened by "day:". Since "day" is its only key, any other key fails in
  // NoUnknownKeys. Day is 0 to 32767.
  std::vector<Record> rs = ReadRecords(dir / "game.txt", "day");
  if (rs.size() != 1) Fail("game.txt", 0, "expected one \"day:\" line");
  u.day = static_cast<int32_t>(rs[0].Number("day", 0, 32767, 0));
  rs[0].NoUnknownKeys();
}

void ReadShips(Universe& u, const fs::path& dir) {
  // Ships keep the file's order, which is both the record order of SHIP.DAT and the order
  // ShipNamed searches. Unknown keys are checked before the name test below.
  for (Record& r : ReadRecords(dir / "ships.txt", "ship")) {
    ShipRecord s;
    s.Set(ship::Model, r.Text("ship", 30, 30, true));
    s.Set(ship::Looks, r.Text("looks", 8, 8));
    s.Set(ship::Odds, static_cast<int16_t>(r.Number("odds", 0, 100, 50)));
    s.Set(ship::Availability, static_cast<int16_t>(r.Choice("sold to", {"everybody", "alliance", "maraken"}, 0)));
    s.Set(ship::Price, static_cast<int32_t>(r.Number("price", 0, INT32_MAX, 0)));
    s.Set(ship::AnsiName, r.Text("picture", 8, 8));
    s.Set(ship::MaxReactors, static_cast<int32_t>(r.Number("max reactors", 0, INT32_MAX, 0)));
    s.Set(ship::MaxFighters, static_cast<int32_t>(r.Number("max fighters", 0, INT32_MAX, 0)));
    s.Set(ship::MaxCargoSpaces, static_cast<int32_t>(r.Number("max cargo spaces", 0, INT32_MAX, 0)));
    s.Set(ship::MaxShields, static_cast<int32_t>(r.Number("max shields", 0, INT32_MAX, 0)));
    s.Set(ship::MaxTorpedoes, static_cast<int32_t>(r.Number("max torpedoes", 0, INT32_MAX, 0)));
    s.Set(ship::StartFighters, static_cast<int32_t>(r.Number("start fighters", 0, INT32_MAX, 0)));
    s.Set(ship::StartShields, static_cast<int32_t>(r.Number("start shields", 0, INT32_MAX, 0)));
    s.Set(ship::JumpsPerDay, static_cast<int32_t>(r.Number("jumps per day", 0, INT32_MAX, 0)));
    s.Set(ship::CargoBoughtWith, static_cast<int32_t>(r.Number("cargo bought with", 0, INT32_MAX, 0)));
    r.NoUnknownKeys();
    // Compared without case, so no spelling of the destroyed-ship mark can be a model.
    if (Lower(s.Get(ship::Model)) == Lower(kBlownUpShipModel))
      Fail(r.File(), r.Line(), "\"BLOWN UP\" marks a destroyed ship; it cannot be a model");
    u.ships.push_back(s);
  }
  // Players and NPCs need at least one model to name.
  if (u.ships.empty()) Fail("ships.txt", 0, "there is no ship");
}

// Planets are read in two passes: names first (players and IGMs refer to
// planets by name, planets refer to players as owners).
void ReadPlanets(Universe& u, std::vector<Record>& rs) {
  using namespace planet;
  // Runs after ReadUniverse has collected the player names, so an owner can become a player
  // number. The picture check needs ReadPictures to have run already.
  for (Record& r : rs) {
    PlanetRecord p;
    p.Set(Name, r.Text("planet", 45, 45, true));
    const auto description = r.Lines("description", 5, kDescriptionTyped, kScreenWidth);
    for (size_t i = 0; i < description.size(); ++i) p.Set(Description, static_cast<int>(i + 1), description[i]);
    p.Set(TradeCenterName, r.Text("trade center", 40, 40));
    const auto center = r.Lines("trade center description", 2, kDescriptionTyped, kScreenWidth);
    for (size_t i = 0; i < center.size(); ++i) p.Set(TradeCenterDescription, static_cast<int>(i + 1), center[i]);
    p.Set(TraderName, r.Text("trader", 40, 40));
    p.Set(TraderLooks, r.Text("trader looks", kFieldWidth, kFieldWidth));
    p.Set(TraderIsFemale, r.Choice("trader sex", {"male", "female"}, 0) == 1);

    // Every rate starts at 100, and the "rates" words overwrite the first ones in order. With
    // "rates: 90 110", rate 1 is 90, rate 2 is 110, and rates 3 onwards stay 100. Each rate is 1
    // to 999.
    for (int i = 1; i <= TradeRates.count; ++i) p.Set(TradeRates, i, int16_t{100});
    if (const Entry* e = r.Find("rates")) {
      const std::vector<std::string> words = Words(e->value);
      if (words.size() > static_cast<size_t>(TradeRates.count)) Fail(r.File(), e->line, "more than 40 rates");
      for (size_t i = 0; i < words.size(); ++i)
        p.Set(TradeRates, static_cast<int>(i + 1), static_cast<int16_t>(r.ParseNumber(*e, words[i], 1, 999)));
    }

    // Comma-separated and read without case. Each attribute only turns its flag on, so naming one
    // twice does no harm. An empty part between two commas is reported as an unknown attribute.
    if (const Entry* e = r.Find("attributes")) {
      std::string_view rest = e->value;
      while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string word = Lower(Trim(rest.substr(0, comma)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (word == "bank") p.Set(HasBank, true);
        else if (word == "alliance base") p.Set(AllianceBase, true);
        else if (word == "maraken base") p.Set(MarakenBase, true);
        else if (word == "dreamor temple") p.Set(DreamorTemple, true);
        else if (word == "gossip wall") p.Set(GossipWall, true);
        else if (word == "forbid eden warp") p.Set(ForbidEdenWarp, true);
        else if (word == "utopia defense") p.Set(UtopiaDefense, true);
        else if (word == "deleted") p.Set(Deleted, true);
        else Fail(r.File(), e->line, "unknown attribute \"" + word + "\"");
      }
    }
    p.Set(UtopianPowerUnits, static_cast<int16_t>(r.Number("utopian power units", 0, 32767, 0)));
    p.Set(UtopianFireLevel, static_cast<int16_t>(r.Number("utopian fire level", 0, 100, 0)));

    // Owner 0 is the alliance, -1 the Maraken, and 1 onwards a player's place in players.txt.
    // Without an "owner" key the field keeps the value the new record was made with.
    if (const Entry* e = r.Find("owner")) {
      const std::string who = Lower(e->value);
      if (who == "alliance") {
        p.Set(Owner, int16_t{0});
      } else if (who == "maraken") {
        p.Set(Owner, int16_t{-1});
      } else {
        const int n = IndexOf(u.playerNames, e->value);
        if (n == 0) Fail(r.File(), e->line, "the owner is alliance, maraken or a player's name in players.txt");
        p.Set(Owner, static_cast<int16_t>(n));
      }
    }
    p.Set(Population, static_cast<int32_t>(r.Number("population", 0, INT32_MAX, 0)));
    p.Set(Army, static_cast<int32_t>(r.Number("army", 0, INT32_MAX, 0)));
    p.Set(GrossIncomeToday, static_cast<int32_t>(r.Number("gross income today", 0, INT32_MAX, 0)));
    p.Set(TradesToday, static_cast<int32_t>(r.Number("trades today", 0, INT32_MAX, 0)));
    // The picture must already be in u.pictures, which is why ReadUniverse reads pictures before
    // planets. Numbers run from 1 to 999999.
    if (const Entry* e = r.Find("picture")) {
      const auto n = static_cast<int32_t>(r.ParseNumber(*e, e->value, 1, 999999));
      if (!u.pictures.count(n)) Fail(r.File(), e->line, "there is no pictures/P" + std::to_string(n) + ".txt");
      p.Set(GraphicNumber, n);
    }
    r.NoUnknownKeys();
    u.planets.push_back(p);
  }
}

void ReadPlayers(Universe& u, std::vector<Record>& rs) {
  using namespace player;
  // Each player's model is resolved against the ships already read. The "planet" key is resolved
  // against the planet names, so players may be read before or after the planet records.
  for (Record& r : rs) {
    PlayerRecord p;
    p.Set(Handle, r.Text("player", 25, 25, true));
    p.Set(RealName, r.Text("real name", 25, 25));
    p.Set(ShipName, r.Text("ship name", 25, 25));
    p.Set(Male, static_cast<uint8_t>(r.Choice("sex", {"female", "male"}, 1)));
    p.Set(player::Organization, static_cast<uint8_t>(r.Choice("organization", {"none", "alliance", "maraken"}, 0)));

    const Entry* model = r.Find("model");
    if (!model) Fail(r.File(), r.Line(), "this record needs \"model\" (a ship of ships.txt, or BLOWN UP)");
    ShipRecord hull;  // a destroyed ship carries no values
    // Compared exactly, with case: any other spelling is looked up in ships.txt. There, ShipNamed
    // finds no match, because ReadShips refuses that name as a model.
    if (model->value == kBlownUpShipModel) {
      LoadShipModel(p, hull, false);
      p.Set(ShipModel, kBlownUpShipModel);
      p.Set(BlownUpState, uint8_t{1});
    } else {
      hull = ShipNamed(u, r, *model);
      LoadShipModel(p, hull, true);
    }

    // What the ship carries fits in the ship.
    auto carried = [&](std::string_view key, int32_t max) {
      return static_cast<int32_t>(r.Number(key, 0, max, 0));
    };
    // Each amount runs from 0 to the hull's maximum. With max shields 500, "shields: 600" is
    // refused. For a destroyed ship the limits come from the default-made hull.
    p.Set(Shields, carried("shields", hull.Get(ship::MaxShields)));
    p.Set(Fighters, carried("fighters", hull.Get(ship::MaxFighters)));
    p.Set(CargoSpaces, carried("cargo spaces", hull.Get(ship::MaxCargoSpaces)));
    p.Set(Reactors, carried("reactors", hull.Get(ship::MaxReactors)));
    ReadCargo(u, r, p, Cargo);

    // The name must be one of planets.txt, without case.
    if (const Entry* e = r.Find("planet")) {
      const int n = IndexOf(u.planetNames, e->value);
      if (n == 0) Fail(r.File(), e->line, "no planet is called \"" + e->value + "\" in planets.txt");
      p.Set(CurrentPlanetNumber, n);
    } else {
      // Without "planet", the player starts on planet 1, the first record of planets.txt.
      p.Set(CurrentPlanetNumber, 1);
    }
    p.Set(HyperPower, static_cast<int32_t>(r.Number("hyper power", 0, INT32_MAX, 0)));
    p.Set(SpaceBucks, static_cast<int32_t>(r.Number("space bucks", 0, INT32_MAX, 0)));
    p.Set(BankBucks, static_cast<int32_t>(r.Number("bank bucks", 0, INT32_MAX, 0)));
    p.Set(Experience, static_cast<int32_t>(r.Number("experience", 0, INT32_MAX, 0)));
    // The player editor shows "days ago" as TIME.DAT's day minus this one.
    p.Set(LastPlayedDay, static_cast<int16_t>(r.Number("last played", 0, u.day, u.day)));
    p.Set(AllianceKills, static_cast<int32_t>(r.Number("alliance kills", 0, INT32_MAX, 0)));
    p.Set(MarakenKills, static_cast<int32_t>(r.Number("maraken kills", 0, INT32_MAX, 0)));
    p.Set(NeutralKills, static_cast<int32_t>(r.Number("neutral kills", 0, INT32_MAX, 0)));
    r.NoUnknownKeys();
    u.players.push_back(p);
  }
}

void ReadNpcs(Universe& u, const fs::path& dir) {
  using namespace npc;
  // An NPC's model is always looked up in ships.txt; its destroyed state comes from the "blown up"
  // key instead. Respect is resolved against the player names gathered by ReadUniverse.
  for (Record& r : ReadRecords(dir / "npcs.txt", "npc")) {
    NpcRecord n;
    n.Set(NpcName, r.Text("npc", 30, 30, true));
    n.Set(ShipName, r.Text("ship name", 30, 30));
    // The NPC editor shows each text as two rows of 80 columns.
    n.Set(BoastText, r.Text("boast", 160, 160, true));
    n.Set(FriendText, r.Text("friend", 160, 160, true));
    n.Set(UnderFireText, r.Text("under fire", 160, 160, true));
    n.Set(RunText, r.Text("run", 160, 160, true));
    n.Set(RunningText, r.Text("running", 160, 160, true));
    n.Set(Male, static_cast<uint8_t>(r.Choice("sex", {"female", "male"}, 1)));
    n.Set(npc::Organization, static_cast<uint8_t>(r.Choice("organization", {"freelance", "alliance", "maraken"}, 0)));

    const Entry* model = r.Find("model");
    if (!model) Fail(r.File(), r.Line(), "this record needs \"model\" (a ship of ships.txt)");
    const ShipRecord& hull = ShipNamed(u, r, *model);
    LoadShipModel(n, hull);

    // As for players, each carried amount runs from 0 to the model's maximum.
    n.Set(Shields, static_cast<int32_t>(r.Number("shields", 0, hull.Get(ship::MaxShields), 0)));
    n.Set(Fighters, static_cast<int32_t>(r.Number("fighters", 0, hull.Get(ship::MaxFighters), 0)));
    n.Set(CargoSpaces, static_cast<int32_t>(r.Number("cargo spaces", 0, hull.Get(ship::MaxCargoSpaces), 0)));
    n.Set(Reactors, static_cast<int32_t>(r.Number("reactors", 0, hull.Get(ship::MaxReactors), 0)));
    ReadCargo(u, r, n, Cargo);

    n.Set(Experience, static_cast<int32_t>(r.Number("experience", 0, INT32_MAX, 0)));
    n.Set(SpaceBucks, static_cast<int32_t>(r.Number("space bucks", 0, INT32_MAX, 0)));
    // Attitude and intelligence are 0 to 100, and each defaults to 50 when left out.
    n.Set(Attitude, static_cast<int32_t>(r.Number("attitude", 0, 100, 50)));
    n.Set(Intelligence, static_cast<int32_t>(r.Number("intelligence", 0, 100, 50)));
    n.Set(BlownUp, r.Choice("blown up", {"no", "yes"}, 0) == 1);
    // "none", without case, stores 0; any other value must name an item of the default catalogue.
    if (const Entry* e = r.Find("gift")) {
      n.Set(GiftPreference,
            static_cast<int16_t>(Lower(e->value) == "none" ? 0 : ItemNumber(u, r, e->line, e->value)));
    }
    if (const Entry* e = r.Find("respect")) {
      // Each "name level" pair sets the respect held for that player's number. For the second
      // player in players.txt with level 10, Respect[2] becomes 10. Levels are -128 to 127 to fit
      // int8_t.
      for (const auto& [who, level] : NamedNumbers(r, *e, -128, 127)) {
        const int player = IndexOf(u.playerNames, who);
        if (player == 0) Fail(r.File(), e->line, "no player is called \"" + who + "\" in players.txt");
        n.Set(Respect, player, static_cast<int8_t>(level));
      }
    }
    r.NoUnknownKeys();
    u.npcs.push_back(n);
  }
}

void ReadIgms(Universe& u, const fs::path& dir) {
  // Each record opens with "planet:", so Find below always has its entry. Several records may name
  // the same planet, and their IGMs all join one list of at most 8.
  for (Record& r : ReadRecords(dir / "igms.txt", "planet")) {
    // The opener appears once per record, since a second "planet:" line would start a new record.
    const Entry* at = r.Find("planet");
    const int planet = IndexOf(u.planetNames, at->value);
    if (planet == 0) Fail(r.File(), at->line, "no planet is called \"" + at->value + "\" in planets.txt");
    std::vector<std::string>& lines = u.igms[planet];
    for (const Entry* e : r.All("igm")) {
      std::vector<std::string> f;
      std::string_view rest = e->value;
      // Splits at every bar: "a | b" gives two fields, "a | b | NOSHOW" three, and a third bar
      // gives four, which is refused.
      for (;;) {
        const size_t bar = rest.find('|');
        f.push_back(Trim(rest.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        rest = rest.substr(bar + 1);
      }
      if (f.size() < 2 || f.size() > 3 || f[0].empty())
        Fail(r.File(), e->line, "an IGM is \"name | path | special\" (special may be left out)");
      // A missing special becomes empty, so every stored line has three fields.
      f.resize(3);
      if (f[0].size() > 40 || f[1].size() > 50 || f[2].size() > 40)
        Fail(r.File(), e->line, "an IGM's name and special hold 40 characters, its path 50");
      if (!f[2].empty() && f[2] != "NOLOCATION" && f[2] != "NOSHOW")
        Fail(r.File(), e->line, "the special field is empty, NOLOCATION or NOSHOW");
      // The count covers all records for this planet, because lines refers to the planet's shared
      // list.
      if (lines.size() == 8) Fail(r.File(), e->line, "a planet keeps at most 8 IGMs");
      // The blanks around the bars were trimmed, so "a | b" is stored as "a|b|".
      lines.push_back(f[0] + "|" + f[1] + "|" + f[2]);
    }
    r.NoUnknownKeys();
  }
}

void ReadPictures(Universe& u, const fs::path& dir) {
  const fs::path pictures = dir / "pictures";
  // Without a pictures directory there are no pictures, and any planet's "picture" key then fails.
  if (!fs::is_directory(pictures)) return;
  for (const fs::directory_entry& f : fs::directory_iterator(pictures)) {
    const std::string name = f.path().filename().string();
    const std::string where = "pictures/" + name;
    int32_t n = 0;
    const char* digits = name.c_str() + 1;
    auto [end, ec] = std::from_chars(digits, name.c_str() + name.size(), n);
    // The name must be P, digits, then exactly ".txt". "P12.txt" is picture 12. "p12.txt",
    // "P.txt", "P0.txt", "P-3.txt" and "P12.TXT" all fail.
    if (name[0] != 'P' || ec != std::errc() || end == digits || std::string_view(end) != ".txt" || n < 1)
      Fail(where, 0, "a picture file is named P<number>.txt");
    std::vector<std::string> lines = ReadLines(f.path());
    while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
    if (lines.size() > kPictureLines)
      Fail(where, static_cast<int>(kPictureLines + 1),
           "a picture has at most " + std::to_string(kPictureLines) + " lines (rows 8 to 13 of the picture screen)");
    // Tested on the parsed number, so "P12.txt" and "P012.txt" both stand for picture 12, and
    // whichever comes second is refused.
    if (u.pictures.count(n)) Fail(where, 0, "a second file for picture " + std::to_string(n));
    std::vector<std::string>& out = u.pictures[n];
    for (size_t i = 0; i < lines.size(); ++i) {
      const int lineNo = static_cast<int>(i + 1);
      std::string text = ToCp437(lines[i], where, lineNo);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      // In PLGRAPH.DAT a line starting "@#" opens the next picture or ends the library, as
      // WriteUniverse writes it.
      if (text.rfind("@#", 0) == 0) Fail(where, lineNo, "a line starting with @# would end the picture");
      // Measured after trailing blanks are removed, in CP437 bytes with colour codes included.
      if (text.size() > 255) Fail(where, lineNo, "a library line holds at most 255 characters");
      const size_t width = VisibleWidth(text, where, lineNo);
      if (width > kScreenWidth)
        Fail(where, lineNo, "the line is " + std::to_string(width) + " columns wide; at most " +
                                std::to_string(kScreenWidth) + " fit");
      out.push_back(text);
    }
  }
}

Universe ReadUniverse(const fs::path& dir) {
  // The order matters. Ships come before players and NPCs for their models, pictures before
  // planets, and both name lists before planets, players, NPCs and IGMs, because each reader
  // resolves names against what u already holds.
  Universe u;
  SetGameDefaults(u.catalogue);
  ReadGame(u, dir);
  ReadShips(u, dir);
  ReadPictures(u, dir);
  std::vector<Record> planets = ReadRecords(dir / "planets.txt", "planet");
  std::vector<Record> players = ReadRecords(dir / "players.txt", "player");
  // All("planet")[0] is the record's opening entry, which every record has; ReadPlanets and
  // ReadPlayers read that same entry again.
  for (Record& r : planets) u.planetNames.push_back(Lower(r.All("planet")[0]->value));
  for (Record& r : players) u.playerNames.push_back(Lower(r.All("player")[0]->value));
  // Checks each name against the ones before it, without case, since the names are stored lower
  // case. The fault points at the later record of a pair.
  auto unique = [](const std::vector<std::string>& names, const std::vector<Record>& rs) {
    for (size_t i = 0; i < names.size(); ++i)
      if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
          names.begin() + static_cast<std::ptrdiff_t>(i))
        Fail(rs[i].File(), rs[i].Line(), "the name \"" + names[i] + "\" is used twice");
  };
  unique(u.planetNames, planets);
  unique(u.playerNames, players);
  // Checked after the name lists are made and before any planet or player record is read.
  if (planets.empty()) Fail("planets.txt", 0, "there is no planet");
  if (planets.size() > 100) Fail("planets.txt", 0, "the IGM control looks at planets 1 to 100 only");
  if (players.size() > 200) Fail("players.txt", 0, "the NPCs' respect table has room for 200 players");
  ReadPlanets(u, planets);
  ReadPlayers(u, players);
  ReadNpcs(u, dir);
  ReadIgms(u, dir);
  return u;
}

// ---- Output ----------------------------------------------------------------

void WriteFile(const fs::path& path, const std::string& bytes) {
  // Closes the file before testing the stream, so a failure while flushing on close is also
  // reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) Fail(path.string(), 0, "cannot write the file");
}

template <class R>
std::string Concat(const std::vector<R>& records) {
  // Records are laid end to end with nothing between them, in vector order, so record n of the
  // file is element n-1.
  std::string bytes;
  for (const R& r : records) bytes.append(r.Bytes().begin(), r.Bytes().end());
  return bytes;
}

void WriteUniverse(const Universe& u, const fs::path& out) {
  // Also makes OUT_DIR itself. MAIL is made even when no planet has IGMs.
  fs::create_directories(out / "MAIL");
  WriteFile(out / "SHIP.DAT", Concat(u.ships));
  WriteFile(out / "PLANETS.ORG", Concat(u.planets));
  WriteFile(out / "ENEMIES.ORG", Concat(u.npcs));
  WriteFile(out / "TRADER.DAT", Concat(u.players));
  std::string library;
  // Pictures go out in increasing number, each as "@#P<n>" followed by its lines, all ending in
  // CRLF, and a lone "@#" ends the library. Picture 3 with the one line "x" gives
  // "@#P3\r\nx\r\n@#\r\n".
  for (const auto& [n, lines] : u.pictures) {
    library += "@#P" + std::to_string(n) + "\r\n";
    for (const std::string& l : lines) library += l + "\r\n";
  }
  library += "@#\r\n";
  WriteFile(out / "PLGRAPH.DAT", library);
  for (const auto& [planet, lines] : u.igms) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    // A planet whose records hold no "igm" line still has an entry, but it is empty and gets no
    // file.
    if (!text.empty()) WriteFile(out / "MAIL" / ("IGM" + std::to_string(planet) + ".DAT"), text);
  }
  // TIME.DAT holds only the day as decimal text and a CRLF.
  WriteFile(out / "TIME.DAT", std::to_string(u.day) + "\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A usage error also ends with code 1, the same as a fault in the sources.
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: make_demo SOURCE_DIR OUT_DIR\n"
                 "  Builds a new game directory OUT_DIR (PLANETS.ORG, ENEMIES.ORG, TRADER.DAT,\n"
                 "  SHIP.DAT, PLGRAPH.DAT, TIME.DAT, MAIL/IGM<n>.DAT) from the sources in\n"
                 "  SOURCE_DIR (see demo/README.md).  OUT_DIR must be new or empty.\n");
    return 1;
  }
  const fs::path source = argv[1], out = argv[2];
  try {
    // All sources are read and checked before OUT_DIR is looked at, so a faulty source leaves the
    // file system as it was.
    const Universe u = ReadUniverse(source);
    std::error_code ec;
    // The error_code overloads return false instead of throwing. If any test cannot be made, the
    // directory is taken as not empty and refused.
    if (fs::exists(out, ec) && !(fs::is_directory(out, ec) && fs::is_empty(out, ec)))
      Fail(out.string(), 0, "exists and is not an empty directory; make_demo makes new game directories only");
    WriteUniverse(u, out);
    // The IGM count is the number of planets with an entry in igms, counted even when that entry
    // has no lines.
    std::printf("made %s: %zu planets, %zu NPCs, %zu players, %zu ships, %zu pictures, IGMs on %zu planets\n",
                out.string().c_str(), u.planets.size(), u.npcs.size(), u.players.size(), u.ships.size(),
                u.pictures.size(), u.igms.size());
    return 0;
  } catch (const SourceError& e) {
    std::fprintf(stderr, "make_demo: %s\n", e.what());
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "make_demo: %s\n", e.what());
  } catch (const vosk::RunError& e) {
    std::fprintf(stderr, "make_demo: run-time error %d\n", e.number);
  }
  return 1;
}
