// Writes a big game for voskdata's benchmark: readable records (unique
// names, values in range, references to records that exist) whose bytes that
// no key holds are random, as a long-running game leaves them.
//
//   voskdata_biggame DIR [planets] [npcs] [players] [seed]
//
// Defaults: 1,000 planets, 500 NPCs, 10,000 players (about 9.8 MB of records).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "voskdata/record_keys.hpp"

namespace {

using namespace vosk;

// One generator for the whole program, seeded in main; every record draws from it in the order the
// records are written, so the same arguments and seed give the same files.
std::mt19937 rng;

// A value from 0 to n - 1; n must be above zero.
int Below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// Random bytes wherever no key holds one.
template <class R>
void RandomReserved(R& r) {
  // Names the key that holds each byte of R, empty where none does; the list must have at least
  // R::kSize entries.
  const std::vector<std::string>& holders = voskdata::KeyOfByte<R>();
  for (size_t i = 0; i < R::kSize; ++i)
    if (holders[i].empty()) r.Bytes()[i] = static_cast<uint8_t>(rng());
}

// Writes count records back to back into a truncated file, numbered from 1; the random bytes go in
// first, so make sets the keyed fields over them.
template <class R>
void WriteRecords(const std::filesystem::path& file, int count, auto make) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (int n = 1; n <= count; ++n) {
    // A fresh record for each n, so nothing carries over from the one before.
    R r;
    RandomReserved(r);
    make(r, n);
    out.write(reinterpret_cast<const char*>(r.Bytes().data()), static_cast<std::streamsize>(R::kSize));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: voskdata_biggame DIR [planets] [npcs] [players] [seed]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // Counts go through atoi, so text that is not a number gives 0 and no records of that kind.
  const int planets = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int npcs = argc > 3 ? std::atoi(argv[3]) : 500;
  const int players = argc > 4 ? std::atoi(argv[4]) : 10000;
  rng.seed(argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 26u);
  // Makes DIR and any parents; files already there are replaced, since each writer truncates.
  std::filesystem::create_directories(dir);

  GameSettings settings;
  // Randomness goes in first and the defaults after it, so the defaults are not overwritten.
  RandomReserved(settings);
  SetGameDefaults(settings);
  // The raw GameSettings::kSize bytes, with no header.
  std::ofstream(dir / "GAME.DAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(settings.Bytes().data()), GameSettings::kSize);
  // Day 28; the players' LastPlayedDay below is drawn from 0 to 28, so it never goes past it.
  std::ofstream(dir / "TIME.DAT", std::ios::binary) << "28\r\n";

  // Eight hull models; NPCs and players draw 1 + Below(8), so each of them names a model that
  // exists.
  WriteRecords<ShipRecord>(dir / "SHIP.DAT", 8, [](ShipRecord& s, int n) {
    SetDefaultShipModel(s);
    s.Set(ship::Model, "Hull model " + std::to_string(n));
    s.Set(ship::Price, 10000 * n);
  });
  WriteRecords<PlanetRecord>(dir / "PLANETS.DAT", planets, [&](PlanetRecord& p, int n) {
    using namespace planet;
    p.Set(Name, "Planet " + std::to_string(n));
    p.Set(Description, 1, "`%A world of " + std::to_string(Below(100000)) + " lakes and `$copper`% skies.");
    p.Set(Description, 2, "Its traders are known for their patience.");
    for (int i = 3; i <= Description.count; ++i) p.Set(Description, i, "");
    p.Set(TradeCenterName, "Exchange " + std::to_string(n));
    p.Set(TraderLooks, "a tall figure in a grey coat");
    p.Set(TraderName, "Trader " + std::to_string(n));
    for (int i = 1; i <= TradeCenterDescription.count; ++i) p.Set(TradeCenterDescription, i, "");
    for (int i = 1; i <= TradeRates.count; ++i) p.Set(TradeRates, i, static_cast<int16_t>(50 + Below(100)));
    // Each flag is set with odds of one in four, Deleted included.
    for (auto f : {HasBank, AllianceBase, MarakenBase, DreamorTemple, GossipWall, TraderIsFemale, ForbidEdenWarp,
                   UtopiaDefense, Deleted})
      p.Set(f, Below(4) == 0);
    p.Set(UtopianPowerUnits, static_cast<int16_t>(Below(1000)));
    p.Set(UtopianFireLevel, static_cast<int16_t>(Below(101)));
    // Owner runs from -1 to players: with 10,000 players, Below(10002) - 1 spans -1 to 10000.
    p.Set(Owner, static_cast<int16_t>(Below(players + 2) - 1));
    p.Set(Population, Below(1000000));
    p.Set(Army, Below(100000));
    // Picture number from 1 to 12.
    p.Set(GraphicNumber, 1 + Below(12));
    p.Set(GrossIncomeToday, Below(100000));
    p.Set(TradesToday, Below(100));
    p.Set(OwnerDetail, uint8_t{0});
  });
  WriteRecords<NpcRecord>(dir / "ENEMIES.DAT", npcs, [&](NpcRecord& c, int n) {
    using namespace npc;
    c.Set(NpcName, "Raider " + std::to_string(n));
    c.Set(ShipName, "Raider's hull " + std::to_string(n));
    c.Set(ShipModel, "Hull model " + std::to_string(1 + Below(8)));
    c.Set(BoastText, "You will regret crossing me, stranger.");
    c.Set(FriendText, "Good to see a friendly face.");
    c.Set(UnderFireText, "You call that a shot?");
    c.Set(RunText, "Another day, then.");
    c.Set(RunningText, "Come back here!");
    // One slot in three holds 0 to 499; the rest hold 0.
    for (int i = 1; i <= Cargo.count; ++i) c.Set(Cargo, i, static_cast<int16_t>(Below(3) == 0 ? Below(500) : 0));
    // Half the slots stay 0; the others span -128 to 127.
    for (int i = 1; i <= Respect.count; ++i) c.Set(Respect, i, static_cast<int8_t>(Below(2) ? Below(256) - 128 : 0));
    c.Set(Male, static_cast<uint8_t>(Below(2)));
    c.Set(BlownUp, Below(10) == 0);
    c.Set(npc::Organization, static_cast<uint8_t>(Below(3)));
    c.Set(GiftPreference, static_cast<int16_t>(Below(41)));
    // Each of these is drawn from 0 to 99,999.
    for (auto f : {Experience, SpaceBucks, Shields, Fighters, CargoSpaces, Reactors, MaxReactors, MaxFighters,
                   MaxHolds, MaxShields, MaxTorpedoes, JumpsPerDay})
      c.Set(f, Below(100000));
    c.Set(Attitude, Below(100));
    c.Set(Intelligence, Below(100));
    c.Set(ShipOdds, static_cast<int16_t>(Below(100)));
  });
  WriteRecords<PlayerRecord>(dir / "TRADER.DAT", players, [&](PlayerRecord& p, int n) {
    using namespace player;
    p.Set(Handle, "Player " + std::to_string(n));
    p.Set(RealName, "Caller " + std::to_string(n));
    p.Set(ShipName, "Ship of player " + std::to_string(n));
    p.Set(ShipModel, "Hull model " + std::to_string(1 + Below(8)));
    p.Set(ShipSymbol, "<=>");
    // Every player stands on a planet from 1 to planets, so the reference points at a record that
    // was written.
    p.Set(CurrentPlanetNumber, 1 + Below(planets));
    for (int i = 1; i <= Cargo.count; ++i) p.Set(Cargo, i, static_cast<int16_t>(Below(4) == 0 ? Below(500) : 0));
    // Each of these counters is drawn from 0 to 99,999.
    for (auto f : {Shields, Fighters, CargoSpaces, Reactors, HyperPower, SpaceBucks, BankBucks, Experience,
                   MaxFighters, MaxHolds, CloakedOn, JumpsPerDay, MaxShields, AllianceKills, MarakenKills,
                   NeutralKills, MaxReactors, MaxTorpedoes})
      p.Set(f, Below(100000));
    p.Set(Cloaked, Below(5) == 0);
    p.Set(OnNow, false);
    // One player in twenty is deleted.
    p.Set(PlayerDeleted, Below(20) == 0);
    p.Set(Male, static_cast<uint8_t>(Below(2)));
    p.Set(player::Organization, static_cast<uint8_t>(Below(3)));
    p.Set(BlownUpState, uint8_t{0});
    p.Set(LastPlayedDay, static_cast<int16_t>(Below(29)));
    p.Set(ShipOdds, static_cast<int16_t>(Below(100)));
  });
  return 0;
}
