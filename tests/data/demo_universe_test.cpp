// The demo game directory that `voskdata import --templates` builds from
// demo/universe: the files it writes, their record counts, the records read
// back through the layouts against the sources (read here with a reader of
// the test's own), the pictures and texts shown on the 80 x 25 screen, and
// the faults in a source that it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/library_screen.hpp"
#include "console/screen_writer.hpp"
#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "fileio/file_state.hpp"
#include "platform/cp437.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

namespace fs = std::filesystem;
using testing::TempGameDir;
using testing::WholeRecords;

// All tests here read the demo sources from this directory under the source tree.
const fs::path kSources = fs::path(VOSK_SOURCE_DIR) / "demo" / "universe";

// The status stays -1 when popen fails or the tool does not exit normally.
struct ToolRun {
  int status = -1;
  std::string output;  // standard output and standard error
};

// Wraps s in single quotes for the shell and writes each quote inside it as '\'' (close, escaped
// quote, reopen), so a path with blanks or quotes passes as one argument.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs voskdata import --templates from source into out. 2>&1 sends standard error into the same
// pipe, so output holds both in the order they were written.
ToolRun MakeDemo(const fs::path& source, const fs::path& out) {
  const std::string cmd = Quote(std::string(VOSK_BINARY_DIR) + "/voskdata") + " import --templates " + Quote(source.string()) +
                          " " + Quote(out.string()) + " 2>&1";
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// CP437 bytes of a record or a text file, as the UTF-8 text of the sources
// (the line ends of a text file stay line ends).
std::string Utf8(const std::string& cp437) {
  std::string s;
  for (unsigned char c : cp437) {
    // Line ends are kept as bytes, and every other byte goes through Cp437ToUtf8, so a record
    // compares directly with the UTF-8 source text.
    if (c == '\r' || c == '\n')
      s += static_cast<char>(c);
    else
      s += Cp437ToUtf8(c);
  }
  return s;
}

// ---- The test's own reading of the sources ---------------------------------

struct SourceRecord {
  // A multimap keeps repeated keys, such as several description lines, in the order they were
  // read.
  std::multimap<std::string, std::string> values;  // key (lower case) -> value

  // Returns the first value for the key, or empty when the key is absent. A present but blank key
  // also gives empty, so use Has to tell the two apart.
  std::string One(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  }
  std::vector<std::string> All(const std::string& key) const {
    std::vector<std::string> out;
    for (auto [it, end] = values.equal_range(key); it != end; ++it) out.push_back(it->second);
    return out;
  }
  bool Has(const std::string& key) const { return values.count(key) != 0; }
};

// Blanks and tabs are cut from both ends; a line of only blanks becomes empty.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Parses key: value lines, lower-casing the key. Each line whose key equals opener starts a new
// record and is stored in it, so One(opener) names the record. Blank lines and lines starting with
// # are skipped, and each key line must follow an opener line.
std::vector<SourceRecord> ReadSource(const std::string& file, const std::string& opener) {
  std::ifstream in(kSources / file);
  std::vector<SourceRecord> out;
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    std::string key = Trimmed(line.substr(0, colon));
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key == opener) out.emplace_back();
    out.back().values.emplace(key, Trimmed(line.substr(colon + 1)));
  }
  return out;
}

// Binary mode plus the CR strip makes CRLF and LF files read alike. Trailing blank lines are
// dropped so a final empty line doesn't count.
std::vector<std::string> FileLines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && Trimmed(lines.back()).empty()) lines.pop_back();
  return lines;
}

// ---- The built directory ----------------------------------------------------

