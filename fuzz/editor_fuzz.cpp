// One editor of voskset, driven by random keys over random files.  The
// keyboard is scripted: when it runs dry the run ends.  Properties:
// - nothing escapes but the program's own ends (stop, run-time error);
// - every write to a record file is one whole record at a record boundary,
//   never past the last whole record (an append goes over a partial one);
// - every file opened is closed, GAME.DAT is never touched (the main menu
//   saves it), a node file that is written holds 16 lines of at most 50
//   characters, and the screen left behind renders truly;
// - the game options and planet attribute screens write nothing at all.
//
// Built once per editor (VOSK_EDITOR_<name>).  Input: one file slot (see
// harness.hpp) per file the editor reads, in the order of its table below,
// a byte of settings for the run, then the keys.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/app.hpp"
#include "config/editors.hpp"
#include "config/npc_stats_screen.hpp"
#include "config/planet_attributes.hpp"
#include "config/player_ship_screen.hpp"
#include "harness.hpp"

using namespace vosk;
using namespace vosk::fuzz;

namespace {

// What a slot of the input fills.
enum class Slot {
  Settings,  // GAME.DAT, and the settings in memory
  Planet,    // the current planet, in memory
  Player,    // the current player, in memory
  Npc,       // the current NPC, in memory
  File,      // a file of the game directory, by DOS name
};
struct SlotSpec {
  Slot kind;
  const char* name = "";
};

template <class R>
void FillRecord(R& record, const std::optional<std::string>& bytes) {
  record.Bytes().fill(0);
  if (bytes) std::memcpy(record.Bytes().data(), bytes->data(), std::min(bytes->size(), R::kSize));
}

#if defined(VOSK_EDITOR_planet)
const std::vector<SlotSpec> kSlots = {{Slot::Settings}, {Slot::File, "PLANETS.DAT"}, {Slot::File, "PLGRAPH.DAT"}};
void RunEditor(App& app) { EditPlanets(app); }
#elif defined(VOSK_EDITOR_attributes)
const std::vector<SlotSpec> kSlots = {{Slot::Planet}};
void RunEditor(App& app) { EditPlanetAttributes(app.con, app.game.currentPlanet); }
constexpr bool kWritesNothing = true;
#elif defined(VOSK_EDITOR_node)
const std::vector<SlotSpec> kSlots = {
    {Slot::Settings}, {Slot::File, "NODE1.DAT"}, {Slot::File, "NODE2.DAT"}, {Slot::File, "node3.dat"}};
void RunEditor(App& app) { NodeSetupEditor(app); }
#elif defined(VOSK_EDITOR_options)
const std::vector<SlotSpec> kSlots = {{Slot::Settings}};
void RunEditor(App& app) { GameOptionsEditor(app); }
constexpr bool kWritesNothing = true;
#elif defined(VOSK_EDITOR_player)
const std::vector<SlotSpec> kSlots = {{Slot::Settings}, {Slot::File, "TRADER.DAT"}, {Slot::File, "SHIP.DAT"}};
void RunEditor(App& app) { PlayerEditor(app); }
#elif defined(VOSK_EDITOR_player_ship)
const std::vector<SlotSpec> kSlots = {{Slot::Player}, {Slot::File, "SHIP.DAT"}};
void RunEditor(App& app) { PlayerShipScreen(app.con, app.game); }
#elif defined(VOSK_EDITOR_npc)
const std::vector<SlotSpec> kSlots = {{Slot::Settings}, {Slot::File, "ENEMIES.DAT"}, {Slot::File, "SHIP.DAT"}};
void RunEditor(App& app) { NpcEditor(app); }
#elif defined(VOSK_EDITOR_npc_stats)
const std::vector<SlotSpec> kSlots = {
    {Slot::Settings}, {Slot::Npc}, {Slot::File, "SHIP.DAT"}, {Slot::File, "ENEMIES.DAT"}};
void RunEditor(App& app) { NpcStatsScreen(app); }
#elif defined(VOSK_EDITOR_ship)
const std::vector<SlotSpec> kSlots = {{Slot::Settings}, {Slot::File, "SHIP.DAT"}};
void RunEditor(App& app) { ShipEditor(app); }
#elif defined(VOSK_EDITOR_igm)
const std::vector<SlotSpec> kSlots = {{Slot::File, "PLANETS.DAT"},
                                      {Slot::File, "MAIL/IGM1.DAT"},
                                      {Slot::File, "MAIL/IGM2.DAT"},
                                      {Slot::File, "mail/igm3.dat"}};
void RunEditor(App& app) { IgmControl(app); }
#elif defined(VOSK_EDITOR_add_planets)
const std::vector<SlotSpec> kSlots = {{Slot::File, "PLANETS.DAT"}};
void RunEditor(App& app) { AddOrResetPlanets(app); }
#else
#error "VOSK_EDITOR_<name> names the editor"
#endif

#if !defined(VOSK_EDITOR_attributes) && !defined(VOSK_EDITOR_options)
constexpr bool kWritesNothing = false;
#endif

bool IsNodeFile(const std::string& name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return upper.rfind("NODE", 0) == 0 && upper.size() > 8 && upper.compare(upper.size() - 4, 4, ".DAT") == 0;
}

void CheckNodeFile(const std::string& name, const std::string& text) {
  size_t lines = 0, at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
    FUZZ_CHECK(end - at <= 50, name + ": a line longer than 50");
  FUZZ_CHECK(lines == 16 && at == text.size(), name + " written with " + std::to_string(lines) + " lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  GameDir dir;
  World w;
  App app(w.con, dir.Path());
  Game& game = app.game;

  for (const SlotSpec& slot : kSlots) {
    const std::optional<std::string> bytes = FileSlot(in);
    switch (slot.kind) {
      case Slot::Settings:
        FillRecord(game.settings, bytes);
        if (bytes) WriteFile("GAME.DAT", *bytes);
        break;
      case Slot::Planet: FillRecord(game.currentPlanet, bytes); break;
      case Slot::Player: FillRecord(game.currentPlayer, bytes); break;
      case Slot::Npc: FillRecord(game.currentNpc, bytes); break;
      case Slot::File:
        if (bytes) WriteFile(slot.name, *bytes);
        break;
    }
  }
  const uint8_t settings = in.Byte();
  app.currentNode = static_cast<int16_t>(1 + settings % 4);
  app.igmSlotItem = 1 + settings / 4 % 8;
#if defined(VOSK_EDITOR_igm)
  if (!(settings & 0x80)) std::filesystem::create_directories("MAIL");
#endif
  w.machine.Type(in.Rest());

  const std::vector<std::pair<std::string, std::string>> before = GameFiles();
  RunChecks checks;
  Guarded([&] { RunEditor(app); });
  checks.Finish();
  if (kWritesNothing) FUZZ_CHECK(Writes().empty(), "this screen writes nothing");

  const std::vector<std::pair<std::string, std::string>> after = GameFiles();
  auto find = [](const auto& files, const std::string& name) -> const std::string* {
    for (const auto& [n, bytes] : files)
      if (n == name) return &bytes;
    return nullptr;
  };
  const std::string *gameBefore = find(before, "GAME.DAT"), *gameAfter = find(after, "GAME.DAT");
  FUZZ_CHECK(gameBefore == nullptr || (gameAfter != nullptr && *gameBefore == *gameAfter), "GAME.DAT was changed");
  for (const auto& [name, bytes] : after) {
    const std::string* old = find(before, name);
    if (IsNodeFile(name) && (old == nullptr || *old != bytes)) CheckNodeFile(name, bytes);
  }
  CheckScreenRenders(w.screen);
  return 0;
}
