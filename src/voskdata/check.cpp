/*
 * Reads each game file through a Checker and collects findings as "where: what" lines. The Checker
 * resolves DOS names under the directory, splits record files into whole records and flags text
 * length bytes past a field's capacity. Settings, ships, both planet lists, players and both NPC
 * lists are checked for such lengths. They are also checked for numbers that point at ships,
 * players, planets, items or picture sections that the loaded files lack. MAIL IGM lists and NODE
 * files come last. A missing file adds no finding of its own; where another check needs its count,
 * that count is zero.
 */
#include "voskdata/check.hpp"

#include <charconv>
#include <optional>

#include "data/igm_file.hpp"
#include "data/node_file.hpp"
#include "platform/dos_path.hpp"
#include "voskdata/export.hpp"
#include "voskdata/record_keys.hpp"

namespace vosk::voskdata {

namespace fs = std::filesystem;

namespace {

// files and base are fixed for a run; findings grows in the order the checks run, and that order
// is what the caller gets back.
struct Checker {
  FileState& files;
  std::string base;
  std::vector<std::string> findings;

  void Add(const std::string& where, const std::string& what) { findings.push_back(where + ": " + what); }

  std::optional<std::string> Read(const std::string& dosName) {
    std::string bytes;
    // ReadWholeFile returns false only for a missing file, so nullopt means missing; a held or
    // unreadable file throws DataError out of CheckGameDir.
    if (!ReadWholeFile(files, ResolveDosPath(dosName, base), bytes)) return std::nullopt;
    return bytes;
  }

  // The whole records of a record file; a tail that is not a whole record is
  // a finding.
  template <class R>
  std::optional<std::vector<R>> Records(const std::string& name, const char* kind) {
    const std::optional<std::string> bytes = Read(name);
    if (!bytes) return std::nullopt;
    std::vector<R> out;
    size_t at = 0;
    // A 250-byte file of 100-byte ship records yields 2 records, leaving at 200. It gives the
    // finding "250 bytes, not a whole number of 100-byte ship records (50 bytes after ship 2)".
    for (; at + R::kSize <= bytes->size(); at += R::kSize) {
      typename R::Image image;
      std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(at), R::kSize, image.begin());
      out.emplace_back(image);
    }
    if (at != bytes->size())
      Add(name, std::to_string(bytes->size()) + " bytes, not a whole number of " + std::to_string(R::kSize) +
                    "-byte " + kind + " records (" + std::to_string(bytes->size() - at) + " bytes after " + kind +
                    " " + std::to_string(out.size()) + ")");
    return out;
  }

