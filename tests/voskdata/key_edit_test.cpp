// A hand edit of any key reaches the game: in an exported game whose records
// are random bytes (so reserved lines surround every field), each key is
// changed once, the sources imported, and the files compared with the
// originals with just that field set.  Each key is paired here with the field
// it must write, by the record layouts, independently of the exporter's key
// tables: a key that writes a neighbouring field fails, however the round
// trip's reserved bytes would hide it.
#include <functional>
#include <random>
#include <variant>

#include "voskdata/export.hpp"
#include "voskdata/game_files.hpp"
#include <gtest/gtest.h>

namespace vosk {
namespace {

using voskdata::GameFiles;

// Every field kind a key may write; bools are not among them and go in through Byte below, and
// Edit handles each alternative by std::visit.
template <class R>
using AnyField = std::variant<Int8Field<R>, ByteField<R>, Int16Field<R>, Uint16Field<R>, Int32Field<R>, StringField<R>>;

// One key as typed in a source file, paired with the record-layout field it must set.
template <class R>
struct KeyField {
  std::string key;
  AnyField<R> field;
};

// Views a bool field as the byte at the same offset, so Edit writes a number (100 or 101) into it
// and the file comparison sees any change to that byte.
template <class R>
ByteField<R> Byte(BoolField<R> f) {
  return {f.offset};
}

// Function-local static: the table is built once on first call and handed out by reference.
const std::vector<KeyField<ShipRecord>>& ShipFields() {
  using namespace ship;
  static const std::vector<KeyField<ShipRecord>> f = {
      {"ship", Model},          {"looks", Looks},
      {"picture", AnsiName},    {"odds", Odds},
      {"sold to", Availability}, {"price", Price},
      {"max reactors", MaxReactors}, {"max fighters", MaxFighters},
      {"max cargo spaces", MaxCargoSpaces}, {"max shields", MaxShields},
      {"max torpedoes", MaxTorpedoes}, {"start fighters", StartFighters},
      {"start shields", StartShields}, {"jumps per day", JumpsPerDay},
      {"cargo bought with", CargoBoughtWith},
  };
  return f;
}

const std::vector<KeyField<PlanetRecord>>& PlanetFields() {
  using namespace planet;
  static const std::vector<KeyField<PlanetRecord>> f = {
      {"planet", Name},
      {"trade center", TradeCenterName},
      {"trader", TraderName},
      {"trader looks", TraderLooks},
      {"trader sex", Byte(TraderIsFemale)},
      {"utopian power units", UtopianPowerUnits},
      {"utopian fire level", UtopianFireLevel},
      {"population", Population},
      {"army", Army},
      {"gross income today", GrossIncomeToday},
      {"trades today", TradesToday},
      {"picture", GraphicNumber},
      {"owner detail", OwnerDetail},
  };
  return f;
}

const std::vector<KeyField<PlayerRecord>>& PlayerFields() {
  using namespace player;
  static const std::vector<KeyField<PlayerRecord>> f = {
      {"player", Handle},
      {"real name", RealName},
      {"ship name", ShipName},
      {"ship model", ShipModel},
      {"ship symbol", ShipSymbol},
      {"sex", Male},
      {"organization", player::Organization},
      {"space bucks", SpaceBucks},
      {"bank bucks", BankBucks},
      {"experience", Experience},
      {"shields", Shields},
      {"fighters", Fighters},
      {"cargo spaces", CargoSpaces},
      {"reactors", Reactors},
      {"hyper power", HyperPower},
      {"cloaked", Byte(Cloaked)},
      {"cloaked on", CloakedOn},
      {"on now", Byte(OnNow)},
      {"last played", LastPlayedDay},
      {"ship odds", ShipOdds},
      {"max reactors", MaxReactors},
      {"max fighters", MaxFighters},
      {"max cargo spaces", MaxHolds},
      {"max shields", MaxShields},
      {"max torpedoes", MaxTorpedoes},
      {"jumps per day", JumpsPerDay},
      {"alliance kills", AllianceKills},
      {"maraken kills", MarakenKills},
      {"neutral kills", NeutralKills},
      {"blown up state", BlownUpState},
      {"deleted", Byte(PlayerDeleted)},
  };
  return f;
}

const std::vector<KeyField<NpcRecord>>& NpcFields() {
  using namespace npc;
  static const std::vector<KeyField<NpcRecord>> f = {
      {"npc", NpcName},
      {"ship name", ShipName},
      {"ship model", ShipModel},
      {"boast", BoastText},
      {"friend", FriendText},
      {"under fire", UnderFireText},
      {"run", RunText},
      {"running", RunningText},
      {"sex", Male},
      {"organization", npc::Organization},
      {"experience", Experience},
      {"space bucks", SpaceBucks},
      {"shields", Shields},
      {"fighters", Fighters},
      {"cargo spaces", CargoSpaces},
      {"reactors", Reactors},
      {"attitude", Attitude},
      {"intelligence", Intelligence},
      {"blown up", Byte(BlownUp)},
      {"ship odds", ShipOdds},
      {"max reactors", MaxReactors},
      {"max fighters", MaxFighters},
      {"max cargo spaces", MaxHolds},
      {"max shields", MaxShields},
      {"max torpedoes", MaxTorpedoes},
      {"jumps per day", JumpsPerDay},
  };
  return f;
}

const std::vector<KeyField<GameSettings>>& SettingsFields() {
  using namespace game;
  // Built by a lambda called at once, since the item keys come from a loop rather than a list.
  static const std::vector<KeyField<GameSettings>> f = [] {
    std::vector<KeyField<GameSettings>> k = {
        {"bbs name", BbsName},
        {"sysop name", SysopName},
        {"ansi ranking path", AnsiRankingPath},
        {"ascii ranking path", AsciiRankingPath},
        {"max graffiti lines", MaxGraffitiLines},
        {"planet fight odds", PlanetFightOdds},
        {"inactive delete days", InactiveDeleteDays},
        {"max daily price change", MaxDailyPriceChange},
        {"min fighter shield price", MinFighterShieldPrice},
        {"max fighter shield price", MaxFighterShieldPrice},
        {"max anticloak level", MaxAnticloakLevel},
        {"settings revision", SettingsRevision},
        {"last maintenance day", LastMaintenanceDay},
        {"max bank money", MaxBankMoney},
        {"start money", StartMoney},
        {"start ship", StartShip},
        {"blown up ship", BlownUpShip},
        {"flag 193", Flag193},
        {"flag 198", Flag198},
        {"flag 398", Flag398},
        {"flag 659", Flag659},
    };
    // Three keys per item, each reaching the n-th element of an array field: for n = 3 they are
    // "item 3", "item 3 price" and "item 3 aux".
    for (int n = 1; n <= Items::kCount; ++n) {
      const std::string item = "item " + std::to_string(n);
      k.push_back({item, Items::Name.Item(n)});
      k.push_back({item + " price", Items::BasePrice.Item(n)});
      k.push_back({item + " aux", Items::AuxValue.Item(n)});
    }
    return k;
  }();
  return f;
}

// The new value of a field, as text, and set in `rec` the way the game
// reads it: a text becomes "Edited", a number 100 (101 where it was 100).
template <class R>
std::string Edit(R& rec, const AnyField<R>& field) {
  return std::visit(
      [&](auto f) -> std::string {
        // Text fields all get the same fixed text.
        if constexpr (std::is_same_v<decltype(f), StringField<R>>) {
          rec.Set(f, "Edited");
          return "Edited";
        } else {
          using V = decltype(rec.Get(f));
          // V is the type Get returns for this field, so the new value keeps its width; 101 is
          // used only when the field already holds 100, so every edit changes the record.
          const V v = static_cast<V>(rec.Get(f) == 100 ? 101 : 100);
          rec.Set(f, v);
          // std::to_string promotes a small integer type to int, so a byte field gives digits, not
          // a character.
          return std::to_string(v);
        }
      },
      field);
}

// Sets "key: value" in the first record of a source file: the key's line is
// replaced, or added after the record's first line.
std::string WithKey(std::string text, const std::string& key, const std::string& value) {
  // The first record is taken to start after the text's first blank line and, on the next line, to
  // end at the next blank line or the end of the text.
  const size_t start = text.find("\n\n") + 2;
  const size_t end = std::min(text.find("\n\n", start), text.size());
  const std::string line = key + ": " + value;
  // Searching from start - 1 lets the match use the newline before the record's first line; the
  // colon right after the key keeps "ship" from matching "ship name:".
  const size_t at = text.find("\n" + key + ":", start - 1);
  // A match at or past `end` belongs to a later record and counts as none.
  if (at != std::string::npos && at < end) {
    const size_t eol = text.find('\n', at + 1);
    // Only the line's contents are replaced; its newline stays.
    text.replace(at + 1, eol - at - 1, line);
  } else {
    // The key is new to the record, so its line goes right after the record's first line.
    text.insert(text.find('\n', start) + 1, line + "\n");
  }
  return text;
}

// Every byte of each record comes from the generator, so reserved and unused bytes are random too.
template <class R>
std::vector<R> RandomRecords(std::mt19937& rng, size_t count) {
  std::vector<R> out(count);
  for (R& r : out)
    for (uint8_t& b : r.Bytes()) b = static_cast<uint8_t>(rng());
  return out;
}

// Records of random bytes; the lists that name other records name ones
// that exist, so that an edit of them changes one item, and the names hold a
// comma, so that references are by number and a renamed record breaks none.
GameFiles RandomGame() {
  // A fixed seed: std::mt19937 gives the same sequence everywhere, so every run tests the same
  // records.
  std::mt19937 rng(26);
  GameFiles g;
  // One ship, two planets, two players and one NPC: enough for references #1 and #2 to exist.
  g.settings = RandomRecords<GameSettings>(rng, 1)[0];
  g.ships = RandomRecords<ShipRecord>(rng, 1);
  g.planets = RandomRecords<PlanetRecord>(rng, 2);
  g.players = RandomRecords<PlayerRecord>(rng, 2);
  g.npcs = RandomRecords<NpcRecord>(rng, 1);
  // Cargo lists hold just item 2, 5 of it, so an edit of one item's count changes one entry.
  for (PlayerRecord& p : *g.players)
    for (int i = 1; i <= player::Cargo.count; ++i) p.Set(player::Cargo, i, static_cast<int16_t>(i == 2 ? 5 : 0));
  NpcRecord& n = (*g.npcs)[0];
  for (int i = 1; i <= npc::Cargo.count; ++i) n.Set(npc::Cargo, i, static_cast<int16_t>(i == 2 ? 5 : 0));
  // Only player 1, who exists, has respect (5); all other entries are 0.
  for (int i = 1; i <= npc::Respect.count; ++i) n.Set(npc::Respect, i, static_cast<int8_t>(i == 1 ? 5 : 0));
  // All planets, players and items also share one name, so no record can be told apart by name.
  for (PlanetRecord& p : *g.planets) p.Set(planet::Name, "Twin, the planet");
  for (PlayerRecord& p : *g.players) p.Set(player::Handle, "Twin, the player");
  for (int i = 1; i <= game::Items::kCount; ++i) g.settings->Set(game::Items::Name, i, "Twin, the item");
  return g;
}

// Holds the random game and its rendered sources; each Check edits a copy, so keys never see each
// other's edits.
struct Sweep {
  GameFiles game = RandomGame();
  // Needs `game` already built, which declaration order gives.
  voskdata::SourceFiles sources = voskdata::RenderSources(game);