class DemoUniverse : public ::testing::Test {
 protected:
  // The demo is built once for the whole suite into the demo subdirectory of a temporary game
  // directory; the tool's output is shown if it fails.
  static void SetUpTestSuite() {
    dir_ = new TempGameDir;
    const ToolRun r = MakeDemo(kSources, dir_->Path() / "demo");
    ASSERT_EQ(r.status, 0) << r.output;
  }
  static void TearDownTestSuite() {
    // Deleting the TempGameDir removes the built files with it.
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path Out() { return dir_->Path() / "demo"; }

  // Shared by every test in the suite, and set only between SetUpTestSuite and TearDownTestSuite.
  static inline TempGameDir* dir_ = nullptr;
  std::vector<SourceRecord> planets = ReadSource("planets.txt", "planet");
  std::vector<SourceRecord> npcs = ReadSource("npcs.txt", "npc");
  std::vector<SourceRecord> players = ReadSource("players.txt", "player");
  std::vector<SourceRecord> ships = ReadSource("ships.txt", "ship");
  // igms.txt uses planet as its opener, so each record gathers the igm lines of one planet.
  std::vector<SourceRecord> igms = ReadSource("igms.txt", "planet");
};

TEST_F(DemoUniverse, WritesTheStartingFilesOnlyWithOneRecordPerSourceRecord) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(Out()))
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), Out()).string());
  std::set<std::string> expected = {"PLANETS.ORG", "ENEMIES.ORG", "TRADER.DAT", "SHIP.DAT", "PLGRAPH.DAT", "TIME.DAT"};
  // Each planet with IGMs adds MAIL/IGMn.DAT, where n is its 1-based position in planets.txt; the
  // third planet gives IGM3.DAT.
  for (const SourceRecord& igm : igms) {
    const auto at = std::find_if(planets.begin(), planets.end(),
                                 [&](const SourceRecord& p) { return p.One("planet") == igm.One("planet"); });
    ASSERT_NE(at, planets.end()) << igm.One("planet");
    expected.insert("MAIL/IGM" + std::to_string(at - planets.begin() + 1) + ".DAT");
  }
  // PLANETS.DAT, ENEMIES.DAT, GAME.DAT and the node files are voskset's to make.
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(fs::is_directory(Out() / "MAIL"));

  // Each fixed-size file must be exactly record size times the source count, with no header,
  // padding or missing record.
  const std::pair<const char*, std::pair<size_t, size_t>> sizes[] = {
      {"PLANETS.ORG", {PlanetRecord::kSize, planets.size()}},
      {"ENEMIES.ORG", {NpcRecord::kSize, npcs.size()}},
      {"TRADER.DAT", {PlayerRecord::kSize, players.size()}},
      {"SHIP.DAT", {ShipRecord::kSize, ships.size()}},
  };
  for (const auto& [file, sizeAndCount] : sizes)
    EXPECT_EQ(fs::file_size(Out() / file), sizeAndCount.first * sizeAndCount.second) << file;
  // A small universe, but one worth looking at.
  EXPECT_GE(planets.size(), 10u);
  EXPECT_GE(npcs.size(), 8u);
  EXPECT_GE(players.size(), 3u);
  EXPECT_GE(ships.size(), 3u);
}

