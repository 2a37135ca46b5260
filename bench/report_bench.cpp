// voskdata report on a large game: 1,000 planets, 10,000 players, all 40
// items named, 50 NPCs, 20 ship models and IGMs on every tenth planet.  The
// goal is the whole command (read the files under the sharing rules, run
// the check, render, write the page) in under a second on the build machine,
// and a page under 5 MB.
//
// The game is written once into a temporary directory.  Names carry colour
// codes on every third planet and player, so the page is as large as such a
// game's page gets.  A few rates wrap their price, so the marked list is
// filled too.
//
// Benchmarks:
//   BM_ReportCommand  voskdata report GAMEDIR -o FILE, as run from the shell
//   BM_RenderOnly     the page from records already in memory
// Counters: page_bytes (the page's size), planets, players.
// VOSK_REPORT_BENCH_PAGE=FILE keeps a copy of the big page.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/game_settings.hpp"
#include "fileio/file_state.hpp"
#include "voskdata/clock_machine.hpp"
#include "voskdata/export.hpp"
#include "voskdata/report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vosk;

constexpr int kPlanets = 1000, kPlayers = 10000, kNpcs = 50, kShips = 20;

// A fixed sequence, so every run measures the same game.
struct Lcg {
  uint32_t s = 12345;
  uint32_t Next(uint32_t n) {
    s = s * 1103515245u + 12345u;
    return (s >> 8) % n;
  }
};

voskdata::GameFiles MakeGame() {
  Lcg r;
  voskdata::GameFiles g;
  GameSettings settings;
  SetGameDefaults(settings);
  settings.Set(game::BbsName, "`!The `%Lanthorn `!Reach BBS");
  for (int i = 20; i <= game::Items::kCount; ++i) {
    settings.Set(game::Items::Name, i, "Trade Good " + std::to_string(i));
    settings.Set(game::Items::BasePrice, i, static_cast<int32_t>(100 + r.Next(50000)));
  }
  g.settings = settings;
  g.time = "400\r\n";
  g.library = "@#P1\r\n`%  A planet\r\n@#\r\n";
  std::vector<ShipRecord> ships(kShips);
  for (int i = 0; i < kShips; ++i) {
    SetDefaultShipModel(ships[static_cast<size_t>(i)]);
    ships[static_cast<size_t>(i)].Set(ship::Model, "Model " + std::to_string(i + 1));
    ships[static_cast<size_t>(i)].Set(ship::Price, static_cast<int32_t>(500 + r.Next(100000)));
  }
  g.ships = ships;
  std::vector<PlanetRecord> planets(kPlanets);
  for (int i = 0; i < kPlanets; ++i) {
    PlanetRecord& p = planets[static_cast<size_t>(i)];
    const std::string n = std::to_string(i + 1);
    p.Set(planet::Name, i % 3 ? "Planet " + n + " of the Outer Rim" : "`%Planet `4" + n + " `9of the `!Outer Rim");
    p.Set(planet::TradeCenterName, "Exchange " + n);
    for (int item = 1; item <= game::Items::kCount; ++item)
      p.Set(planet::TradeRates, item, static_cast<int16_t>(50 + r.Next(150)));
    if (i % 97 == 0) p.Set(planet::TradeRates, 18, int16_t{500});  // wraps
    p.Set(planet::Owner, static_cast<int16_t>(i % 5 == 0 ? 1 + r.Next(kPlayers) : 0));
    p.Set(planet::GraphicNumber, 1);
    p.Set(planet::Deleted, i % 50 == 49);
    if (i % 10 == 0) g.igms[i + 1] = "Casino|IGMS\\CASINO.BAT|\r\nArena|IGMS\\ARENA.BAT|NOLOCATION\r\n";
  }
  g.planets = planets;
  std::vector<PlayerRecord> players(kPlayers);
  for (int i = 0; i < kPlayers; ++i) {
    PlayerRecord& p = players[static_cast<size_t>(i)];
    p.Set(player::Handle, i % 3 ? "Captain " + std::to_string(i + 1) : "`$Ace `%" + std::to_string(i + 1));
    p.Set(player::ShipModel, "Model " + std::to_string(1 + r.Next(kShips)));
    p.Set(player::CurrentPlanetNumber, static_cast<int32_t>(1 + r.Next(kPlanets)));
    p.Set(player::Experience, static_cast<int32_t>(r.Next(2000000)));
    p.Set(player::SpaceBucks, static_cast<int32_t>(r.Next(1000000)));
    p.Set(player::BankBucks, static_cast<int32_t>(r.Next(500000)));
    p.Set(player::LastPlayedDay, static_cast<int16_t>(r.Next(400)));
    p.Set(player::Organization, static_cast<uint8_t>(r.Next(3)));
    p.Set(player::PlayerDeleted, i % 40 == 0);
  }
  g.players = players;
  std::vector<NpcRecord> npcs(kNpcs);
  for (int i = 0; i < kNpcs; ++i) npcs[static_cast<size_t>(i)].Set(npc::NpcName, "NPC " + std::to_string(i + 1));
  g.npcs = npcs;
  return g;
}

struct BigGame {
  fs::path dir;
  fs::path page;
  voskdata::ClockMachine machine;

  BigGame() {
    std::string tmpl = (fs::temp_directory_path() / "vosk-report-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = fs::path(tmpl) / "game";
    page = fs::path(tmpl) / "page.html";
    FileState files(machine);
    voskdata::WriteGameDir(files, dir, MakeGame());
  }
  ~BigGame() {
    std::error_code ec;
    fs::remove_all(dir.parent_path(), ec);
  }
};

BigGame& Game() {
  static BigGame game;
  return game;
}

void BM_ReportCommand(benchmark::State& state) {
  BigGame& g = Game();
  FileState files(g.machine);
  for (auto _ : state) benchmark::DoNotOptimize(voskdata::WriteReport(files, g.dir, g.page));
  state.counters["page_bytes"] = static_cast<double>(fs::file_size(g.page));
  // VOSK_REPORT_BENCH_PAGE=FILE keeps a copy of the page to look at.
  if (const char* keep = std::getenv("VOSK_REPORT_BENCH_PAGE"))
    fs::copy_file(g.page, keep, fs::copy_options::overwrite_existing);
  state.counters["planets"] = kPlanets;
  state.counters["players"] = kPlayers;
}
BENCHMARK(BM_ReportCommand)->Unit(benchmark::kMillisecond);

void BM_RenderOnly(benchmark::State& state) {
  BigGame& g = Game();
  FileState files(g.machine);
  const voskdata::ReportInput in = voskdata::ReadReportInput(files, g.dir);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string page = voskdata::RenderReport(in);
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond);

}  // namespace