  // Reads the sources with `file` edited and compares the files they give
  // with `expected`.
  void Check(const std::string& file, const std::string& key, const std::string& value, const GameFiles& expected) {
    SCOPED_TRACE(file + ": " + key + ": " + value);
    voskdata::SourceFiles edited = sources;
    edited[file] = WithKey(edited[file], key, value);
    std::vector<std::string> warnings;
    GameFiles got;
    try {
      // Warnings are collected and not looked at; a SourceError becomes a failure showing its
      // message, and FAIL returns from Check so the sweep goes on to the next key.
      got = voskdata::ParseSources(edited, false, warnings);
    } catch (const voskdata::SourceError& e) {
      FAIL() << e.what();
    }
    // Whole file images are compared, not the one field, so a key that also touches a neighbouring
    // byte fails.
    EXPECT_EQ(voskdata::FileImages(got), voskdata::FileImages(expected));
  }

  // For each key: copy the game, Edit the first record that `first` picks, and check the sources
  // with that key set to the returned text.
  template <class R>
  void Keys(const std::string& file, const std::vector<KeyField<R>>& fields, R& (*first)(GameFiles&)) {
    for (const KeyField<R>& k : fields) {
      GameFiles expected = game;
      const std::string value = Edit(first(expected), k.field);
      Check(file, k.key, value, expected);
    }
  }
};

TEST(KeyEdits, EveryTableKeyWritesItsOwnFieldAndNothingElse) {
  Sweep s;
  ASSERT_NE(s.sources["npcs.txt"].find("\nreserved 1184: "), std::string::npos);  // reserved lines to get past
  // The captureless lambdas convert to the function pointer Keys takes; each picks the first
  // record of its kind.
  s.Keys<ShipRecord>("ships.txt", ShipFields(), [](GameFiles& g) -> ShipRecord& { return g.ships->front(); });
  s.Keys<PlanetRecord>("planets.txt", PlanetFields(), [](GameFiles& g) -> PlanetRecord& { return g.planets->front(); });
  s.Keys<PlayerRecord>("players.txt", PlayerFields(), [](GameFiles& g) -> PlayerRecord& { return g.players->front(); });
  s.Keys<NpcRecord>("npcs.txt", NpcFields(), [](GameFiles& g) -> NpcRecord& { return g.npcs->front(); });
  s.Keys<GameSettings>("settings.txt", SettingsFields(), [](GameFiles& g) -> GameSettings& { return *g.settings; });
}

// The keys that list or name other records.
TEST(KeyEdits, ListAndReferenceKeysWriteTheirItemsAndNothingElse) {
  Sweep s;
  struct Case {
    const char* file;
    const char* key;
    std::string value;
    std::function<void(GameFiles&)> expect;
  };
  // A reference into the sweep's game, read here to build values that change one thing only.
  PlanetRecord& first = s.game.planets->front();
  const bool bank = first.Get(planet::HasBank);
  // Collects, in this order, the words other than bank found on the first attributes line of
  // planets.txt, each preceded by ", ".
  std::string attributes;
  for (const char* word : {"alliance base", "maraken base", "dreamor temple", "gossip wall", "forbid eden warp",
                           "utopia defense", "deleted"}) {
    const auto& line = s.sources["planets.txt"];
    // The first attributes line in the file is the first planet's, the record WithKey edits.
    const size_t at = line.find("\nattributes: ");
    if (line.substr(at, line.find('\n', at + 1) - at).find(word) != std::string::npos)
      attributes += std::string(", ") + word;
  }
  // Rate 1 becomes 7 and the rest are copied from the record, so only the first rate changes.
  const std::string rates = [&] {
    std::string r = "7";
    for (int i = 2; i <= planet::TradeRates.count; ++i) r.append(" ").append(std::to_string(first.Get(planet::TradeRates, i)));
    return r;
  }();
  // The attributes value flips bank alone: with bank off and only "gossip wall" found it is "bank,
  // gossip wall", with bank on just "gossip wall". In "#1 5, #2 -3" player 1 keeps the 5
  // RandomGame gave, so only player 2 changes; "maraken" stands for owner -1 and "none" for gift
  // 0.
  const Case cases[] = {
      {"planets.txt", "owner", "#2", [](GameFiles& g) { g.planets->front().Set(planet::Owner, int16_t{2}); }},
      {"planets.txt", "owner", "maraken", [](GameFiles& g) { g.planets->front().Set(planet::Owner, int16_t{-1}); }},
      {"planets.txt", "description", "Edited",
       [](GameFiles& g) { g.planets->front().Set(planet::Description, 1, "Edited"); }},
      {"planets.txt", "trade center description", "Edited",
       [](GameFiles& g) { g.planets->front().Set(planet::TradeCenterDescription, 1, "Edited"); }},
      {"planets.txt", "rates", rates, [](GameFiles& g) { g.planets->front().Set(planet::TradeRates, 1, int16_t{7}); }},
      {"planets.txt", "attributes", (bank ? attributes.substr(2) : "bank" + attributes),
       [bank](GameFiles& g) { g.planets->front().Set(planet::HasBank, !bank); }},
      {"players.txt", "planet", "#2", [](GameFiles& g) { g.players->front().Set(player::CurrentPlanetNumber, 2); }},
      {"players.txt", "cargo", "#2 7", [](GameFiles& g) { g.players->front().Set(player::Cargo, 2, int16_t{7}); }},
      {"npcs.txt", "cargo", "#2 7", [](GameFiles& g) { g.npcs->front().Set(npc::Cargo, 2, int16_t{7}); }},
      {"npcs.txt", "gift", "#3", [](GameFiles& g) { g.npcs->front().Set(npc::GiftPreference, int16_t{3}); }},
      {"npcs.txt", "gift", "none", [](GameFiles& g) { g.npcs->front().Set(npc::GiftPreference, int16_t{0}); }},
      {"npcs.txt", "respect", "#1 9", [](GameFiles& g) { g.npcs->front().Set(npc::Respect, 1, int8_t{9}); }},
      {"npcs.txt", "respect", "#1 5, #2 -3", [](GameFiles& g) { g.npcs->front().Set(npc::Respect, 2, int8_t{-3}); }},
  };
  // A new copy of the game per case, changed by the case's own function before the check.
  for (const Case& c : cases) {
    GameFiles expected = s.game;
    c.expect(expected);
    s.Check(c.file, c.key, c.value, expected);
  }
}

}  // namespace
}  // namespace vosk
