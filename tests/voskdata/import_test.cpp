// Import: a fault of each kind in the sources is refused with its file and
// line before anything is written; what only looks bad on a screen is a
// warning; a file a running game holds is waited for, then refused with
// nothing written.
#include <fstream>

#include "platform/dos_file.hpp"
#include "platform/dos_peer.hpp"
#include "support/write_path_support.hpp"
#include "voskdata_fixture.hpp"

namespace vosk {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::Snapshot;
using testing::TempGameDir;

// A game made from the demo and a copy of its sources to spoil.
struct DemoGame {
  // Declared first because `src` and `game` are built from dir.Path() in declaration order.
  TempGameDir dir;
  fs::path src = dir.Path() / "src", game = dir.Path() / "game";

  // The sources are a copy, so a test can spoil them freely; the game is imported from them once
  // here, and tests compare its snapshot after a second import.
  DemoGame() {
    fs::copy(testing::kDemoSources, src, fs::copy_options::recursive);
    EXPECT_EQ(RunTool({"import", "--templates", src.string(), game.string()}).code, 0);
  }
  // Appends `text` after a blank line; returns the line number its first
  // line gets.
  int Append(const std::string& file, const std::string& text) const {
    // Read before the append, so the count below sees only the old lines.
    const std::string old = TempGameDir::ReadFile(src / file);
    std::ofstream(src / file, std::ios::app) << "\n" << text;
    return static_cast<int>(std::count(old.begin(), old.end(), '\n')) + 2;
  }
  // A FakeMachine, when given, is handed to RunTool; the held-file tests read its delays
  // afterwards.
  testing::VoskdataRun Import(testing::FakeMachine* m = nullptr) const {
    return RunTool({"import", "--templates", src.string(), game.string()}, m);
  }
};

TEST(ImportFaults, EachKindIsNamedByFileAndLineAndNothingIsWritten) {
  // One spoiled source per case: `text` is appended to `file` and must be refused with `message`
  // at the line that `line` of the text lands on.
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    int line;  // of the fault, within `text`
    const char* message;
    // Only the ambiguous-name case uses this, adding two players named Twin to players.txt first
    // so that the owner named in planets.txt matches both.
    const char* firstFile = nullptr;  // appended to first
    const char* firstText = nullptr;
  };
  const Case cases[] = {
      {"unknown key", "planets.txt", "planet: Nowhere\ncolour: blue\n", 2, "unknown key \"colour\""},
      {"no colon", "players.txt", "player: X\nmodel Dart Skiff\n", 2, "expected \"key: value\""},
      {"text over its field", "npcs.txt", "npc: " + std::string(31, 'n') + "\n", 1, "holds at most 30 characters"},
      {"not a number", "ships.txt", "ship: Barge\nprice: lots\n", 2, "\"lots\" is not a whole number"},
      {"number outside the field", "ships.txt", "ship: Barge\nodds: 40000\n", 2, "outside -32768 to 32767"},
      {"unknown word", "players.txt", "player: Y\nsex: other\n", 2, "\"sex\" is one of: female, male"},
      {"given twice", "ships.txt", "ship: Barge\nprice: 1\nprice: 2\n", 3, "\"price\" is given twice"},
      {"owner nobody", "planets.txt", "planet: Orphan\nowner: Nobody Here\n", 2,
       "no player is called \"Nobody Here\""},
      {"ambiguous name", "planets.txt", "planet: Contested\nowner: Twin\n", 2, "two players are called \"Twin\"",
       "players.txt", "player: Twin\n\nplayer: Twin\n"},
      {"model not a ship", "npcs.txt", "npc: Ghost\nmodel: Galleon\n", 2, "no ship model is called \"Galleon\""},
      {"unknown item", "players.txt", "player: Z\ncargo: Gold Bar 5\n", 2, "no item is called \"Gold Bar\""},
      {"item with its own key", "players.txt", "player: Z\ncargo: Fighter Drone 5\n", 2, "has a key of its own"},
      {"more than the ship holds", "players.txt", "player: Tank\nmodel: Salvage Tug\nshields: 999999\n", 3,
       "outside 0 to 150"},
      {"reserved not hex", "ships.txt", "ship: Barge\nreserved 2: 0g\n", 2, "not hexadecimal"},
      {"reserved past the record", "ships.txt", "ship: Barge\nreserved 145: 0102\n", 2, "the record has 146 bytes"},
      {"reserved reaching into a key", "ships.txt", "ship: Barge\nreserved 10: 0101\n", 2,
       "the reserved bytes reach byte 11, which \"sold to\" holds"},
      {"respect for player 0", "npcs.txt", "npc: Ghost\nrespect: #0 5\n", 2, "0 is outside 1 to 200"},
      {"respect past the last player", "npcs.txt", "npc: Ghost\nrespect: #201 5\n", 2, "201 is outside 1 to 200"},
      {"text bytes of the wrong size", "ships.txt", "ship: Barge\nship bytes: 00\n", 2, "is 31 bytes in hex"},
      {"not in code page 437", "planets.txt", "planet: Snow \u2603\n", 1, "is not in code page 437"},
      {"a control code on the screen", "planets.txt", "planet: Arrow \u2190\n", 1, "is a control code on the PC screen"},
      {"IGM without a path", "igms.txt", "planet: Cindervale\nigm: just a name\n", 2, "an IGM is"},
      {"IGM special", "igms.txt", "planet: Cindervale\nigm: A | B | HIDDEN\n", 2, "the special field"},
      {"IGMs of one planet twice", "igms.txt", "planet: Haven's Rest\n", 1, "a second record for planet 1"},
      {"day and time file both", "game.txt", "time file: 3g\n", 1, "give \"day\" or \"time file\", not both"},
  };
  // A new DemoGame per case, so each run sees exactly one spoiled source.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoGame demo;
    // Taken before the appends, which touch only `src`; the game must still equal it after the
    // refused import.
    const auto before = Snapshot(demo.game);
    // The prerequisite goes to a different file, so it does not shift the line numbers computed
    // for `c.file`.
    if (c.firstFile) demo.Append(c.firstFile, c.firstText);
    const int at = demo.Append(c.file, c.text) + c.line - 1;
    const auto r = demo.Import();
    EXPECT_EQ(r.code, 2) << r.err;
    // The error must carry "file:line: " exactly, with the file named as in the sources.
    EXPECT_NE(r.err.find(std::string(c.file) + ":" + std::to_string(at) + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    // Besides the message, the game directory must be byte for byte as before.
    EXPECT_EQ(Snapshot(demo.game), before);
  }
}

TEST(ImportFaults, PictureFilesAreCheckedLineByLine) {
  // Each case is a picture file with its contents and the error text it must give; the second
  // names no line, since the file name itself is refused.
  const std::pair<std::pair<const char*, std::string>, const char*> cases[] = {
      {{"pictures/P12.txt", "title\n@#P3\n"}, "pictures/P12.txt:2: a line starting with @# would end the picture"},
      {{"pictures/Pic.txt", "x\n"}, "pictures/Pic.txt: a picture file is named P<number>.txt"},
      {{"pictures/P12.txt", "bell \u2022\n"}, "pictures/P12.txt:1: character \u2022 is a control code"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(message);
    DemoGame demo;
    const auto before = Snapshot(demo.game);
    // Written as a new file under pictures/ rather than appended, since the file name is part of
    // the case.
    TempGameDir::WriteFile(demo.src / file.first, file.second);
    const auto r = demo.Import();
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(demo.game), before);
  }
}

// What the game can hold but a screen shows badly is imported, with a
// warning that names the place.
TEST(ImportWarnings, ScreenFitIsWarnedAboutAndImported) {
  DemoGame demo;
  // The key is on the second line of the appended text, hence + 1; the warning expects 79 columns,
  // so the leading "`%" before the w's is not counted.
  const int wide = demo.Append("planets.txt", "planet: Wide\ndescription: `%" + std::string(79, 'w') + "\n") + 1;
  // Day 9999 is accepted with a warning rather than refused.
  const int late = demo.Append("players.txt", "player: Seer\nlast played: 9999\n") + 1;
  TempGameDir::WriteFile(demo.src / "pictures" / "P12.txt", "1\n2\n3\n4\n5\n6\n7\n`cboom\n");
  const auto r = demo.Import();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("warning: planets.txt:" + std::to_string(wide) + ": \"description\" is 79 columns"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("warning: players.txt:" + std::to_string(late) + ": last played on day 9999"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("warning: pictures/P12.txt:7: a picture of more than 6 lines"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("warning: pictures/P12.txt:8: a code that clears the screen"), std::string::npos) << r.err;
  // The import went through despite the warnings: the 79 w's are in the written PLANETS.ORG.
  EXPECT_NE(TempGameDir::ReadFile(demo.game / "PLANETS.ORG").find(std::string(79, 'w')), std::string::npos);
}

// A game node has TRADER.DAT open for writing: import waits the editors' 10
// seconds, then stops with every file as it was, the ones it would have
// written before TRADER.DAT included.  (A node that only reads a file does
// not keep it from being written.)
TEST(ImportHeldFiles, AFileHeldPastTheWaitStopsTheImportWithNothingWritten) {
  DemoGame demo;
  const auto before = Snapshot(demo.game);
  // With the player appended below, import has TIME.DAT as well as TRADER.DAT to change, so a file
  // it would write before TRADER.DAT is checked to stay unwritten too.
  std::ofstream(demo.src / "game.txt", std::ios::trunc) << "day: 28\n";
  demo.Append("players.txt", "player: Newcomer\n");
  // Opened for reading and writing with no sharing denied, the way a node that writes the file
  // holds it.
  testing::Peer node((demo.game / "TRADER.DAT").string(),
                     dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::DenyNone));
  // A non-zero result would mean the peer never held the file and the test would prove nothing.
  ASSERT_EQ(node.Result(), 0);
  testing::FakeMachine m;
  const auto r = demo.Import(&m);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("TRADER.DAT is held by a running game"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
  // The fake machine's delays must add up to at least the 10000 of the 10-second wait before
  // import gives up.
  EXPECT_GE(m.delays, 10000);
  EXPECT_EQ(Snapshot(demo.game), before);
}

TEST(ImportHeldFiles, AFileLetGoDuringTheWaitIsWritten) {
  DemoGame demo;
  std::ofstream(demo.src / "game.txt", std::ios::trunc) << "day: 28\n";
  // Held for reading with writes denied, which alone keeps import from writing TIME.DAT.
  testing::Peer node((demo.game / "TIME.DAT").string(), dos::ModeByte(dos::Access::Read, dos::Sharing::DenyWrite));
  ASSERT_EQ(node.Result(), 0);
  testing::FakeMachine m;
  // Once 2000 of the wait have passed the peer lets go, well inside the 10000 import waits, so a
  // later try succeeds.
  m.onDelay = [&](int64_t waited) {
    if (waited >= 2000) node.Stop();
  };
  const auto r = demo.Import(&m);
  EXPECT_EQ(r.code, 0) << r.err;
  // TIME.DAT holds the day from game.txt with a CRLF line end.
  EXPECT_EQ(TempGameDir::ReadFile(demo.game / "TIME.DAT"), "28\r\n");
}

// Import is one change of the write path: killed at any step of it, the next
// start of voskdata (here a check) rolls it back, and every file is as before
// or as after, never some of each; no journal is left.
TEST(ImportKilled, AtEveryStepTheGameIsWhollyBeforeOrWhollyAfter) {
  DemoGame demo;
  std::ofstream(demo.src / "game.txt", std::ios::trunc) << "day: 28\n";  // TIME.DAT: one record in place
  demo.Append("players.txt", "player: Newcomer\n");                        // TRADER.DAT: longer, whole
  std::string planets = TempGameDir::ReadFile(demo.src / "planets.txt");   // PLANETS.ORG: one record
  // Replacing the 12 characters "population: " with 13 puts a 1 before the first planet's old
  // value: "population: 500" becomes "population: 1500".
  planets.replace(planets.find("population: "), 12, "population: 1");
  TempGameDir::WriteFile(demo.src / "planets.txt", planets);

  auto game = [&] {
    auto files = Snapshot(demo.game);
    files.erase("ERROR.LOG");  // where each rollback is logged
    return files;
  };
  // Rebuilds the game directory from a snapshot, parent directories included, so each step starts
  // from the same files.
  auto restore = [&](const std::map<std::string, std::string>& files) {
    fs::remove_all(demo.game);
    for (const auto& [name, bytes] : files) {
      fs::create_directories((demo.game / name).parent_path());
      TempGameDir::WriteFile(demo.game / name, bytes);
    }
  };
  // One real import gives the after state; the three touched files must all differ, or "wholly
  // before or after" could not reveal a half-made change.
  const auto before = game();
  ASSERT_EQ(demo.Import().code, 0);
  const auto after = game();
  ASSERT_NE(after, before);
  const std::vector<std::string> changed = {"TIME.DAT", "TRADER.DAT", "PLANETS.ORG"};
  for (const std::string& name : changed) EXPECT_NE(after.at(name), before.at(name)) << name;

  // killedAfter counts kills that still ended in the after state; recovered counts journals left
  // by kills, found before check removes them.
  int killedAfter = 0, recovered = 0;
  // No upper bound: the step grows until a run reaches the end without being killed, which returns
  // 0 and ends the loop.
  for (int step = 1;; ++step) {
    SCOPED_TRACE(step);
    restore(before);
    // The child's exit code is masked to 7 bits, so only 0 is a sure success; a kill shows as
    // kKilled.
    const int status = testing::RunKilledAt(step, [&] { return demo.Import().code; });
    ASSERT_TRUE(status == 0 || status == testing::kKilled) << status;
    // Counted before check runs, since check's start-up rolls the journal back and removes it.
    recovered += testing::JournalsIn(demo.game.string());
    // Run only for its start-up recovery; its own result is not looked at.
    RunTool({"check", demo.game.string()});
    const auto now = game();
    EXPECT_TRUE(now == before || now == after);
    EXPECT_EQ(testing::JournalsIn(demo.game.string()), 0);
    if (status == testing::kKilled && now == after) ++killedAfter;
    // A run not killed got past every step; its result must be the after state.
    if (status == 0) {
      EXPECT_EQ(now, after);
      EXPECT_GT(step, 4);  // the journal's steps and a step per file at least
      break;
    }
  }
  EXPECT_EQ(killedAfter, 1) << "only a kill after the journal is gone leaves the import made";
  EXPECT_GT(recovered, 2) << "kills with a journal left, rolled back by the next start";
}

// PLANETS.ORG is held by a writing peer; exporting templates reads it, so export must refuse with
// exit 2, name the file and leave `out` uncreated.
TEST(ExportHeldFiles, AFileAGameWritesIsWaitedForThenRefused) {
  DemoGame demo;
  testing::Peer node((demo.game / "PLANETS.ORG").string(), dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::DenyNone));
  ASSERT_EQ(node.Result(), 0);
  testing::FakeMachine m;
  const auto r = RunTool({"export", "--templates", demo.game.string(), (demo.dir.Path() / "out").string()}, &m);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("PLANETS.ORG is held by a running game"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(demo.dir.Path() / "out"));
}

TEST(Usage, HelpVersionAndMistakes) {
  EXPECT_EQ(RunTool({"--version"}).out, std::string(voskdata::kVersion) + "\n");
  const auto help = RunTool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("voskdata import [--templates] SRCDIR GAMEDIR"), std::string::npos);
  // No arguments, export with one directory, an unknown command, and --templates on check, each
  // exiting 2 with the usage text.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"export", "a"}, {"frobnicate", "a"}, {"check", "--templates", "a"}}) {
    const auto r = RunTool(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("usage: voskdata"), std::string::npos);
  }
  // Wrong counts of directories also get a message naming what the command takes.
  EXPECT_NE(RunTool({"check", "a", "b"}).err.find("voskdata: check takes one directory\n"), std::string::npos);
  EXPECT_NE(RunTool({"export", "a"}).err.find("voskdata: export takes two directories\n"), std::string::npos);
  TempGameDir dir;
  // An empty directory as the source: import stops with 2 and says it holds no sources.
  const auto none = RunTool({"import", dir.Path().string(), (dir.Path() / "g").string()});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("no sources in"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace vosk
