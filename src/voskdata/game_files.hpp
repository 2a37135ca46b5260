// A game directory's files as voskdata moves them: the records and texts
// that `import` writes and `export` reads.  A file that is not there is
// absent here too (an empty optional), so each direction touches exactly the
// files the other gave it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "voskdata/source_text.hpp"

namespace vosk::voskdata {

struct GameFiles {
  // The planets and NPCs are the templates PLANETS.ORG and ENEMIES.ORG
  // instead of PLANETS.DAT and ENEMIES.DAT.
  bool templates = false;
  std::optional<GameSettings> settings;             // GAME.DAT
  std::optional<std::string> time;                  // TIME.DAT, its bytes
  std::optional<std::vector<ShipRecord>> ships;     // SHIP.DAT
  std::optional<std::vector<PlanetRecord>> planets;  // PLANETS.DAT / .ORG
  std::optional<std::vector<NpcRecord>> npcs;       // ENEMIES.DAT / .ORG
  std::optional<std::vector<PlayerRecord>> players;  // TRADER.DAT
  std::map<int32_t, std::string> igms;              // planet -> MAIL\IGMn.DAT bytes
  std::optional<std::string> library;               // PLGRAPH.DAT bytes

  bool operator==(const GameFiles&) const = default;
};

// Each file's DOS name and bytes, in a fixed order.
std::vector<std::pair<std::string, std::string>> FileImages(const GameFiles& g);

const char* PlanetsName(bool templates);
const char* NpcsName(bool templates);

// Reads the sources record by record, so that a big game is never held
// whole.  The small sources (game.txt, settings.txt, ships.txt, pictures/)
// come first, then the names of the planets and players (NamesIn), then the
// records of planets.txt, players.txt and npcs.txt one at a time, then
// igms.txt.  A fault is a SourceError naming its file and line; warnings are
// added as "file:line: what".
class SourceParser {
 public:
  SourceParser(bool templates, std::vector<std::string>& warnings);
  ~SourceParser();
  SourceParser(const SourceParser&) = delete;
  SourceParser& operator=(const SourceParser&) = delete;

  // game.txt, settings.txt, ships.txt and the pictures of `s` into `g`.
  void ReadWhole(const SourceFiles& s, GameFiles& g);
  // The names the records are found by, lower case, in record order.
  void SetNames(const std::vector<std::string>& planets, const std::vector<std::string>& players);
  // One record.  `start`, where given, stands for what the record's
  // reserved lines give: the record is read over it instead of over zeros.
  PlanetRecord Planet(Record& r, const PlanetRecord* start = nullptr) const;
  PlayerRecord Player(Record& r, const PlayerRecord* start = nullptr) const;
  NpcRecord Npc(Record& r, const NpcRecord* start = nullptr) const;
  // igms.txt (null: none) into g.igms.
  void ReadIgms(const std::string* text, GameFiles& g) const;

  struct Context;

 private:
  std::unique_ptr<Context> c_;
};

// The value of every `opener` line of a source, lower case: the names of
// its records, in order.
std::vector<std::string> NamesIn(const std::string& file, LineReader& lines, std::string_view opener);

// Reads the sources into the files they make.  A fault of the sources is a
// SourceError naming its file and line; what the game can hold but a screen
// would show badly (a description wider than the screen, a picture taller
// than its place) is added to `warnings` as "file:line: what".
GameFiles ParseSources(const SourceFiles& sources, bool templates, std::vector<std::string>& warnings);

// The names of the source files, in the order they are read and written.
inline constexpr const char* kGameTxt = "game.txt";
inline constexpr const char* kSettingsTxt = "settings.txt";
inline constexpr const char* kShipsTxt = "ships.txt";
inline constexpr const char* kPlanetsTxt = "planets.txt";
inline constexpr const char* kPlayersTxt = "players.txt";
inline constexpr const char* kNpcsTxt = "npcs.txt";
inline constexpr const char* kIgmsTxt = "igms.txt";
inline constexpr const char* kPicturesDir = "pictures";
// The screen library kept as it is, when its pictures cannot be text files.
inline constexpr const char* kLibraryCopy = "pictures/PLGRAPH.DAT";

}  // namespace vosk::voskdata
