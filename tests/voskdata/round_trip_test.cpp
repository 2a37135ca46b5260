// Export then import gives the very files; import then export the very text:
// over the demo, over records of random bytes, and through the program on
// disk.
#include <random>

#include "voskdata/export.hpp"
#include "voskdata/game_files.hpp"
#include "voskdata_fixture.hpp"

namespace vosk {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::Snapshot;
using testing::TempGameDir;
using voskdata::GameFiles;
using voskdata::ParseSources;
using voskdata::RenderSources;
using voskdata::SourceFiles;

TEST(RoundTrip, TheDemoGoesOutAndBackByteForByteAndItsTextIsStable) {
  TempGameDir dir;
  const fs::path game = dir.Path() / "game", text = dir.Path() / "text", again = dir.Path() / "again",
                 text2 = dir.Path() / "text2";
  ASSERT_EQ(RunTool({"import", "--templates", testing::kDemoSources.string(), game.string()}).code, 0);
  const auto r = RunTool({"export", "--templates", game.string(), text.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(RunTool({"import", "--templates", text.string(), again.string()}).code, 0);
  EXPECT_EQ(Snapshot(again), Snapshot(game));
  ASSERT_EQ(RunTool({"export", "--templates", again.string(), text2.string()}).code, 0);
  EXPECT_EQ(Snapshot(text2), Snapshot(text));

  // The demo's records need no reserved lines: its text is all keys.
  for (const auto& [name, content] : Snapshot(text)) EXPECT_EQ(content.find("\nreserved "), std::string::npos) << name;
  EXPECT_TRUE(fs::exists(text / "pictures" / "P1.txt"));
}

template <class R>
std::vector<R> RandomRecords(std::mt19937& rng, size_t count) {
  std::vector<R> out(count);
  for (R& r : out)
    for (uint8_t& b : r.Bytes()) b = static_cast<uint8_t>(rng());
  return out;
}

std::string RandomBytes(std::mt19937& rng, size_t size) {
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A game of random bytes: every field, length byte, Boolean and reserved
// stretch takes any value.
GameFiles RandomGame(unsigned seed) {
  std::mt19937 rng(seed);
  GameFiles g;
  g.templates = seed % 2 == 0;
  g.settings = RandomRecords<GameSettings>(rng, 1)[0];
  g.time = RandomBytes(rng, 7);
  g.ships = RandomRecords<ShipRecord>(rng, 3);
  g.planets = RandomRecords<PlanetRecord>(rng, 4);
  g.npcs = RandomRecords<NpcRecord>(rng, 3);
  g.players = RandomRecords<PlayerRecord>(rng, 3);
  g.igms[2] = RandomBytes(rng, 40);
  g.igms[77] = "A|B|\r\nname only\r\n\r\nx|y|NOSHOW\r\n";
  g.library = RandomBytes(rng, 300);
  return g;
}

TEST(RoundTrip, RandomRecordsComeBackExactlyAndTheirTextIsStable) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const GameFiles g = RandomGame(seed);
    const SourceFiles text = RenderSources(g);
    std::vector<std::string> warnings;
    const GameFiles back = ParseSources(text, g.templates, warnings);
    EXPECT_TRUE(back == g);
    EXPECT_EQ(RenderSources(back), text);
  }
}

// Readable records whose reserved stretches and text tails hold bytes: the
// keys stay readable, the bytes ride along.
TEST(RoundTrip, ReservedBytesAndTextTailsRideAlongWithReadableKeys) {
  GameFiles g;
  g.players.emplace(1);
  PlayerRecord& p = (*g.players)[0];
  p.Set(player::Handle, "Starling the Second");
  p.Set(player::Handle, "Starling");  // the rest of the old name stays behind the text
  p.Bytes()[player::Reserved78.offset + 5] = 0xAB;
  p.Set(player::CurrentPlanetNumber, 3);
  g.ships.emplace(1);
  SetDefaultShipModel((*g.ships)[0]);
  (*g.ships)[0].Set(ship::Model, std::string("Scow\x1b", 5));  // a byte no value line carries

  const SourceFiles text = RenderSources(g);
  const std::string& players = text.at("players.txt");
  EXPECT_NE(players.find("\nplayer: Starling\n"), std::string::npos) << players;
  EXPECT_NE(players.find("\nplayer bytes: 08"), std::string::npos) << players;
  EXPECT_NE(players.find("\nreserved 83: ab\n"), std::string::npos) << players;
  EXPECT_NE(players.find("\nplanet: #3\n"), std::string::npos) << players;
  EXPECT_NE(text.at("ships.txt").find("\nship: Scow?\n"), std::string::npos);
  std::vector<std::string> warnings;
  EXPECT_TRUE(ParseSources(text, false, warnings) == g);

  // A name changed by hand wins over the bytes kept for the old one.
  SourceFiles edited = text;
  std::string& t = edited["players.txt"];
  t.replace(t.find("player: Starling"), 16, "player: Starling the Third");
  const GameFiles back = ParseSources(edited, false, warnings);
  EXPECT_EQ((*back.players)[0].Get(player::Handle), "Starling the Third");
  EXPECT_EQ((*back.players)[0].Bytes()[player::Reserved78.offset + 5], 0xAB);
}

TEST(RoundTrip, RandomFilesOnDiskGoOutAndBackThroughTheProgram) {
  TempGameDir dir;
  const GameFiles g = RandomGame(99);
  const fs::path game = dir.Path() / "game", text = dir.Path() / "text", again = dir.Path() / "again";
  {
    // The whole game in memory, written and read back.
    testing::FakeMachine m;
    FileState files(m);
    EXPECT_EQ(voskdata::WriteGameDir(files, game, g).size(), voskdata::FileImages(g).size());
    for (const auto& [name, bytes] : voskdata::FileImages(g)) {
      std::string path = name;
      std::replace(path.begin(), path.end(), '\\', '/');
      EXPECT_EQ(TempGameDir::ReadFile(game / path), bytes) << name;
    }
    std::vector<std::string> warnings;
    EXPECT_TRUE(voskdata::ReadGameDir(files, game, g.templates, warnings) == g);
  }
  const std::string flag = g.templates ? "--templates" : "";
  std::vector<std::string> exportArgs = {"export", game.string(), text.string()};
  std::vector<std::string> importArgs = {"import", text.string(), again.string()};
  if (g.templates) {
    exportArgs.insert(exportArgs.begin() + 1, "--templates");
    importArgs.insert(importArgs.begin() + 1, "--templates");
  }
  const auto out = RunTool(exportArgs);
  ASSERT_EQ(out.code, 0) << out.err;
  const auto in = RunTool(importArgs);
  ASSERT_EQ(in.code, 0) << in.err;
  EXPECT_EQ(Snapshot(again), Snapshot(game));
}

// TIME.DAT in the forms the game and older tools leave: only the game's own
// form is "day:", every other keeps its exact bytes.
TEST(RoundTrip, TimeDatComesBackByteForByteInEachForm) {
  const std::pair<std::string, std::string> cases[] = {
      {"12", "time file: 3132"},     {"12\n", "time file: 31320a"},         {"0012\r\n", "time file: 303031320d0a"},
      {"12x\r\n", "time file: 3132780d0a"}, {"28\r\n", "day: 28"},
  };
  for (const auto& [bytes, line] : cases) {
    SCOPED_TRACE(line);
    GameFiles g;
    g.time = bytes;
    const SourceFiles text = RenderSources(g);
    EXPECT_NE(text.at("game.txt").find("\n" + line + "\n"), std::string::npos) << text.at("game.txt");
    std::vector<std::string> warnings;
    EXPECT_EQ(ParseSources(text, false, warnings).time, bytes);
  }
}

// voskset's Add planets copies planet 1, name included: a name that finds
// two records is never used as a reference, the number is.
TEST(RoundTrip, RecordsSharingANameAreReferredToByNumber) {
  TempGameDir dir;
  const fs::path game = dir.Path() / "game", text = dir.Path() / "text", again = dir.Path() / "again";
  ASSERT_EQ(RunTool({"import", "--templates", testing::kDemoSources.string(), game.string()}).code, 0);
  std::string planets = TempGameDir::ReadFile(game / "PLANETS.ORG");
  planets += planets.substr(0, PlanetRecord::kSize);
  TempGameDir::WriteFile(game / "PLANETS.ORG", planets);
  const int copy = static_cast<int>(planets.size() / PlanetRecord::kSize);
  auto players = testing::WholeRecords<PlayerRecord>(game / "TRADER.DAT");
  players[0].Set(player::CurrentPlanetNumber, copy);
  players[1].Set(player::Handle, players[0].Get(player::Handle));
  std::string trader;
  for (const PlayerRecord& p : players) trader.append(p.Bytes().begin(), p.Bytes().end());
  TempGameDir::WriteFile(game / "TRADER.DAT", trader);
  TempGameDir::WriteFile(game / "MAIL" / ("IGM" + std::to_string(copy) + ".DAT"), "Copy|C.BAT|\r\n");

  const auto out = RunTool({"export", "--templates", game.string(), text.string()});
  ASSERT_EQ(out.code, 0) << out.err;
  const std::string playersTxt = TempGameDir::ReadFile(text / "players.txt");
  const std::string igmsTxt = TempGameDir::ReadFile(text / "igms.txt");
  EXPECT_NE(playersTxt.find("\nplanet: #" + std::to_string(copy) + "\n"), std::string::npos) << playersTxt;
  EXPECT_NE(igmsTxt.find("\nplanet: #1\n"), std::string::npos) << igmsTxt;
  EXPECT_NE(igmsTxt.find("\nplanet: #" + std::to_string(copy) + "\n"), std::string::npos) << igmsTxt;
  EXPECT_NE(TempGameDir::ReadFile(text / "npcs.txt").find("#1 20"), std::string::npos);  // respect
  const auto in = RunTool({"import", "--templates", text.string(), again.string()});
  ASSERT_EQ(in.code, 0) << in.err;
  EXPECT_EQ(Snapshot(again), Snapshot(game));
}

// Records are read and written a buffer at a time: files many buffers long,
// records across the buffers' edges, CR LF line ends as an editor may leave
// them, all come back exactly.
TEST(RoundTrip, GamesLargerThanTheReadBuffersGoOutAndBackThroughTheProgram) {
  TempGameDir dir;
  std::mt19937 rng(7);
  GameFiles g;
  g.planets = RandomRecords<PlanetRecord>(rng, 40);
  g.players = RandomRecords<PlayerRecord>(rng, 150);
  g.npcs = RandomRecords<NpcRecord>(rng, 60);
  const fs::path game = dir.Path() / "game", text = dir.Path() / "text", again = dir.Path() / "again";
  fs::create_directories(game);
  for (const auto& [name, bytes] : voskdata::FileImages(g)) TempGameDir::WriteFile(game / name, bytes);
  ASSERT_EQ(RunTool({"export", game.string(), text.string()}).code, 0);
  ASSERT_GT(fs::file_size(text / "players.txt"), 4 * 65536u);
  std::string crlf;
  for (char c : TempGameDir::ReadFile(text / "npcs.txt")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  TempGameDir::WriteFile(text / "npcs.txt", crlf);
  const auto in = RunTool({"import", text.string(), again.string()});
  ASSERT_EQ(in.code, 0) << in.err;
  EXPECT_EQ(Snapshot(again), Snapshot(game));
}

// An import writes only what differs from what the game holds: nothing for
// the sources of the very game, one record for one edit.
TEST(RoundTrip, AnImportWritesOnlyWhatDiffers) {
  TempGameDir dir;
  const fs::path game = dir.Path() / "game", text = dir.Path() / "text";
  ASSERT_EQ(RunTool({"import", "--templates", testing::kDemoSources.string(), game.string()}).code, 0);
  ASSERT_EQ(RunTool({"export", "--templates", game.string(), text.string()}).code, 0);
  const auto same = RunTool({"import", "--templates", text.string(), game.string()});
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(same.out, "imported " + text.string() + " into " + game.string() + ": nothing differed\n");

  std::string planets = TempGameDir::ReadFile(text / "planets.txt");
  const size_t at = planets.find("\npopulation: ", planets.find("\nplanet: ", planets.find("\nplanet: ") + 1));
  planets.insert(at + 13, "1");  // the second planet's population
  TempGameDir::WriteFile(text / "planets.txt", planets);
  const std::string before = TempGameDir::ReadFile(game / "PLANETS.ORG");
  const auto one = RunTool({"import", "--templates", text.string(), game.string()});
  EXPECT_EQ(one.out, "imported " + text.string() + " into " + game.string() + ": PLANETS.ORG\n");
  const std::string after = TempGameDir::ReadFile(game / "PLANETS.ORG");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, PlanetRecord::kSize), before.substr(0, PlanetRecord::kSize));
  EXPECT_NE(after.substr(PlanetRecord::kSize, PlanetRecord::kSize), before.substr(PlanetRecord::kSize, PlanetRecord::kSize));
  EXPECT_EQ(after.substr(2 * PlanetRecord::kSize), before.substr(2 * PlanetRecord::kSize));
}

// A second export into the same directory leaves no source behind that the
// game no longer has.
TEST(RoundTrip, ExportRemovesTheSourcesOfFilesTheGameNoLongerHas) {
  TempGameDir dir;
  const fs::path game = dir.Path() / "game", text = dir.Path() / "text";
  ASSERT_EQ(RunTool({"import", "--templates", testing::kDemoSources.string(), game.string()}).code, 0);
  ASSERT_EQ(RunTool({"export", "--templates", game.string(), text.string()}).code, 0);
  fs::remove(game / "PLGRAPH.DAT");
  fs::remove(game / "TIME.DAT");
  ASSERT_EQ(RunTool({"export", "--templates", game.string(), text.string()}).code, 0);
  EXPECT_FALSE(fs::exists(text / "game.txt"));
  EXPECT_FALSE(fs::exists(text / "pictures" / "P1.txt"));
  EXPECT_TRUE(fs::exists(text / "planets.txt"));
}

}  // namespace
}  // namespace vosk