  // A length byte above the field's capacity: the game reads a text that
  // runs into the next field.
  template <class R>
  void Capacity(const std::string& where, const R& rec, StringField<R> f, const std::string& key) {
    // The byte at the field's offset is its length, so a value above capacity means the text
    // overruns into the next field.
    const uint8_t len = rec.Bytes()[f.offset];
    if (len > f.capacity)
      Add(where, "\"" + key + "\" has length " + std::to_string(len) + ", more than its field holds (" +
                     std::to_string(f.capacity) + ")");
  }
  template <class R>
  void Capacities(const std::string& where, const R& rec, const RecordKeys<R>& keys) {
    for (const TextKey<R>& k : keys.texts) Capacity(where, rec, k.field, k.key);
  }
};

template <class R, class F>
std::string Label(const std::string& file, const char* kind, size_t i, const R& rec, F name) {
  // Records are numbered from 1. The name goes through Presentable and ToUtf8 so that raw bytes
  // show as text.
  return file + " " + kind + " " + std::to_string(i + 1) + " \"" + ToUtf8(Presentable(rec.Get(name))) + "\"";
}

// The lines of a text file as the shared text reader sees them: CR LF, LF
// or CR end a line, a Ctrl-Z ends the text.
std::vector<std::string> TextLines(std::string_view text) {
  // With no Ctrl-Z, find gives npos and the whole text is kept.
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // A CR LF pair counts as one line end. "a\r\nb\rc" gives "a", "b", "c", while "a\n\nb" keeps
    // an empty middle line. A final line end adds no empty last line, because the loop stops on
    // empty text.
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return lines;
}

bool WholeNumber(std::string_view s) {
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars takes a leading minus but no plus, space or trailing character, so "9600" passes
  // and "9600 " or "" does not.
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

void CheckNode(Checker& c, const std::string& file, int32_t node, const std::string& bytes) {
  const std::vector<std::string> lines = TextLines(bytes);
  // A short file is one finding, yet every line check still runs; a missing line reads as empty
  // and so is also reported as wrong.
  if (lines.size() < kNodeLineCount)
    c.Add(file, std::to_string(lines.size()) + " lines; the game reads " + std::to_string(kNodeLineCount));
  // Lines are numbered from 1; any n past the end gives an empty string.
  auto line = [&](int n) { return static_cast<size_t>(n) <= lines.size() ? lines[static_cast<size_t>(n - 1)] : std::string(); };
  for (int n = 1; n <= kNodeLineCount && static_cast<size_t>(n) <= lines.size(); ++n)
    if (line(n).size() > kNodeLineLength)
      c.Add(file + " line " + std::to_string(n),
            std::to_string(line(n).size()) + " characters; the game reads the first " + std::to_string(kNodeLineLength));
  auto bad = [&](int n, const std::string& want) {
    c.Add(file + " line " + std::to_string(n), std::string("\"").append(ToUtf8(Presentable(line(n)))) + "\" where the game reads " + want);
  };
  if (line(1) != NodeHeader(node)) bad(1, "\"" + NodeHeader(node) + "\"");
  if (line(2).rfind("BBSNAME", 0) != 0) bad(2, "BBSNAME and the board's name");
  bool known = false;
  for (const BbsType& t : BbsTypes) known = known || line(3) == "BBSTYPE " + std::string(t.name);
  if (!known) bad(3, "BBSTYPE and one of the BBS types voskset offers");
  const std::string port = line(4);
  if (!(port == ";COMPORT 0" || (port.rfind("COMPORT ", 0) == 0 && WholeNumber(port.substr(8))) ||
        (!port.empty() && (port[0] == 'P' || port[0] == 'p'))))
    bad(4, "\";COMPORT 0\", COMPORT and a port number, or a port such as \"PORT1 03F8 4\"");
  const std::string fossil = line(5);
  if (fossil != ";FOSSIL" && fossil != "FOSSIL" && fossil != "XFOSSIL") bad(5, "\";FOSSIL\", \"FOSSIL\" or \"XFOSSIL\"");
  // The || stops before substr(9) unless the line starts with "LOCKBAUD ", so substr never runs on
  // a shorter line.
  if (line(6).rfind("LOCKBAUD ", 0) != 0 || !WholeNumber(line(6).substr(9))) bad(6, "LOCKBAUD and a speed");
  if (line(13).rfind("BBSDROP", 0) != 0) bad(13, "BBSDROP and the drop file's directory");
}

}  // namespace

std::vector<std::string> CheckGameDir(FileState& fs, const fs::path& dir) {
  // This throws before anything is read when the directory holds none of the checked files.
  RequireGameFiles(dir, CheckedFileNames());
  Checker c{fs, dir.string(), {}};

  std::optional<GameSettings> settings;
  if (const std::optional<std::string> bytes = c.Read("GAME.DAT")) {
    if (bytes->size() != GameSettings::kSize)
      c.Add("GAME.DAT", std::to_string(bytes->size()) + " bytes; the settings record is " +
                            std::to_string(GameSettings::kSize));
    // A longer GAME.DAT gets a size finding and is still checked from its first kSize bytes. A
    // shorter one gets only the size finding, and settings stays empty, so the ship-number checks
    // are skipped.
    if (bytes->size() >= GameSettings::kSize) {
      GameSettings::Image image;
      std::copy_n(bytes->begin(), GameSettings::kSize, image.begin());
      settings = GameSettings(image);
      c.Capacities("GAME.DAT", *settings, SettingsKeys());
    }
  }

  const auto ships = c.Records<ShipRecord>("SHIP.DAT", "ship");
  const auto players = c.Records<PlayerRecord>("TRADER.DAT", "player");
  const auto planetsDat = c.Records<PlanetRecord>("PLANETS.DAT", "planet");
  const auto planetsOrg = c.Records<PlanetRecord>("PLANETS.ORG", "planet");
  const auto npcsDat = c.Records<NpcRecord>("ENEMIES.DAT", "NPC");
  const auto npcsOrg = c.Records<NpcRecord>("ENEMIES.ORG", "NPC");
  const std::optional<std::string> library = c.Read("PLGRAPH.DAT");

  const size_t playerCount = players ? players->size() : 0;
  // The planets the players and IGM files are on: PLANETS.DAT, or the
  // templates in a game that voskset has not started yet.
  const auto& planets = planetsDat ? planetsDat : planetsOrg;
  const size_t planetCount = planets ? planets->size() : 0;

  if (settings && ships) {
    const std::pair<const char*, int32_t> handedOut[] = {
        {"StartShip", settings->Get(game::StartShip)}, {"BlownUpShip", settings->Get(game::BlownUpShip)}};
    // Ships are numbered from 1, so 0, a negative number or one above SHIP.DAT's count is a
    // finding.
    for (const auto& [name, n] : handedOut)
      if (n < 1 || static_cast<size_t>(n) > ships->size())
        c.Add("GAME.DAT", std::string(name) + " is ship " + std::to_string(n) + "; SHIP.DAT has ships 1 to " +
                              std::to_string(ships->size()));
  }
  if (ships)
    for (size_t i = 0; i < ships->size(); ++i)
      c.Capacities(Label("SHIP.DAT", "ship", i, (*ships)[i], ship::Model), (*ships)[i], ShipKeys());

  // Library sections as the planet editor finds them: the heading line,
  // letter case ignored.
  std::vector<std::string> sections;
  if (library)
    for (const std::string& l : TextLines(*library))
      if (l.rfind("@#", 0) == 0) sections.push_back(Lower(l.substr(2)));

  // Both planet files are checked when both exist, but planetCount comes only from the one chosen
  // above.
  for (const auto& [file, list] : {std::pair{"PLANETS.DAT", &planetsDat}, std::pair{"PLANETS.ORG", &planetsOrg}}) {
    if (!*list) continue;
    for (size_t i = 0; i < (*list)->size(); ++i) {
      const PlanetRecord& p = (**list)[i];
      const std::string where = Label(file, "planet", i, p, planet::Name);
      c.Capacities(where, p, PlanetKeys());
      for (int k = 1; k <= planet::Description.count; ++k)
        c.Capacity(where, p, planet::Description.Item(k), "description " + std::to_string(k));
      for (int k = 1; k <= planet::TradeCenterDescription.count; ++k)
        c.Capacity(where, p, planet::TradeCenterDescription.Item(k), "trade center description " + std::to_string(k));
      const int16_t owner = p.Get(planet::Owner);
      // Valid owners are -1 (Maraken), 0 (The Alliance) and 1 to the number of TRADER.DAT records;
      // with no TRADER.DAT only -1 and 0 pass.
      if (owner < -1 || (owner > 0 && static_cast<size_t>(owner) > playerCount))
        c.Add(where, "owner " + std::to_string(owner) + " is no player (TRADER.DAT has " + std::to_string(playerCount) +
                         "), nor The Alliance (0) or Maraken (-1)");
      const int32_t picture = p.Get(planet::GraphicNumber);
      if (!library)
        c.Add(where, "picture " + std::to_string(picture) + ", but there is no PLGRAPH.DAT");
      else if (std::find(sections.begin(), sections.end(), "p" + std::to_string(picture)) == sections.end())
        c.Add(where, "picture " + std::to_string(picture) + " has no section @#P" + std::to_string(picture) +
                         " in PLGRAPH.DAT");
    }
  }

  if (players)
    for (size_t i = 0; i < players->size(); ++i) {
      const PlayerRecord& p = (*players)[i];
      const std::string where = Label("TRADER.DAT", "player", i, p, player::Handle);
      c.Capacities(where, p, PlayerKeys());
      const int32_t at = p.Get(player::CurrentPlanetNumber);
      // Planet numbers run from 1 to planetCount, so with no planet file every player is reported.
      if (at < 1 || static_cast<size_t>(at) > planetCount)
        c.Add(where, "is on planet " + std::to_string(at) + ", which does not exist (" + std::to_string(planetCount) +
                         " planets)");
    }

  for (const auto& [file, list] : {std::pair{"ENEMIES.DAT", &npcsDat}, std::pair{"ENEMIES.ORG", &npcsOrg}}) {
    if (!*list) continue;
    for (size_t i = 0; i < (*list)->size(); ++i) {
      const NpcRecord& n = (**list)[i];
      const std::string where = Label(file, "NPC", i, n, npc::NpcName);
      c.Capacities(where, n, NpcKeys());
      const int16_t gift = n.Get(npc::GiftPreference);
      // 0 means no gift; 1 to Items::kCount are items.
      if (gift < 0 || gift > game::Items::kCount)
        c.Add(where, "gift preference " + std::to_string(gift) + " is no item (0 none, 1 to 40)");
      for (int k = 1; k <= npc::Respect.count; ++k)
        if (n.Get(npc::Respect, k) != 0 && static_cast<size_t>(k) > playerCount)
          c.Add(where, "respect " + std::to_string(n.Get(npc::Respect, k)) + " for player " + std::to_string(k) +
                           ", who does not exist (" + std::to_string(playerCount) + " players)");
    }
  }

  const std::string mail = ResolveDosPath("MAIL", c.base);
  for (const std::string& file : ListDosFiles(mail, "IGM*.DAT")) {
    // "IGM12.DAT" gives "12". "IGM.DAT" gives an empty string, which from_chars rejects, so that
    // file is skipped.
    const std::string digits = file.substr(3, file.size() - 7);
    int32_t n = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || p != digits.data() + digits.size()) continue;  // not a planet's list
    std::string bytes;
    // A file that goes missing between the listing and the read is passed over.
    if (!ReadWholeFile(fs, mail + "/" + file, bytes)) continue;
    const std::string where = "MAIL/" + file;
    if (n < 1 || static_cast<size_t>(n) > planetCount)
      c.Add(where, "the IGMs of planet " + std::to_string(n) + ", which does not exist (" +
                       std::to_string(planetCount) + " planets)");
    size_t entries = 0;
    // Empty lines take no IGM slot, so only non-empty lines are counted against kIgmSlotCount.
    for (const std::string& l : TextLines(bytes)) entries += l.empty() ? 0 : 1;
    if (entries > kIgmSlotCount)
      c.Add(where, std::to_string(entries) + " IGMs; the game and voskset read the first " + std::to_string(kIgmSlotCount));
  }

  for (const std::string& file : ListDosFiles(c.base, "NODE*.DAT")) {
    // "NODE3.DAT" gives "3". The to_string comparison below skips "NODE03.DAT", whose digits are
    // not exactly the number's.
    const std::string digits = file.substr(4, file.size() - 8);
    int32_t n = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || p != digits.data() + digits.size() || std::to_string(n) != digits) continue;
    std::string bytes;
    if (ReadWholeFile(fs, c.base + "/" + file, bytes)) CheckNode(c, file, n, bytes);
  }
  return c.findings;
}

}  // namespace vosk::voskdata
