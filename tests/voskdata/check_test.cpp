// check: the demo game, as voskset's first run leaves it, is clean; a game
// seeded with one fault of each kind gives one line for each, naming the
// file and the record; check never writes.
#include "data/game_settings.hpp"
#include "data/node_file.hpp"
#include "data/planet_record.hpp"
#include "data/trader_records.hpp"
#include "voskdata_fixture.hpp"

namespace vosk {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::Snapshot;
using testing::TempGameDir;
using testing::WholeRecords;
using testing::WriteWholeRecords;

std::string NodeText(const NodeLines& lines, int count = kNodeLineCount) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += lines[n] + "\r\n";
  return text;
}

// The demo game with the files voskset's first run adds: the working copies
// of the templates, GAME.DAT from the defaults, a node file.
struct StartedDemo {
  // Declared before `game`, which is initialised from dir.Path(); members are built in declaration
  // order, so moving it below `game` would read a directory not yet made.
  TempGameDir dir;
  fs::path game = dir.Path() / "game";
  NodeLines node;

  // Builds the state in order: import makes the templates, the two .ORG files are copied to their
  // working .DAT names, GAME.DAT is written from SetGameDefaults, and NODE1.DAT from a node-1
  // header plus SetNodeDefaults. Tests then change `node` and rewrite it through NodeText.
  StartedDemo() {
    EXPECT_EQ(RunTool({"import", "--templates", testing::kDemoSources.string(), game.string()}).code, 0);
    fs::copy_file(game / "PLANETS.ORG", game / "PLANETS.DAT");
    fs::copy_file(game / "ENEMIES.ORG", game / "ENEMIES.DAT");
    GameSettings settings;
    SetGameDefaults(settings);
    TempGameDir::WriteFile(game / "GAME.DAT", std::string(settings.Bytes().begin(), settings.Bytes().end()));
    node[1] = NodeHeader(1);
    SetNodeDefaults(node);
    TempGameDir::WriteFile(game / "NODE1.DAT", NodeText(node));
  }
};

// A game exactly as StartedDemo leaves it must give exit code 0 and print nothing on either
// stream.
TEST(Check, TheDemoGameIsClean) {
  StartedDemo demo;
  const auto r = RunTool({"check", demo.game.string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(Check, EachFaultGivesOneLineWithItsFileAndRecordAndNothingIsWritten) {
  StartedDemo demo;
  const fs::path g = demo.game;

  // Ten stray bytes after four whole ships: 4 × 146 = 584, plus 10 gives the 594 bytes the first
  // expected line names.
  TempGameDir::WriteFile(g / "SHIP.DAT", TempGameDir::ReadFile(g / "SHIP.DAT") + std::string(10, 'x'));
  auto settings = WholeRecords<GameSettings>(g / "GAME.DAT");
  // Ship 9 where SHIP.DAT has ships 1 to 4.
  settings[0].Set(game::StartShip, 9);
  WriteWholeRecords(g / "GAME.DAT", settings);
  auto planets = WholeRecords<PlanetRecord>(g / "PLANETS.DAT");
  // Index 1 is planet 2 in the messages, which count records from 1; owner 42 is past the 4
  // players of TRADER.DAT.
  planets[1].Set(planet::Owner, int16_t{42});
  planets[2].Set(planet::GraphicNumber, 77);
  WriteWholeRecords(g / "PLANETS.DAT", planets);
  auto players = WholeRecords<PlayerRecord>(g / "TRADER.DAT");
  players[0].Set(player::CurrentPlanetNumber, 99);
  // Writes the raw byte at the start of the real-name field, which the expected message reads as a
  // length of 200 against the field's 25.
  players[1].Bytes()[player::RealName.offset] = 200;
  WriteWholeRecords(g / "TRADER.DAT", players);
  auto npcs = WholeRecords<NpcRecord>(g / "ENEMIES.DAT");
  npcs[0].Set(npc::GiftPreference, int16_t{41});
  // Respect for player 7 set to 5 while TRADER.DAT has 4 players.
  npcs[1].Set(npc::Respect, 7, int8_t{5});
  WriteWholeRecords(g / "ENEMIES.DAT", npcs);
  TempGameDir::WriteFile(g / "MAIL" / "IGM99.DAT", "Lost|IGMS\\LOST.BAT|\r\n");
  std::string nine;
  // Nine IGM lines in one planet's file, one more than the 8 that are read.
  for (int i = 1; i <= 9; ++i) nine += "IGM " + std::to_string(i) + "|PATH|\r\n";
  TempGameDir::WriteFile(g / "MAIL" / "IGM1.DAT", nine);
  // "BBSNAME " is 8 characters, so with 52 B's the line is 60, 10 past the 50 read.
  demo.node[2] = "BBSNAME " + std::string(52, 'B');
  demo.node[3] = "BBSTYPE Fido";
  // Only the first 15 lines are written, one short of the 16 the game reads.
  TempGameDir::WriteFile(g / "NODE1.DAT", NodeText(demo.node, 15));

  // Read back from the file just written; planet 3's name below comes from the in-memory copy,
  // which holds the same name since only owner and picture were changed.
  const std::string name1 = WholeRecords<PlanetRecord>(g / "PLANETS.DAT")[1].Get(planet::Name);
  const std::vector<std::string> expected = {
      "SHIP.DAT: 594 bytes, not a whole number of 146-byte ship records (10 bytes after ship 4)",
      "GAME.DAT: StartShip is ship 9; SHIP.DAT has ships 1 to 4",
      "PLANETS.DAT planet 2 \"" + name1 + "\": owner 42 is no player (TRADER.DAT has 4)",
      "PLANETS.DAT planet 3 \"" + planets[2].Get(planet::Name) + "\": picture 77 has no section @#P77 in PLGRAPH.DAT",
      "TRADER.DAT player 1 \"" + players[0].Get(player::Handle) + "\": is on planet 99, which does not exist",
      "TRADER.DAT player 2 \"" + players[1].Get(player::Handle) + "\": \"real name\" has length 200, more than its field holds (25)",
      "ENEMIES.DAT NPC 1 \"" + npcs[0].Get(npc::NpcName) + "\": gift preference 41 is no item",
      "ENEMIES.DAT NPC 2 \"" + npcs[1].Get(npc::NpcName) + "\": respect 5 for player 7, who does not exist (4 players)",
      "MAIL/IGM99.DAT: the IGMs of planet 99, which does not exist (12 planets)",
      "MAIL/IGM1.DAT: 9 IGMs; the game and voskset read the first 8",
      "NODE1.DAT: 15 lines; the game reads 16",
      "NODE1.DAT line 2: 60 characters; the game reads the first 50",
      "NODE1.DAT line 3: \"BBSTYPE Fido\" where the game reads BBSTYPE and one of the BBS types voskset offers",
  };
  // Taken after seeding and before check, so any write by check shows as a difference.
  const auto before = Snapshot(g);
  const auto r = RunTool({"check", g.string()});
  // Exit code 1 means findings were printed; 2 is what the no-game case below expects.
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(Snapshot(g), before);
  std::vector<std::string> lines;
  // Splits stdout on '\n' into lines without their line ends.
  for (size_t at = 0; at < r.out.size();) {
    const size_t nl = r.out.find('\n', at);
    lines.push_back(r.out.substr(at, nl - at));
    at = nl + 1;
  }
  // Each expected text must start exactly one line, matched as a prefix, so line order is free and
  // a line may carry more text after it; with the equal counts, no extra line can slip in.
  EXPECT_EQ(lines.size(), expected.size()) << r.out;
  for (const std::string& want : expected)
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(want, 0) == 0; }),
              1)
        << want << "\n--- got:\n" << r.out;
}