TEST_F(DemoUniverse, PlanetsReadBackAsTheirSources) {
  const auto records = WholeRecords<PlanetRecord>(Out() / "PLANETS.ORG");
  ASSERT_EQ(records.size(), planets.size());
  // The nth record must come from the nth source record, so source order is record order.
  for (size_t n = 0; n < records.size(); ++n) {
    const PlanetRecord& p = records[n];
    const SourceRecord& s = planets[n];
    SCOPED_TRACE(s.One("planet"));
    EXPECT_EQ(Utf8(p.Get(planet::Name)), s.One("planet"));
    const auto description = s.All("description");
    ASSERT_GE(description.size(), 1u);
    // There are five description slots and two trade center slots; any slot the source leaves
    // unused must read back empty.
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(Utf8(p.Get(planet::Description, i)), i <= int(description.size()) ? description[size_t(i - 1)] : "");
    EXPECT_NE(description[0].find('`'), std::string::npos) << "descriptions use colour codes";
    const auto center = s.All("trade center description");
    for (int i = 1; i <= 2; ++i)
      EXPECT_EQ(Utf8(p.Get(planet::TradeCenterDescription, i)), i <= int(center.size()) ? center[size_t(i - 1)] : "");
    EXPECT_EQ(Utf8(p.Get(planet::TradeCenterName)), s.One("trade center"));
    EXPECT_EQ(Utf8(p.Get(planet::TraderName)), s.One("trader"));
    EXPECT_EQ(Utf8(p.Get(planet::TraderLooks)), s.One("trader looks"));
    // A true flag comes from trader sex female, and deleted or bank appearing anywhere in the
    // attributes line.
    EXPECT_EQ(p.Get(planet::TraderIsFemale), s.One("trader sex") == "female");
    EXPECT_EQ(p.Get(planet::GraphicNumber), std::stoi(s.One("picture")));
    EXPECT_EQ(p.Get(planet::Deleted), s.One("attributes").find("deleted") != std::string::npos);
    EXPECT_EQ(p.Get(planet::HasBank), s.One("attributes").find("bank") != std::string::npos);

    // Rates is a blank-separated list of percentages. A planet gives none or all 19, each from 60
    // to 180, and every later item up to 40 reads 100.
    std::istringstream rates(s.One("rates"));
    int rate = 0, item = 0;
    while (rates >> rate) {
      ++item;
      EXPECT_EQ(p.Get(planet::TradeRates, item), rate) << "item " << item;
      EXPECT_TRUE(rate >= 60 && rate <= 180) << "item " << item << " trades at " << rate << "%";
    }
    EXPECT_TRUE(item == 0 || item == 19) << item << " rates";
    for (int i = item + 1; i <= 40; ++i) EXPECT_EQ(p.Get(planet::TradeRates, i), 100) << "item " << i;

    // alliance is stored as 0 and maraken as -1. Any other owner is a 1-based index into
    // players.txt, so the second player is stored as 2.
    const std::string owner = s.One("owner");
    if (owner == "alliance") {
      EXPECT_EQ(p.Get(planet::Owner), 0);
    } else if (owner == "maraken") {
      EXPECT_EQ(p.Get(planet::Owner), -1);
    } else {
      const int16_t n = p.Get(planet::Owner);
      ASSERT_TRUE(n >= 1 && n <= int(players.size())) << n;
      EXPECT_EQ(players[size_t(n - 1)].One("player"), owner);
    }
  }
}

TEST_F(DemoUniverse, ShipsReadBackAsTheirSourcesAndTheStartShipsExist) {
  const auto records = WholeRecords<ShipRecord>(Out() / "SHIP.DAT");
  ASSERT_EQ(records.size(), ships.size());
  for (size_t n = 0; n < records.size(); ++n) {
    SCOPED_TRACE(ships[n].One("ship"));
    EXPECT_EQ(Utf8(records[n].Get(ship::Model)), ships[n].One("ship"));
    EXPECT_EQ(Utf8(records[n].Get(ship::Looks)), ships[n].One("looks"));
    EXPECT_EQ(records[n].Get(ship::Price), std::stoi(ships[n].One("price")));
    EXPECT_EQ(records[n].Get(ship::MaxShields), std::stoi(ships[n].One("max shields")));
    EXPECT_EQ(records[n].Get(ship::CargoBoughtWith), std::stoi(ships[n].One("cargo bought with")));
  }
  // The default settings hand out ships 1 (new players) and 2 (blown up).
  GameSettings settings;
  SetGameDefaults(settings);
  // Both ship numbers in the defaults must be within the record count of SHIP.DAT.
  EXPECT_LE(settings.Get(game::StartShip), int(records.size()));
  EXPECT_LE(settings.Get(game::BlownUpShip), int(records.size()));
}

