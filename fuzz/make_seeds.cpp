// make_seeds: writes the seed corpora of the fuzz targets.
//
//   make_demo demo/universe /tmp/demo && make_seeds /tmp/demo fuzz/corpus
//
// The seeds are the demo universe's files (planets, players, NPCs, ships,
// pictures, IGM lists), the programs' own defaults (GAME.DAT, node files)
// and short key scripts that visit each editor's items.  They live in the
// repository; run this again only when an input format changes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/game_settings.hpp"
#include "data/node_file.hpp"
#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "harness.hpp"
#include "support/fake_machine.hpp"

namespace fs = std::filesystem;
using namespace vosk;
using namespace vosk::fuzz;
using vosk::testing::Ext;

namespace {

// Set once from the arguments in main; Demo and Seed build their paths from them.
std::string demo, corpus;

std::string Demo(const std::string& name) {
  auto bytes = ReadFile(demo + "/" + name);
  // Nothing in main catches this, so a missing demo file ends the program.
  if (!bytes) throw std::runtime_error("missing " + demo + "/" + name);
  return *bytes;
}

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  // Each target gets its own subdirectory, such as corpus/fuzz_screen/colours.
  fs::create_directories(corpus + "/" + target);
  WriteFile(corpus + "/" + target + "/" + name, bytes);
}

// The first count records; substr clamps, so a shorter file is taken whole.
std::string Records(const std::string& file, size_t size, size_t count) { return file.substr(0, size * count); }

std::string GameDat() {
  GameSettings s;
  SetGameDefaults(s);
  return std::string(s.Bytes().begin(), s.Bytes().end());
}

std::string NodeDat(int n) {
  NodeLines lines;
  SetNodeDefaults(lines);
  lines[1] = NodeHeader(n);
  std::string text;
  for (int i = 1; i <= kNodeLineCount; ++i) text += lines[i] + "\r\n";
  return text;
}

// Key scripts every editor gets: leave at once, page about, each item key
// with some typing, the extended keys.
std::vector<std::pair<std::string, std::string>> KeyScripts(const std::string& items) {
  const std::string esc = "\x1b";
  std::string visit, arrows;
  // Each item key is followed by "7", Enter, Escape and Enter, so "AB" gives two such groups
  // before the final Q.
  for (char k : items) visit += std::string(1, k) + "7\r" + esc + "\r";
  for (uint8_t s : {72, 80, 73, 81, 71, 79, 75, 77, 82, 83}) arrows += Ext(s);
  return {{"quit", "Q"},
          {"page", "]]][[" + esc + "Q"},
          {"items", visit + "Q"},
          {"keys", arrows + "\r" + esc + "Y\rN\r Q"}};
}

// The layout is the editor target's: one slot per file in the order of that editor's table, the
// settings byte, then the keys; each of the four key scripts becomes one seed of
// fuzz_editor_<editor>.
void EditorSeeds(const std::string& editor, const std::vector<std::optional<std::string>>& files,
                 const std::string& items, uint8_t settings = 0) {
  std::string head;
  for (const auto& f : files) head += SlotBytes(f);
  // Settings 0 gives node 1 + 0 % 4 = 1, IGM slot item 1, and bit 7 clear, so the igm editor gets
  // a MAIL directory.
  head += static_cast<char>(settings);
  for (const auto& [name, keys] : KeyScripts(items)) Seed("fuzz_editor_" + editor, name, head + keys);
}

// Ops whose number modulo 8 is 0 to 3 carry a length byte and text; Op(4) is one byte, and so is
// Op(0x86), since 0x86 % 8 is 6.
std::string Op(uint8_t op, const std::string& text = "") {
  std::string s(1, static_cast<char>(op));
  if (op % 8 <= 3) s += static_cast<char>(text.size()) + text;
  return s;
}

