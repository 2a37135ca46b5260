/*
 * Checks at compile time that the player and NPC layouts tile their records exactly. It reads a
 * few fields as flags or an organization, copies a ship model's values into a trader, and gives
 * each record type its merge units. Both LoadShipModel overloads share one template, steered by a
 * struct that names the target record's fields, so one list of eight copies serves both records.
 * The merge units split player cargo, and NPC cargo and respect, into single items, so edits to
 * two items of one list both survive a write-back.
 */
#include "data/trader_records.hpp"

namespace vosk {
namespace {

// Entries must follow file offset order; a field left out, duplicated or out of order fails the
// static_assert below.
constexpr std::array kPlayerLayout = {
    SpanOf(player::Handle),       SpanOf(player::RealName),     SpanOf(player::ShipName),
    SpanOf(player::Reserved78),   SpanOf(player::Shields),      SpanOf(player::CurrentPlanetNumber),
    SpanOf(player::Fighters),     SpanOf(player::CargoSpaces),  SpanOf(player::Reactors),
    SpanOf(player::HyperPower),   SpanOf(player::Reserved414),  SpanOf(player::Cloaked),
    SpanOf(player::Male),         SpanOf(player::SpaceBucks),   SpanOf(player::BankBucks),
    SpanOf(player::Experience),   SpanOf(player::LastPlayedDay), SpanOf(player::Reserved438),
    SpanOf(player::ShipOdds),     SpanOf(player::ShipModel),    SpanOf(player::MaxFighters),
    SpanOf(player::MaxHolds),     SpanOf(player::Cargo),        SpanOf(player::OnNow),
    SpanOf(player::Reserved584),  SpanOf(player::CloakedOn),    SpanOf(player::Reserved590),
    SpanOf(player::JumpsPerDay),  SpanOf(player::MaxShields),   SpanOf(player::ShipSymbol),
    SpanOf(player::AllianceKills), SpanOf(player::MarakenKills), SpanOf(player::NeutralKills),
    SpanOf(player::MaxReactors),  SpanOf(player::MaxTorpedoes), SpanOf(player::Organization),
    SpanOf(player::Reserved666),  SpanOf(player::BlownUpState), SpanOf(player::Reserved668),
    SpanOf(player::PlayerDeleted), SpanOf(player::Reserved674),
};
// Fails the build when the spans leave a gap, overlap, or stop short of or run past the 689 bytes.
static_assert(SpansTile(kPlayerLayout, 0, PlayerRecord::kSize));

constexpr std::array kNpcLayout = {
    SpanOf(npc::NpcName),       SpanOf(npc::ShipName),      SpanOf(npc::BoastText),
    SpanOf(npc::FriendText),    SpanOf(npc::Cargo),         SpanOf(npc::UnderFireText),
    SpanOf(npc::RunText),       SpanOf(npc::RunningText),   SpanOf(npc::Experience),
    SpanOf(npc::Fighters),      SpanOf(npc::Reserved955),   SpanOf(npc::SpaceBucks),
    SpanOf(npc::Organization),  SpanOf(npc::Shields),       SpanOf(npc::Respect),
    SpanOf(npc::CargoSpaces),   SpanOf(npc::Reactors),      SpanOf(npc::Attitude),
    SpanOf(npc::Intelligence),  SpanOf(npc::Reserved1184),  SpanOf(npc::Male),
    SpanOf(npc::BlownUp),       SpanOf(npc::Reserved1206),  SpanOf(npc::GiftPreference),
    SpanOf(npc::Reserved1215),  SpanOf(npc::ShipOdds),      SpanOf(npc::ShipModel),
    SpanOf(npc::Reserved1264),  SpanOf(npc::MaxReactors),   SpanOf(npc::MaxFighters),
    SpanOf(npc::MaxHolds),      SpanOf(npc::MaxShields),    SpanOf(npc::MaxTorpedoes),
    SpanOf(npc::JumpsPerDay),
};
static_assert(SpansTile(kNpcLayout, 0, NpcRecord::kSize));

}  // namespace

bool IsBlownUp(const PlayerRecord& p) { return p.Get(player::ShipModel) == kBlownUpShipModel; }

bool IsMale(const PlayerRecord& p) { return p.Get(player::Male) == 1; }
bool IsMale(const NpcRecord& n) { return n.Get(npc::Male) == 1; }

Organization OrganizationOf(const PlayerRecord& p) {
  // 0 maps to None and 1 to Alliance; every other stored value is read as Maraken.
  switch (p.Get(player::Organization)) {
    case 0: return Organization::None;
    case 1: return Organization::Alliance;
    default: return Organization::Maraken;
  }
}

namespace {

// The fields both trader records take from a ship model, each in its own
// record's place.
template <class Trader, class Fields>
void CopyShipValues(Trader& t, const ShipRecord& ship) {
  // Fields supplies the destination descriptors, so the same eight copies land at player or NPC
  // offsets. Price, availability and the starting values stay in the ship record, and the ship's
  // cargo maximum goes into the trader's MaxHolds.
  t.Set(Fields::ShipOdds, ship.Get(ship::Odds));
  t.Set(Fields::ShipModel, ship.Get(ship::Model));
  t.Set(Fields::MaxFighters, ship.Get(ship::MaxFighters));
  t.Set(Fields::MaxHolds, ship.Get(ship::MaxCargoSpaces));
  t.Set(Fields::MaxShields, ship.Get(ship::MaxShields));
  t.Set(Fields::MaxReactors, ship.Get(ship::MaxReactors));
  t.Set(Fields::MaxTorpedoes, ship.Get(ship::MaxTorpedoes));
  t.Set(Fields::JumpsPerDay, ship.Get(ship::JumpsPerDay));
}

// Maps the template's names to player offsets; NpcShipFields does the same for the NPC layout.
struct PlayerShipFields {
  static constexpr auto ShipOdds = player::ShipOdds;
  static constexpr auto ShipModel = player::ShipModel;
  static constexpr auto MaxFighters = player::MaxFighters;
  static constexpr auto MaxHolds = player::MaxHolds;
  static constexpr auto MaxShields = player::MaxShields;
  static constexpr auto MaxReactors = player::MaxReactors;
  static constexpr auto MaxTorpedoes = player::MaxTorpedoes;
  static constexpr auto JumpsPerDay = player::JumpsPerDay;
};

struct NpcShipFields {
  static constexpr auto ShipOdds = npc::ShipOdds;
  static constexpr auto ShipModel = npc::ShipModel;
  static constexpr auto MaxFighters = npc::MaxFighters;
  static constexpr auto MaxHolds = npc::MaxHolds;
  static constexpr auto MaxShields = npc::MaxShields;
  static constexpr auto MaxReactors = npc::MaxReactors;
  static constexpr auto MaxTorpedoes = npc::MaxTorpedoes;
  static constexpr auto JumpsPerDay = npc::JumpsPerDay;
};

}  // namespace

// With withSymbol false the player's current ShipSymbol is kept; with true it becomes the model's
// Looks text.
void LoadShipModel(PlayerRecord& p, const ShipRecord& ship, bool withSymbol) {
  CopyShipValues<PlayerRecord, PlayerShipFields>(p, ship);
  if (withSymbol) p.Set(player::ShipSymbol, ship.Get(ship::Looks));
}

// NPC records get only the eight shared values, with no symbol.
void LoadShipModel(NpcRecord& n, const ShipRecord& ship) { CopyShipValues<NpcRecord, NpcShipFields>(n, ship); }

const std::vector<FieldSpan>& MergeSpans(const PlayerRecord&) {
  // Only Cargo is split, so each cargo item is its own unit while every other field merges whole.
  // The vector is built once, on the first call.
  static const std::vector<FieldSpan> spans = MergeSpansOf(kPlayerLayout, player::Cargo);
  return spans;
}

const std::vector<FieldSpan>& MergeSpans(const NpcRecord&) {
  // Cargo and respect items merge one by one, so a change to one respect value keeps the game's
  // change to another.
  static const std::vector<FieldSpan> spans = MergeSpansOf(kNpcLayout, npc::Cargo, npc::Respect);
  return spans;
}

}  // namespace vosk