// The values that a trader takes from a ship model.
template <class R, class Fields>
void ExpectShipCopied(const R& trader, const ShipRecord& model, Fields f) {
  EXPECT_EQ(trader.Get(f.model), model.Get(ship::Model));
  EXPECT_EQ(trader.Get(f.odds), model.Get(ship::Odds));
  EXPECT_EQ(trader.Get(f.maxFighters), model.Get(ship::MaxFighters));
  EXPECT_EQ(trader.Get(f.maxHolds), model.Get(ship::MaxCargoSpaces));
  EXPECT_EQ(trader.Get(f.maxShields), model.Get(ship::MaxShields));
  EXPECT_EQ(trader.Get(f.maxReactors), model.Get(ship::MaxReactors));
  EXPECT_EQ(trader.Get(f.maxTorpedoes), model.Get(ship::MaxTorpedoes));
  EXPECT_EQ(trader.Get(f.jumps), model.Get(ship::JumpsPerDay));
  // Shields and fighters may be below the model's maxima; every other value must equal it.
  EXPECT_LE(trader.Get(f.shields), model.Get(ship::MaxShields));
  EXPECT_LE(trader.Get(f.fighters), model.Get(ship::MaxFighters));
}

// Holds the field keys of one record kind that carry ship values, so one check serves players and
// npcs; K supplies the key types for text and 16- and 32-bit numbers.
template <class K>
struct ShipFields {
  typename K::String model;
  typename K::Int16 odds;
  typename K::Int32 maxFighters, maxHolds, maxShields, maxReactors, maxTorpedoes, jumps, shields, fighters;
};
constexpr ShipFields<player::Kind> kPlayerShip{player::ShipModel,    player::ShipOdds,     player::MaxFighters,
                                               player::MaxHolds,     player::MaxShields,   player::MaxReactors,
                                               player::MaxTorpedoes, player::JumpsPerDay,  player::Shields,
                                               player::Fighters};
constexpr ShipFields<npc::Kind> kNpcShip{npc::ShipModel,    npc::ShipOdds,    npc::MaxFighters, npc::MaxHolds,
                                         npc::MaxShields,   npc::MaxReactors, npc::MaxTorpedoes,
                                         npc::JumpsPerDay,  npc::Shields,     npc::Fighters};

// Finds a model by its UTF-8 name. With no match, it records a failure and returns a default-built
// record so the caller can go on comparing.
const ShipRecord& ModelNamed(const std::vector<ShipRecord>& models, const std::string& name) {
  for (const ShipRecord& s : models)
    if (Utf8(s.Get(ship::Model)) == name) return s;
  static const ShipRecord none;
  ADD_FAILURE() << "no ship model " << name;
  return none;
}

// Returns the 1-based number of an item among the 40 default item names. An unknown name fails the
// test and returns 1.
int ItemNumber(const std::string& name) {
  GameSettings settings;
  SetGameDefaults(settings);
  for (int i = 1; i <= 40; ++i)
    if (settings.Get(game::Items::Name, i) == name) return i;
  ADD_FAILURE() << "no item " << name;
  return 1;
}

// "Jewel 8, Clothes Bundle 20" as item numbers and quantities.
std::map<int, int> CargoOf(const SourceRecord& s) {
  std::map<int, int> out;
  std::istringstream list(s.One("cargo"));
  std::string part;
  while (std::getline(list, part, ',')) {
    part = Trimmed(part);
    // The quantity follows the last blank, so a name with blanks stays whole: "Clothes Bundle 20"
    // splits into Clothes Bundle and 20. With no cargo key the map is empty, and all 40 slots must
    // be 0.
    const size_t blank = part.rfind(' ');
    out[ItemNumber(part.substr(0, blank))] = std::stoi(part.substr(blank + 1));
  }
  return out;
}