// The length shares its byte with the take-out flag in bit 7, so a piece must stay under 128
// bytes; Piece("ab", 10) is 0x82, 10, "ab".
std::string Piece(const std::string& bytes, uint8_t gap, bool take = true) {
  return std::string(1, static_cast<char>(bytes.size() | (take ? 0x80 : 0))) + static_cast<char>(gap) + bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds DEMO_DIR CORPUS_DIR\n");
    return 1;
  }
  demo = argv[1];
  corpus = argv[2];

  // The .ORG files of the demo are what the PLANETS.DAT and ENEMIES.DAT slots are seeded with.
  const std::string planets = Demo("PLANETS.ORG"), npcs = Demo("ENEMIES.ORG"), players = Demo("TRADER.DAT"),
                    ships = Demo("SHIP.DAT"), pictures = Demo("PLGRAPH.DAT"), game = GameDat();
  const std::string igm1 = Demo("MAIL/IGM1.DAT"), igm6 = Demo("MAIL/IGM6.DAT");
  const std::string planets3 = Records(planets, PlanetRecord::kSize, 3);

  // The screen writer and renderer.
  Seed("fuzz_screen", "colours",
       std::string(1, '\0') + Op(0, "`c`r1`%  TITLE  `r0") + Op(1, "  `1(`%A`1) `9Name `!:`% Planet") + Op(4) +
           Op(1, "`4red `2green `bblink`\\`0done") + Op(4));
  Seed("fuzz_screen", "ansi",
       std::string(1, '\1') + Op(2, "\x1b[2J\x1b[1;31mRed\x1b[5;44m blink\x1b[0m\x1b[10;70HEdge of the line!") +
           Op(4) + Op(2, "\x1b[s\x1b[25;80HZ\x1b[u\x1b[K\x1b[A\x1b[3B") + Op(4));
  std::string glyphs;
  // Byte 0 is replaced by 1, giving 256 bytes split 200 and 56 over two ops so each length fits
  // its byte.
  for (int b = 0; b < 256; ++b) glyphs += static_cast<char>(b == 0 ? 1 : b);
  Seed("fuzz_screen", "glyphs",
       std::string(1, '\0') + Op(3, glyphs.substr(0, 200)) + Op(4) + Op(5) + "\x05\x05\x30\x10" +
           Op(3, glyphs.substr(200) + "\r\n\a\t|") + Op(0x86) + "\x10\x10" + Op(4) + Op(0x8E) + "\x05\x05" + Op(4));

  // The key decoder.
  Seed("fuzz_keys", "arrows", std::string(1, 25) + Piece("\x1b[A\x1b[B\x1bOC\x1b[1;5D", 0) + Piece("\x1b[5~\x1b[6~", 10));
  // The first byte sets the Escape delay to 1 + 25 % 100 = 26 ms; the piece not taken out and the
  // empty piece only move time on.
  Seed("fuzz_keys", "escape", std::string(1, 25) + Piece("\x1b", 0, false) + Piece("", 30) + Piece("\x1b[", 5) +
                                  Piece("2~", 50) + Piece("\x1b[1", 0) + Piece(";", 40));
  Seed("fuzz_keys", "text", std::string(1, 25) + Piece("ab\r\nc\x7f\x03\x00", 0) + Piece("\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80", 1) +
                                Piece("\xc3", 0, false) + Piece("\xa9\xff", 100));
  // Kept as found: a pasted glyph of a control position (U+25D9, the glyph of
  // 10) once came out as a raw line feed.
  Seed("fuzz_keys", "control_glyphs",
       std::string("\x19\x19\x7e\x00\x61\xb9\xe2\xa9\xd4\x80\x14\xa9\xe2\x9f\x98\xc3\x82\xe2\x97\x99\xc3\x82"
                   "\xff\x64\x2b\xff",
                   26));
  // A delay byte of 60 gives 61 ms.
  Seed("fuzz_keys", "function", std::string(1, 60) + Piece("\x1bOP\x1b[15~\x1b[21~\x1b[H\x1b[F\x1b[4~\x1b[Z", 0));

  // The screen-library display.
  for (const auto& [name, interruptible] : {std::pair{std::string("P1"), false}, {std::string("p12"), true}})
    Seed("fuzz_library_screen", name,
         SlotBytes(pictures) + static_cast<char>(name.size() << 1 | interruptible) + name + " x");
  // Flag byte 6: bit 0 clear, not interruptible, and 6 >> 1 = 3, so the name is "NOP" and "E" is
  // left as the key.
  Seed("fuzz_library_screen", "missing", SlotBytes(pictures) + "\x06" "NOPE");

  // scrnpack.
  const std::string library = "@#BANK\r\n`2The bank\r\n@#SHOP\r\nShop\r\n@#\r\n";
  const std::string bank = "`4The new bank\r\nline two\r\n";
  Seed("fuzz_scrnpack", "replace", SlotBytes(library) + SlotBytes(bank) + static_cast<char>(4 << 1) + "bank" + '\0');
  Seed("fuzz_scrnpack", "add", SlotBytes(library) + SlotBytes(bank) + static_cast<char>(4 << 1 | 1) + "Dock" + '\2' + "xy");
  Seed("fuzz_scrnpack", "pictures", SlotBytes(pictures) + SlotBytes(bank) + static_cast<char>(2 << 1) + "P3" + '\0');
  // A screen written in UTF-8 (converted as it is added), and one started
  // in a new library (option byte after the keys: 1 --raw, 2 --new).
  const std::string utf8 = "\xe2\x96\xb2 `4Bank \xe2\x89\x88\xe2\x96\x91\r\n\xc3\xa9t\xc3\xa9\r\n";
  Seed("fuzz_scrnpack", "utf8", SlotBytes(library) + SlotBytes(utf8) + static_cast<char>(4 << 1) + "bank" + '\0' + '\0');
  // An absent slot, so no library file exists at the start.
  Seed("fuzz_scrnpack", "new-library",
       SlotBytes(std::nullopt) + SlotBytes(utf8) + static_cast<char>(4 << 1) + "dock" + '\0' + '\2');

  // The data files.
  Seed("fuzz_record_game", "defaults", game);
  // The trailing bytes leave a partial record at the end of the file.
  Seed("fuzz_record_planets", "demo", planets3 + "partial");
  Seed("fuzz_record_ship", "demo", ships);
  Seed("fuzz_record_trader", "demo", players);
  Seed("fuzz_record_enemies", "demo", Records(npcs, NpcRecord::kSize, 3));
  Seed("fuzz_record_node", "defaults", NodeDat(1));
  Seed("fuzz_record_node", "ragged", "**header\r\nBBSNAME " + std::string(70, 'x') + "\nBBSTYPE\rx\r\n\x1a" "after");
  Seed("fuzz_record_igm", "demo", igm1);
  Seed("fuzz_record_igm", "fields", igm6 + "\r\n\r\nname|path|path\r\nonly|\r\n" + std::string(60, 'n') + "|p|NOSHOW");
  Seed("fuzz_record_time", "demo", Demo("TIME.DAT"));
  Seed("fuzz_record_time", "signed", " -2147483648 \r\n7");

  // The editors.
  const std::string planet1 = planets.substr(0, PlanetRecord::kSize);
  // Each file list follows that editor's slot order: attributes gets only a planet record for the
  // current planet, and a nullopt leaves a file absent, as node3.dat is for node.
  EditorSeeds("planet", {game, planets3, pictures}, "ABCDEFGIJ");
  EditorSeeds("attributes", {planet1}, "ABCDEFGHIJKLMNOP");
  EditorSeeds("node", {game, NodeDat(1), NodeDat(2), std::nullopt}, "123456789ABC");
  EditorSeeds("options", {game}, "ABCDEFGHIJKLMNOPRSTUVWXYZ");
  EditorSeeds("player", {game, players, ships}, "ABCDEFGHIJKLMNOP");
  // The Player slot takes the first player record.
  EditorSeeds("player_ship", {players.substr(0, PlayerRecord::kSize), ships}, "ABCDEFGHIJKLM");
  EditorSeeds("npc", {game, Records(npcs, NpcRecord::kSize, 3), ships}, "ABCDEFGHIJKLM");
  EditorSeeds("npc_stats", {game, npcs.substr(0, NpcRecord::kSize), ships, Records(npcs, NpcRecord::kSize, 2)},
              "ABCDEFGHIJKLM");
  EditorSeeds("ship", {game, ships}, "ABCDEFGHIJKLMN");
  EditorSeeds("igm", {planets3, igm1, std::nullopt, igm6}, "ABCDELMN");
  // The partial record at the end is the one an append must go over.
  EditorSeeds("add_planets", {planets3 + "partial"}, "AR");
  return 0;
}
