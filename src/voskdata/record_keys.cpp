/*
 * Builds one key table per record kind, each on its first call and kept as a function-local
 * static. From each table it builds a matching map from every byte of the record to the key that
 * holds it. KeyOfByte starts that map from the table through TableHolders, then marks by hand the
 * spans that the tables do not cover (lists, owner, planet, cargo, gift, respect, attributes).
 * Marks are applied in order, so a later mark on a shared byte replaces an earlier one. A byte no
 * mark reaches keeps an empty name.
 */
#include "voskdata/record_keys.hpp"

namespace vosk::voskdata {

namespace {
// A word's index is the value it stands for, so byte 0 is written "no", byte 1 "yes", and any
// other byte has no word.
const std::vector<std::string> kYesNo = {"no", "yes"};
const std::vector<std::string> kSex = {"female", "male"};  // the Male byte: 1 male
}  // namespace

const RecordKeys<ShipRecord>& ShipKeys() {
  using namespace ship;
  // "ship" is the required name text, shown in 30 columns. "odds" falls back to 50 when a
  // hand-written record leaves it out. In "sold to", 0 is everybody, 1 alliance and 2 maraken.
  static const RecordKeys<ShipRecord> keys{
      {
          {"ship", Model, 30, true},
          {"looks", Looks, 8},
          {"picture", AnsiName, 8},
      },
      {
          {"odds", Odds, {}, 50},
          {"sold to", Availability, {"everybody", "alliance", "maraken"}},
          {"price", Price},
          {"max reactors", MaxReactors},
          {"max fighters", MaxFighters},
          {"max cargo spaces", MaxCargoSpaces},
          {"max shields", MaxShields},
          {"max torpedoes", MaxTorpedoes},
          {"start fighters", StartFighters},
          {"start shields", StartShields},
          {"jumps per day", JumpsPerDay},
          {"cargo bought with", CargoBoughtWith},
      }};
  return keys;
}

// The description lines, the trade rates, the attributes and the owner are
// the importer's and the exporter's own.
const RecordKeys<PlanetRecord>& PlanetKeys() {
  using namespace planet;
  static const RecordKeys<PlanetRecord> keys{
      {
          {"planet", Name, 45, true},
          {"trade center", TradeCenterName, 40},
          {"trader", TraderName, 40},
          {"trader looks", TraderLooks, 48},
      },
      {
          {"trader sex", AsByte(TraderIsFemale), {"male", "female"}},
          {"utopian power units", UtopianPowerUnits},
          {"utopian fire level", UtopianFireLevel},
          {"population", Population},
          {"army", Army},
          {"gross income today", GrossIncomeToday},
          {"trades today", TradesToday},
          {"picture", GraphicNumber},
          {"owner detail", OwnerDetail},
      }};
  return keys;
}

// The model, planet and cargo keys are the importer's and the exporter's own.
const RecordKeys<PlayerRecord>& PlayerKeys() {
  using namespace player;
  static const RecordKeys<PlayerRecord> keys{
      {
          {"player", Handle, 25, true},
          {"real name", RealName, 25},
          {"ship name", ShipName, 25},
          {"ship model", ShipModel, 30},
          {"ship symbol", ShipSymbol, 8},
      },
      {
          {"sex", Male, kSex, 1},
          {"organization", player::Organization, {"none", "alliance", "maraken"}},
          {"space bucks", SpaceBucks},
          {"bank bucks", BankBucks},
          {"experience", Experience},
          {"shields", Shields},
          {"fighters", Fighters},
          {"cargo spaces", CargoSpaces},
          {"reactors", Reactors},
          {"hyper power", HyperPower},
          {"cloaked", AsByte(Cloaked), kYesNo},
          {"cloaked on", CloakedOn},
          {"on now", AsByte(OnNow), kYesNo},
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
          {"deleted", AsByte(PlayerDeleted), kYesNo},
      }};
  return keys;
}

// The model, cargo, gift and respect keys are the importer's and the
// exporter's own.
const RecordKeys<NpcRecord>& NpcKeys() {
  using namespace npc;
  static const RecordKeys<NpcRecord> keys{
      {
          {"npc", NpcName, 30, true},
          {"ship name", ShipName, 30},
          {"ship model", ShipModel, 30},
          {"boast", BoastText, 160},
          {"friend", FriendText, 160},
          {"under fire", UnderFireText, 160},
          {"run", RunText, 160},
          {"running", RunningText, 160},
      },
      {
          {"sex", Male, kSex, 1},
          {"organization", npc::Organization, {"freelance", "alliance", "maraken"}},
          {"experience", Experience},
          {"space bucks", SpaceBucks},
          {"shields", Shields},
          {"fighters", Fighters},
          {"cargo spaces", CargoSpaces},
          {"reactors", Reactors},
          {"attitude", Attitude, {}, 50},
          {"intelligence", Intelligence, {}, 50},
          {"blown up", AsByte(BlownUp), kYesNo},
          {"ship odds", ShipOdds},
          {"max reactors", MaxReactors},
          {"max fighters", MaxFighters},
          {"max cargo spaces", MaxHolds},
          {"max shields", MaxShields},
          {"max torpedoes", MaxTorpedoes},
          {"jumps per day", JumpsPerDay},
      }};
  return keys;
}

// GAME.DAT.  The int32 fields kept for the game (Reserved28 and the like) are
// reserved bytes here, written only when they are not zero.
const RecordKeys<GameSettings>& SettingsKeys() {
  using namespace game;
  // The table is built in a lambda because the item keys are appended after the braced list, and
  // the static must hold the finished table.
  static const RecordKeys<GameSettings> keys = [] {
    RecordKeys<GameSettings> k{
        {
            {"bbs name", BbsName},
            {"sysop name", SysopName},
            {"ansi ranking path", AnsiRankingPath},
            {"ascii ranking path", AsciiRankingPath},
        },
        {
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
        }};
    // Items count from 1 to kCount. Item 3, for example, gets the text key "item 3" and the number
    // keys "item 3 price" and "item 3 aux".
    for (int n = 1; n <= Items::kCount; ++n) {
      const std::string item = "item " + std::to_string(n);
      k.texts.push_back({item, Items::Name.Item(n)});
      k.numbers.push_back({item + " price", Items::BasePrice.Item(n)});
      k.numbers.push_back({item + " aux", Items::AuxValue.Item(n)});
    }
    return k;
  }();
  return keys;
}

namespace {

// Sets holders[offset] up to, but not including, holders[offset + size] to `key`, replacing any
// name already there.
void Mark(std::vector<std::string>& holders, size_t offset, size_t size, const std::string& key) {
  for (size_t i = offset; i < offset + size; ++i) holders[i] = key;
}

template <class F>
void MarkList(std::vector<std::string>& holders, FieldList<F> list, const std::string& key) {
  // List items are numbered from 1 to list.count, and each item's whole field is marked with the
  // one list key.
  for (int i = 1; i <= list.count; ++i) Mark(holders, list.Item(i).offset, FieldSize(list.Item(i)), key);
}

template <class R>
std::vector<std::string> TableHolders(const RecordKeys<R>& keys) {
  // Starts with one empty name per record byte. A text key marks capacity + 1 bytes, its length
  // byte and its characters. A number key's width comes from whichever field type the variant
  // holds.
  std::vector<std::string> holders(R::kSize);
  for (const TextKey<R>& k : keys.texts) Mark(holders, k.field.offset, k.field.capacity + 1, k.key);
  for (const NumberKey<R>& k : keys.numbers)
    std::visit([&](auto f) { Mark(holders, f.offset, FieldSize(f), k.key); }, k.field);
  return holders;
}

}  // namespace

template <>
const std::vector<std::string>& KeyOfByte<ShipRecord>() {
  // Ships have no hand-read fields, so the table alone gives the map.
  static const std::vector<std::string> holders = TableHolders(ShipKeys());
  return holders;
}

template <>
const std::vector<std::string>& KeyOfByte<PlanetRecord>() {
  static const std::vector<std::string> holders = [] {
    using namespace planet;
    std::vector<std::string> h = TableHolders(PlanetKeys());
    // These spans are read by hand and are not in PlanetKeys. Marking them keeps their bytes off
    // "reserved" lines, so an edit under these keys is not undone.
    MarkList(h, Description, "description");
    MarkList(h, TradeCenterDescription, "trade center description");
    MarkList(h, TradeRates, "rates");
    // Each attribute is a single Boolean byte, and all of them fall under the one "attributes"
    // key.
    for (const PlanetAttribute& a : kPlanetAttributes) Mark(h, a.field.offset, 1, "attributes");
    Mark(h, Owner.offset, FieldSize(Owner), "owner");
    return h;
  }();
  return holders;
}

template <>
const std::vector<std::string>& KeyOfByte<PlayerRecord>() {
  static const std::vector<std::string> holders = [] {
    using namespace player;
    std::vector<std::string> h = TableHolders(PlayerKeys());
    // The planet number and the cargo list are read by hand in the player's source, so they are
    // marked here.
    Mark(h, CurrentPlanetNumber.offset, FieldSize(CurrentPlanetNumber), "planet");
    MarkList(h, Cargo, "cargo");
    return h;
  }();
  return holders;
}

template <>
const std::vector<std::string>& KeyOfByte<NpcRecord>() {
  static const std::vector<std::string> holders = [] {
    using namespace npc;
    std::vector<std::string> h = TableHolders(NpcKeys());
    MarkList(h, Cargo, "cargo");
    // Gift is a single field while cargo and respect are lists, so gift is marked with Mark and
    // the other two with MarkList.
    Mark(h, GiftPreference.offset, FieldSize(GiftPreference), "gift");
    MarkList(h, Respect, "respect");
    return h;
  }();
  return holders;
}

template <>
const std::vector<std::string>& KeyOfByte<GameSettings>() {
  // The item keys are already in SettingsKeys, so the settings need nothing marked by hand.
  static const std::vector<std::string> holders = TableHolders(SettingsKeys());
  return holders;
}

}  // namespace vosk::voskdata