TEST_F(DemoUniverse, NpcsReadBackWithTheirTextsCargoAndShipModel) {
  const auto records = WholeRecords<NpcRecord>(Out() / "ENEMIES.ORG");
  const auto models = WholeRecords<ShipRecord>(Out() / "SHIP.DAT");
  ASSERT_EQ(records.size(), npcs.size());
  for (size_t n = 0; n < records.size(); ++n) {
    const NpcRecord& r = records[n];
    const SourceRecord& s = npcs[n];
    SCOPED_TRACE(s.One("npc"));
    EXPECT_EQ(Utf8(r.Get(npc::NpcName)), s.One("npc"));
    EXPECT_EQ(Utf8(r.Get(npc::ShipName)), s.One("ship name"));
    EXPECT_EQ(Utf8(r.Get(npc::BoastText)), s.One("boast"));
    EXPECT_EQ(Utf8(r.Get(npc::FriendText)), s.One("friend"));
    EXPECT_EQ(Utf8(r.Get(npc::UnderFireText)), s.One("under fire"));
    EXPECT_EQ(Utf8(r.Get(npc::RunText)), s.One("run"));
    EXPECT_EQ(Utf8(r.Get(npc::RunningText)), s.One("running"));
    // Every npc must have all five texts.
    for (const char* text : {"boast", "friend", "under fire", "run", "running"}) EXPECT_FALSE(s.One(text).empty()) << text;
    EXPECT_EQ(IsMale(r), s.One("sex") == "male");
    // An npc's ship values come from the SHIP.DAT record named by its model.
    ExpectShipCopied(r, ModelNamed(models, s.One("model")), kNpcShip);
    const std::map<int, int> cargo = CargoOf(s);
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(r.Get(npc::Cargo, i), cargo.count(i) ? cargo.at(i) : 0) << "item " << i;
    // The gift preference is checked only when the source gives one.
    if (s.Has("gift")) {
      EXPECT_EQ(r.Get(npc::GiftPreference), ItemNumber(s.One("gift")));
    }
  }
}

TEST_F(DemoUniverse, PlayersReadBackAndOneWasBlownUpOnTheDayScaleOfTimeDat) {
  const auto records = WholeRecords<PlayerRecord>(Out() / "TRADER.DAT");
  const auto models = WholeRecords<ShipRecord>(Out() / "SHIP.DAT");
  ASSERT_EQ(records.size(), players.size());
  // game.txt holds one record opened by its day line; TIME.DAT must be that day as text followed
  // by CRLF.
  const SourceRecord game = ReadSource("game.txt", "day").at(0);
  EXPECT_EQ(TempGameDir::ReadFile(Out() / "TIME.DAT"), game.One("day") + "\r\n");
  const int day = std::stoi(game.One("day"));

  int blownUp = 0;
  for (size_t n = 0; n < records.size(); ++n) {
    const PlayerRecord& r = records[n];
    const SourceRecord& s = players[n];
    SCOPED_TRACE(s.One("player"));
    EXPECT_EQ(Utf8(r.Get(player::Handle)), s.One("player"));
    EXPECT_EQ(Utf8(r.Get(player::RealName)), s.One("real name"));
    EXPECT_EQ(Utf8(r.Get(player::ShipName)), s.One("ship name"));
    EXPECT_EQ(r.Get(player::LastPlayedDay), std::stoi(s.One("last played")));
    // No player may have last played after the game's day.
    EXPECT_LE(r.Get(player::LastPlayedDay), day);
    const auto planet = std::find_if(planets.begin(), planets.end(),
                                     [&](const SourceRecord& p) { return p.One("planet") == s.One("planet"); });
    // The stored planet is the 1-based position in planets.txt of the planet the player's source
    // names.
    EXPECT_EQ(r.Get(player::CurrentPlanetNumber), planet - planets.begin() + 1);
    const std::map<int, int> cargo = CargoOf(s);
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(r.Get(player::Cargo, i), cargo.count(i) ? cargo.at(i) : 0) << "item " << i;
    // A player whose model is BLOWN UP keeps that text as the ship model and takes no ship values;
    // the demo has exactly one such player.
    if (s.One("model") == "BLOWN UP") {
      ++blownUp;
      EXPECT_TRUE(IsBlownUp(r));
      EXPECT_EQ(r.Get(player::ShipModel), "BLOWN UP");
    } else {
      EXPECT_FALSE(IsBlownUp(r));
      const ShipRecord& model = ModelNamed(models, s.One("model"));
      ExpectShipCopied(r, model, kPlayerShip);
      EXPECT_EQ(r.Get(player::ShipSymbol), model.Get(ship::Looks));
    }
  }
  EXPECT_EQ(blownUp, 1);
}