// Ordinary cases the game reads fine are no findings: a non-standard port,
// a port by number, the templates alone before voskset's first run.
TEST(Check, WhatTheGameReadsFineIsNoFinding) {
  StartedDemo demo;
  demo.node[4] = "PORT1 03F8 4";
  TempGameDir::WriteFile(demo.game / "NODE1.DAT", NodeText(demo.node));
  demo.node[1] = NodeHeader(2);
  demo.node[4] = "COMPORT 2";
  demo.node[5] = "XFOSSIL";
  TempGameDir::WriteFile(demo.game / "NODE2.DAT", NodeText(demo.node));
  // Without the working copies only the .ORG templates remain, the state before voskset's first
  // run.
  fs::remove(demo.game / "PLANETS.DAT");
  fs::remove(demo.game / "ENEMIES.DAT");
  const auto r = RunTool({"check", demo.game.string()});
  EXPECT_EQ(r.code, 0) << r.out;
}

// A mistyped path is not an empty game: check and export say that no game
// files are there and stop with 2, export writing nothing.
TEST(NoGame, CheckAndExportOfADirectoryWithoutGameFilesAreErrors) {
  TempGameDir dir;
  // `empty` has no files at all; `other` has look-alikes that are still no game files: a text
  // file, a MAIL file ending .TXT instead of .DAT, and a .BAK the size of one planet record.
  const fs::path empty = dir.Path() / "empty", other = dir.Path() / "other", out = dir.Path() / "out";
  fs::create_directories(empty);
  fs::create_directories(other / "MAIL");
  TempGameDir::WriteFile(other / "notes.txt", "not a game\n");
  TempGameDir::WriteFile(other / "MAIL" / "IGM1.TXT", "x");
  TempGameDir::WriteFile(other / "PLANETS.BAK", std::string(PlanetRecord::kSize, '\0'));
  // Both directories are tried with both commands, four runs in all, each traced by its command
  // and path.
  for (const fs::path& d : {empty, other}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", d.string()}, {"export", d.string(), out.string()}}) {
      SCOPED_TRACE(args[0] + " " + d.string());
      const auto r = RunTool(args);
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("no game files were found in " + d.string()), std::string::npos) << r.err;
      // `out` is shared by every run, so each export must leave it uncreated.
      EXPECT_FALSE(fs::exists(out));
    }
  }
}

}  // namespace
}  // namespace vosk