// PLGRAPH.DAT holds each picture in ascending number order behind an @#Pn line, with trailing
// blanks cut, CRLF line ends, and a closing bare @# line.
TEST_F(DemoUniverse, PicturesAndIgmListsAreTheSourceLinesWithCrLf) {
  const std::string library = TempGameDir::ReadFile(Out() / "PLGRAPH.DAT");
  std::string expected;
  std::set<int> numbers;
  for (const auto& e : fs::directory_iterator(kSources / "pictures"))
    numbers.insert(std::stoi(e.path().stem().string().substr(1)));
  for (int n : numbers) {
    expected += "@#P" + std::to_string(n) + "\r\n";
    for (std::string line : FileLines(kSources / "pictures" / (std::string("P").append(std::to_string(n)) + ".txt"))) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      expected += line + "\r\n";
    }
  }
  expected += "@#\r\n";
  EXPECT_EQ(Utf8(library), expected);
  // Each planet's picture number must have a picture file.
  for (const SourceRecord& p : planets) EXPECT_TRUE(numbers.count(std::stoi(p.One("picture")))) << p.One("planet");

  for (const SourceRecord& igm : igms) {
    const auto at = std::find_if(planets.begin(), planets.end(),
                                 [&](const SourceRecord& p) { return p.One("planet") == igm.One("planet"); });
    std::string lines;
    // Each igm entry is split on |, trimmed and padded or cut to three fields, then written as
    // a|b|c with CRLF; a single field x becomes x||.
    for (const std::string& entry : igm.All("igm")) {
      std::istringstream fields(entry);
      std::string f;
      std::vector<std::string> parts;
      while (std::getline(fields, f, '|')) parts.push_back(Trimmed(f));
      parts.resize(3);
      lines += parts[0] + "|" + parts[1] + "|" + parts[2] + "\r\n";
    }
    EXPECT_EQ(TempGameDir::ReadFile(Out() / "MAIL" / ("IGM" + std::to_string(at - planets.begin() + 1) + ".DAT")), lines);
  }
}

// Each picture as the planet editor shows it: from column 2 of row 8, with
// the "New # :" prompt on row 14; each description line from column 1.
TEST_F(DemoUniverse, PicturesAndDescriptionsFitTheScreen) {
  const auto records = WholeRecords<PlanetRecord>(Out() / "PLANETS.ORG");
  for (const PlanetRecord& p : records) {
    SCOPED_TRACE(p.Get(planet::Name));
    // A fresh ConsoleWorld for each planet, so nothing from the previous picture stays on screen.
    testing::ConsoleWorld w;
    FileState files(w.machine);
    w.screen.GotoXY(2, 8);
    ShowLibraryScreen(w.con, files, std::string("P").append(std::to_string(p.Get(planet::GraphicNumber))),
                      (Out() / "PLGRAPH.DAT").string(), false);
    // The picture must be found, start on row 8, leave the cursor no lower than row 14, and leave
    // rows 14 to 25 blank.
    EXPECT_EQ(w.Row(8).find("Cannot find"), std::string::npos) << w.Row(8);
    EXPECT_FALSE(w.Row(8).empty());
    EXPECT_LE(w.screen.CursorY(), 14) << "the picture runs into the prompt row";
    for (int y = 14; y <= 25; ++y) EXPECT_EQ(w.Row(y), "") << "row " << y;

    for (int i = 1; i <= 5; ++i) {
      // Each description line is written alone from column 1 of row 18. Ending on row 19 means it
      // took exactly one row.
      testing::ConsoleWorld d;
      d.screen.GotoXY(1, 18);
      ColorWriteLn(d.con, p.Get(planet::Description, i));
      EXPECT_EQ(d.screen.CursorY(), 19) << "description line " << i << " wraps";
    }
  }
}

// ---- Faults in the sources ---------------------------------------------------

TEST(DemoSources, AFaultIsNamedByFileAndLineAndNothingIsWritten) {
  // Each case names the source to change, the text added to it, and a piece of text the tool's
  // output must contain.
  struct Case {
    const char* what;
    const char* file;
    std::string text;  // appended to the file
    const char* message;
  };
  const Case cases[] = {
      {"unknown key", "planets.txt", "planet: Nowhere\ncolour: blue\n", "planets.txt:"},
      {"owner nobody", "planets.txt", "planet: Orphan\nowner: Nobody Here\n", "owner"},
      {"model not a ship", "npcs.txt",
       "npc: Ghost\nmodel: Galleon\nboast: b\nfriend: f\nunder fire: u\nrun: r\nrunning: g\n",
       "no ship model is called \"Galleon\""},
      {"more shields than the ship holds", "players.txt", "player: Tank\nmodel: Salvage Tug\nshields: 999999\n",
       "outside 0 to 150"},
      {"a line that would end the picture", "pictures/P12.txt", "title\n@#P3\n", "would end the picture"},
  };
  // Each case copies the whole source tree into its own temporary directory, so the shared sources
  // are never changed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempGameDir dir;
    const fs::path src = dir.Path() / "universe";
    fs::copy(kSources, src, fs::copy_options::recursive);
    // A picture file is replaced outright. A text file gets the text appended after a newline, so
    // its opener line starts a new record.
    if (std::string(c.file).rfind("pictures/", 0) == 0)
      TempGameDir::WriteFile(src / c.file, c.text);
    else
      std::ofstream(src / c.file, std::ios::app) << "\n" << c.text;
    const ToolRun r = MakeDemo(src, dir.Path() / "out");
    // Exit status 2 marks a refused source. The output must name the file and the message, and the
    // output directory must not exist.
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.file), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.Path() / "out"));
  }
}

// What fits the records but not the screens that show it is built, with a
// warning naming the place.
TEST(DemoSources, WhatDoesNotFitTheScreenIsWarnedAbout) {
  // The `% code takes no column, so the description shows 79 columns.
  const std::pair<std::pair<const char*, std::string>, const char*> cases[] = {
      {{"planets.txt", "planet: Wide\ndescription: `%" + std::string(79, 'w') + "\n"}, "79 columns on the screen"},
      {{"players.txt", "player: Seer\nmodel: Dart Skiff\nlast played: 9999\n"}, "after the game's day"},
      {{"pictures/P12.txt", "one\ntwo\nthree\nfour\nfive\nsix\nseven\n"}, "more than 6 lines"},
      {{"pictures/P12.txt", "`cboom\n"}, "clears the screen"},
  };
  // These sources must still build with status 0, and the output must carry "warning: " followed
  // by the file name and a colon.
  for (const auto& [change, message] : cases) {
    SCOPED_TRACE(message);
    TempGameDir dir;
    const fs::path src = dir.Path() / "universe";
    fs::copy(kSources, src, fs::copy_options::recursive);
    if (std::string(change.first).rfind("pictures/", 0) == 0)
      TempGameDir::WriteFile(src / change.first, change.second);
    else
      std::ofstream(src / change.first, std::ios::app) << "\n" << change.second;
    const ToolRun r = MakeDemo(src, dir.Path() / "out");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(std::string("warning: ") + change.first + ":"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
  }
}

// Into an existing game directory, the files the sources make are replaced
// and every other file is left as it was.
TEST(DemoSources, AnExistingGameKeepsTheFilesTheSourcesDoNotMake) {
  // TRADER.DAT, which the sources make, must be rewritten as whole player records, while GAME.DAT,
  // which they don't make, keeps its text.
  TempGameDir dir;
  TempGameDir::WriteFile(dir.Path() / "TRADER.DAT", "players of a running game");
  TempGameDir::WriteFile(dir.Path() / "GAME.DAT", "settings of a running game");
  const ToolRun r = MakeDemo(kSources, dir.Path());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(fs::file_size(dir.Path() / "TRADER.DAT") % PlayerRecord::kSize, 0u);
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "GAME.DAT"), "settings of a running game");
  EXPECT_TRUE(fs::exists(dir.Path() / "PLANETS.ORG"));
}

}  // namespace
}  // namespace vosk
