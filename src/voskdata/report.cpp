/*
 * Builds one self-contained HTML page describing a game directory: its settings, planets,
 * per-planet item prices, players, NPCs and ship models, plus the problems found by the directory
 * check. ReadReportInput loads the files and falls back to templates or default settings where
 * files are missing. Report then derives counts, trade rows and the day counter once in its
 * constructor, and Render writes the sections in a fixed order into one Page buffer. Page escapes
 * and colours game text on the way in. WriteReport ties the steps together and refuses any output
 * path inside the game directory.
 */
#include "voskdata/report.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "data/igm_file.hpp"
#include "data/item_price.hpp"
#include "fileio/replace_file.hpp"
#include "voskdata/check.hpp"
#include "voskdata/export.hpp"
#include "voskdata/html_text.hpp"
#include "voskdata/voskdata.hpp"

namespace vosk::voskdata {

namespace fs = std::filesystem;

namespace {

// ---- The style sheet -------------------------------------------------------
// The PC's sixteen colours for the colour-coded texts (f0-ff foreground,
// g0-g7 background, k blink, t the screen's black under them), the heat map
// (h0 far under the item's median price .. h6 far over it) and the marks.
constexpr const char* kStyle = R"css(
:root{--line:#c8ccd2;--head:#eef0f3;--ink:#1c1f24;--soft:#5b626c}
*{box-sizing:border-box}
body{font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;color:var(--ink);background:#fff;margin:0 auto;padding:1rem 1.5rem 3rem;max-width:100rem}
h1{font-size:1.7rem;margin:.2rem 0}
h2{font-size:1.3rem;margin:2rem 0 .6rem;padding-bottom:.2rem;border-bottom:2px solid var(--ink)}
h3{font-size:1.05rem;margin:1.2rem 0 .4rem}
p.sub{color:var(--soft);margin:.2rem 0 1rem}
nav{border:1px solid var(--line);background:var(--head);padding:.4rem 1rem;display:inline-block}
nav ol{margin:.2rem 0;padding-left:1.4rem;columns:2;column-gap:2.5rem}
nav h2{font-size:1rem;border:0;margin:.2rem 0}
a{color:#0b57b0}
table{border-collapse:collapse;margin:.3rem 0 1rem}
th,td{border:1px solid var(--line);padding:.15rem .45rem;text-align:left;vertical-align:top}
thead th{background:var(--head);position:sticky;top:0}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
tr.x td{color:#8a9099}
tr.x td .t{opacity:.6}
.wide{overflow-x:auto;max-width:100%;border:1px solid var(--line)}
.wide table{margin:0}
.mx td{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
.mx th.v{writing-mode:vertical-rl;transform:rotate(180deg);white-space:nowrap;font-weight:normal;padding:.4rem .1rem;max-height:16rem;overflow:hidden}
.mx th.i,.mx td.i{position:sticky;left:0;background:#fff;text-align:left;z-index:1;white-space:nowrap}
.mx thead th.i{z-index:2;background:var(--head)}
.h0{background:#58b56a}.h1{background:#9bd5a5}.h2{background:#d6efda}
.h4{background:#fde0c8}.h5{background:#f7b183}.h6{background:#ec7b4f}
td.d{background:repeating-linear-gradient(45deg,#f2f2f2,#f2f2f2 4px,#e2e2e2 4px,#e2e2e2 8px);color:#8a9099}
td.w{background:#ffe14d;outline:2px solid #b30000;outline-offset:-2px;font-weight:bold}
i.m{font-style:normal;color:#b30000;margin-left:.15rem}
.legend span{display:inline-block;padding:0 .5rem;margin-right:.2rem;border:1px solid var(--line)}
.tag{display:inline-block;font-size:.8rem;padding:0 .35rem;border-radius:.6rem;background:#e3e6ea;margin:0 .15rem .1rem 0;white-space:nowrap}
.tag.bad{background:#f6c9c4}
.tag.note{background:#dbe7f8}
ul.findings li{margin:.15rem 0}
.findings-box{border-left:4px solid #b30000;background:#fff4f2;padding:.3rem 1rem}
.note-box{border-left:4px solid #0b57b0;background:#f1f6fd;padding:.3rem 1rem}
small{color:var(--soft)}
table.players td:nth-child(-n+2),table.players td:nth-child(n+4):nth-child(-n+6),table.players td:nth-child(10){text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
.t{background:#000;color:#aaa;padding:0 .2rem;white-space:pre-wrap;font-family:"DejaVu Sans Mono",Consolas,monospace;font-size:.95em}
.f0{color:#000}.f1{color:#0000aa}.f2{color:#00aa00}.f3{color:#00aaaa}.f4{color:#aa0000}.f5{color:#aa00aa}.f6{color:#aa5500}.f7{color:#aaa}
.f8{color:#555}.f9{color:#55f}.fa{color:#5f5}.fb{color:#5ff}.fc{color:#f55}.fd{color:#f5f}.fe{color:#ff5}.ff{color:#fff}
.g1{background:#0000aa}.g2{background:#00aa00}.g3{background:#00aaaa}.g4{background:#aa0000}.g5{background:#aa00aa}.g6{background:#aa5500}.g7{background:#aaa}
.k{animation:blink 1s steps(1) infinite}
@keyframes blink{50%{opacity:0}}
svg text{font:12px system-ui,"DejaVu Sans",sans-serif;fill:var(--ink)}
@media (prefers-reduced-motion:reduce){.k{animation:none;text-decoration:underline}}
@media print{
@page{size:A4 landscape;margin:12mm}
body{font-size:9pt;max-width:none;padding:0;-webkit-print-color-adjust:exact;print-color-adjust:exact}
nav{display:block}
a{color:inherit;text-decoration:none}
.wide{overflow:visible;border:0}
thead th{position:static}
.mx th.i,.mx td.i{position:static}
section{break-before:page}
section:first-of-type{break-before:auto}
tr,td,th,svg{break-inside:avoid}
thead{display:table-header-group}
.k{animation:none;text-decoration:underline}
}
)css";

// ---- Small pieces of markup ------------------------------------------------

std::string Num(int64_t v) { return std::to_string(v); }

// Accumulates the whole page in one string. Every section appends through these members, so markup
// and text come out in call order.
struct Page {
  std::string out;
  // Converts the game's colour-coded text to HTML for Text and Plain. One converter serves the
  // whole page.
  ColourText colours;

  // Appends raw markup with no escaping, so only fixed markup or text already escaped may go
  // through this overload.
  Page& operator<<(std::string_view s) {
    out.append(s);
    return *this;
  }
  Page& operator<<(int64_t v) {
    out.append(Num(v));
    return *this;
  }
  // Routes int and size_t through the int64_t overload, so every number is printed by Num in the
  // same way.
  Page& operator<<(int v) { return *this << int64_t{v}; }
  Page& operator<<(size_t v) { return *this << static_cast<int64_t>(v); }

  // Game text: colour-coded, escaped.
  Page& Text(std::string_view cp437) {
    // Escapes the text and turns its colour codes into spans styled by the f, g and k classes of
    // the style sheet.
    colours.AppendHtml(out, cp437);
    return *this;
  }
  // Game text without its colours (headers, cross references).
  Page& Plain(std::string_view cp437) {
    // Drops the colour codes but still escapes, for places where spans cannot go, such as the
    // title, SVG text and link labels.
    out.append(colours.Plain(cp437));
    return *this;
  }
  // Right-aligns and tabulates the number through the n class.
  Page& NumCell(int64_t v) { return *this << "<td class=\"n\">" << v << "</td>"; }
  // Appends the label as given, without escaping. Every caller here passes a fixed literal. A
  // non-empty kind adds a second class, such as bad or note.
  Page& Tag(std::string_view text, std::string_view kind = "") {
    out.append("<span class=\"tag");
    if (!kind.empty()) out.append(" ").append(kind);
    out.append("\">").append(text).append("</span>");
    return *this;
  }
};

// ---- Reading what the files hold -------------------------------------------

// The game's day counter: the first line of TIME.DAT as a whole number; a
// missing file is day 0.  nullopt when the line is not a number.
std::optional<int32_t> DayCounter(const std::optional<std::string>& time) {
  // No TIME.DAT means day 0, not an unreadable counter, so the page still shows days since last
  // played.
  if (!time) return 0;
  std::string_view line(*time);
  // Keeps only the first line, ending at CR, LF or the end-of-file byte, whichever comes first.
  line = line.substr(0, line.find_first_of("\r\n\x1a"));
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  // A first line that is blank or only spaces also counts as day 0.
  if (line.empty()) return 0;
  int32_t v = 0;
  // The whole trimmed line must parse. " 123\r\n" gives 123, while "12a" stops early and gives
  // nullopt, as does a number too large for int32_t. A leading minus sign is accepted, so "-5"
  // gives -5.
  auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  if (ec != std::errc() || p != line.data() + line.size()) return std::nullopt;
  return v;
}

// The IGMs of a planet as the game reads its file: the non-empty lines, at
// most eight.
std::vector<IgmSlot> IgmsOf(const std::map<int32_t, std::string>& igms, int32_t planet) {
  // A planet with no entry in the IGM map gets an empty list.
  std::vector<IgmSlot> slots;
  const auto it = igms.find(planet);
  if (it == igms.end()) return slots;
  std::string_view text(it->second);
  // Text after the end-of-file byte is ignored.
  text = text.substr(0, text.find('\x1a'));
  // Empty lines are skipped and do not use up a slot. So "A\r\n\r\nB" gives two slots, and the
  // loop stops once kIgmSlotCount slots are filled, even if more lines follow.
  while (!text.empty() && slots.size() < static_cast<size_t>(kIgmSlotCount)) {
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (!line.empty()) slots.push_back(ParseIgmLine(line));
    if (end == std::string_view::npos) break;
    // A CRLF pair is consumed as one break and a lone CR or LF as one. A final line without a
    // break has already been handled by the npos test above.
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return slots;
}

// The three states are exclusive, and StateOf decides which one wins.
enum class PlayerState { Active, Deleted, BlownUp };

PlayerState StateOf(const PlayerRecord& p) {
  // Deletion is tested first, so a player who is both deleted and blown up counts as deleted in
  // the glance counts.
  if (p.Get(player::PlayerDeleted)) return PlayerState::Deleted;
  if (IsBlownUp(p)) return PlayerState::BlownUp;
  return PlayerState::Active;
}

// ---- The trade matrix ------------------------------------------------------

struct Price {
  // The price as ItemPrice computes it from the base price and the rate. For a marked price this
  // is the wrapped figure the game shows.
  int32_t value = 0;
  int32_t rate = 0;
  // Set by PriceIsMarked: the product wraps, or the rate or base price is negative.
  bool marked = false;
  bool deleted = false;  // the planet is deleted: shown, not counted
};

// One item's row of the trade matrix, built once by TradeRow in the Report constructor and read by
// Glance, Trade and SpreadChart.
struct ItemRow {
  int item = 0;
  int32_t base = 0;
  // Has one entry per planet, including deleted planets and marked prices, so it lines up with the
  // matrix columns.
  std::vector<Price> prices;  // planet n at n - 1
  // Over the planets that count (not deleted, price not marked).
  size_t counted = 0;
  // Either a whole number or a whole number plus one half, because it is a single value or the
  // mean of two int32 values. MedianText relies on this.
  double median = 0;
  int cheapest = 0, dearest = 0;  // planet numbers, 0 when none counts
  // The prices at cheapest and dearest. Both stay 0 when counted is 0.
  int32_t low = 0, high = 0;
};

ItemRow TradeRow(const GameSettings& settings, const std::vector<PlanetRecord>& planets, int item) {
  ItemRow row;
  row.item = item;
  // The base price comes from the item's settings; the rate comes from each planet's trade rates.
  row.base = settings.Get(game::Items::BasePrice, item);
  std::vector<int32_t> counted;
  row.prices.reserve(planets.size());
  for (size_t i = 0; i < planets.size(); ++i) {
    Price p;
    p.rate = planets[i].Get(planet::TradeRates, item);
    p.value = ItemPrice(row.base, p.rate);
    p.marked = PriceIsMarked(row.base, p.rate);
    p.deleted = planets[i].Get(planet::Deleted);
    row.prices.push_back(p);
    // Deleted planets and marked prices stay in prices for display but are left out of the median
    // and the extremes.
    if (p.deleted || p.marked) continue;
    counted.push_back(p.value);
    const int number = static_cast<int>(i + 1);
    // Only a strictly lower or higher price replaces the current one, so on a tie the
    // lowest-numbered planet is kept. The 0 test seeds both from the first counted planet.
    if (row.cheapest == 0 || p.value < row.low) row.cheapest = number, row.low = p.value;
    if (row.dearest == 0 || p.value > row.high) row.dearest = number, row.high = p.value;
  }
  row.counted = counted.size();
  if (!counted.empty()) {
    std::sort(counted.begin(), counted.end());
    const size_t mid = counted.size() / 2;
    // For counted values {9, 3, 7, 5}, sorting gives {3, 5, 7, 9}, and the even count averages 5
    // and 7 to 6. For {3, 5, 7} the middle value 5 is taken. The multiply by double{1} makes the
    // sum in double, so two large prices cannot overflow int32_t.
    row.median = counted.size() % 2 ? counted[mid] : (double{1} * counted[mid - 1] + counted[mid]) / 2;
  }
  return row;
}

// The heat-map class of a price against its item's median.
const char* Heat(int32_t price, double median) {
  // A zero or negative median would make the ratio meaningless, so the cell stays uncoloured.
  if (median <= 0) return nullptr;
  // With a median of 100, a price of 80 gives 0.8, which is h1, and a price of 102 gives 1.02,
  // which falls in the uncoloured band.
  const double r = price / median;
  if (r < 0.70) return "h0";
  if (r < 0.85) return "h1";
  if (r < 0.97) return "h2";
  // From 0.97 to 1.03 inclusive returns no class. There is no h3, and the legend calls this band
  // "about the median".
  if (r <= 1.03) return nullptr;
  if (r <= 1.15) return "h4";
  if (r <= 1.30) return "h5";
  return "h6";
}

// Runs the same three tests as PriceIsMarked, so every marked price gets a non-empty explanation.
// Used both in the cell's title attribute and in the marked-prices table.
std::string MarkReason(int32_t base, int32_t rate) {
  std::string why;
  // Joins the reasons with "; ". A negative rate with a negative base price gives "negative rate;
  // negative base price", with the wrap reason first whenever it applies.
  auto add = [&](const char* s) { why.append(why.empty() ? "" : "; ").append(s); };
  if (ItemPriceWraps(base, rate)) add("base price × rate wraps in 32 bits");
  if (rate < 0) add("negative rate");
  if (base < 0) add("negative base price");
  return why;
}

// ---- The page's sections ---------------------------------------------------

class Report {
 public:
  // The references keep in and its files, so the ReportInput must outlive the Report. Everything
  // derived from them is computed here once, before Render.
  explicit Report(const ReportInput& in) : in_(in), g_(in.files) {
    settings_ = g_.settings ? *g_.settings : GameSettings{};
    // Missing record files point at these shared empty vectors, so the section methods can always
    // dereference the four pointers.
    static const std::vector<PlanetRecord> noPlanets;
    static const std::vector<PlayerRecord> noPlayers;
    static const std::vector<NpcRecord> noNpcs;
    static const std::vector<ShipRecord> noShips;
    planets_ = g_.planets ? &*g_.planets : &noPlanets;
    players_ = g_.players ? &*g_.players : &noPlayers;
    npcs_ = g_.npcs ? &*g_.npcs : &noNpcs;
    ships_ = g_.ships ? &*g_.ships : &noShips;
    day_ = DayCounter(g_.time);
    // Only items with a non-empty name get a trade row. Item numbers run from 1 to kCount, so
    // rows_ may skip numbers.
    for (int i = 1; i <= game::Items::kCount; ++i)
      if (!settings_.Get(game::Items::Name, i).empty()) rows_.push_back(TradeRow(settings_, *planets_, i));
    // Counts marked prices on every planet, deleted ones included, which matches the rows listed
    // in the marked-prices table.
    for (const ItemRow& r : rows_)
      for (size_t p = 0; p < r.prices.size(); ++p)
        if (r.prices[p].marked) ++markedCount_;
  }

  // The sections must run in this order because each one appends to the single buffer. The reserve
  // is a size estimate only: a fixed header plus a share per planet-and-item cell and per player.
  std::string Render() {
    page_.out.reserve(256 + planets_->size() * (rows_.size() * 24 + 600) + players_->size() * 260);
    Head();
    Findings();
    Glance();
    Planets();
    Trade();
    Players();
    Npcs();
    Ships();
    page_ << "<footer><p><small>Made by " << kVersion
          << " from the game's files; nothing on this page is fetched from elsewhere.</small></p></footer>\n"
          << "</main>\n</body>\n</html>\n";
    // Hands the buffer over by move, so each Report renders one page.
    return std::move(page_.out);
  }

 private:
  // A day counter that cannot be read counts as one more finding. Head adds that same extra one to
  // the contents count, and Findings adds the matching list line.
  bool HasFindings() const { return !in_.findings.empty() || !day_; }

  // The title gets the BBS name through Plain, because a title element cannot hold the colour
  // spans. The subtitle uses Text and shows colours.
  void Head() {
    const std::string bbs = settings_.Get(game::BbsName);
    page_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          << "<meta name=\"generator\" content=\"" << kVersion << "\">\n<title>Universe report";
    if (!bbs.empty()) page_ << " \xE2\x80\x94 " << page_.colours.Plain(bbs);
    page_ << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<header>\n<h1>Universe report</h1>\n"
          << "<p class=\"sub\">";
    if (!bbs.empty()) page_.Text(bbs) << " \xC2\xB7 ";
    const std::string sysop = settings_.Get(game::SysopName);
    if (!sysop.empty()) {
      page_ << "sysop ";
      page_.Text(sysop) << " \xC2\xB7 ";
    }
    page_ << "game day " << (day_ ? Num(*day_) : std::string("unknown")) << "</p>\n"
          << "<nav aria-label=\"Contents\"><h2>Contents</h2><ol>\n";
    // The Findings link exists only when Findings writes its section, so the anchor always has a
    // target.
    if (HasFindings())
      page_ << "<li><a href=\"#findings\">Findings (" << in_.findings.size() + (day_ ? 0 : 1) << ")</a></li>\n";
    page_ << "<li><a href=\"#glance\">The game at a glance</a></li>\n"
          << "<li><a href=\"#planets\">Planets (" << planets_->size() << ")</a></li>\n"
          << "<li><a href=\"#trade\">Trade matrix (" << rows_.size() << " items)</a></li>\n"
          << "<li><a href=\"#players\">Players by experience (" << players_->size() << ")</a></li>\n"
          << "<li><a href=\"#npcs\">NPCs (" << npcs_->size() << ")</a></li>\n"
          << "<li><a href=\"#ships\">Ship models (" << ships_->size() << ")</a></li>\n"
          << "</ol></nav>\n</header>\n<main>\n";
  }

  void Findings() {
    if (!HasFindings()) return;
    page_ << "<section id=\"findings\">\n<h2>Findings</h2>\n<div class=\"findings-box\">\n"
          << "<p>What the game or voskset would trip over, as <code>voskdata check</code> reports it:</p>\n"
          << "<ul class=\"findings\">\n";
    // The findings name files and records in plain text; a record's name in
    // them is UTF-8 already.
    for (const std::string& f : in_.findings) {
      page_ << "<li>";
      // Findings are UTF-8 text, not game text, so they are only escaped and not run through the
      // colour converter.
      AppendUtf8Escaped(f);
      page_ << "</li>\n";
    }
    // Written last in the list. HasFindings and the contents count already include this line.
    if (!day_) page_ << "<li>TIME.DAT: the first line is not a whole number; days since last played are not shown</li>\n";
    page_ << "</ul>\n</div>\n</section>\n";
  }

  // Escapes only &, < and >, and leaves quotes alone, so its output suits element content but not
  // attribute values.
  void AppendUtf8Escaped(std::string_view s) {
    for (const char c : s) {
      switch (c) {
        case '&': page_ << "&amp;"; break;
        case '<': page_ << "&lt;"; break;
        case '>': page_ << "&gt;"; break;
        default: page_.out.push_back(c); break;
      }
    }
  }

  // Ship numbers are 1-based positions in the ship file. Zero, negatives and numbers past the end
  // give "no such ship" instead of indexing.
  std::string ShipName(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) > ships_->size()) return "no such ship";
    return page_.colours.Plain((*ships_)[static_cast<size_t>(n - 1)].Get(ship::Model));
  }

  void Glance() {
    size_t deletedPlanets = 0, withoutIgms = 0, igmCount = 0;
    // The IGM file of each planet is read by its 1-based number. IGMs on deleted planets still add
    // to igmCount.
    for (size_t i = 0; i < planets_->size(); ++i) {
      if ((*planets_)[i].Get(planet::Deleted)) ++deletedPlanets;
      const size_t n = IgmsOf(g_.igms, static_cast<int32_t>(i + 1)).size();
      igmCount += n;
      // Only planets in use can count as lacking an IGM. So the "planets in use" figure below,
      // size minus withoutIgms minus deletedPlanets, is the number of in-use planets with at least
      // one IGM.
      if (n == 0 && !(*planets_)[i].Get(planet::Deleted)) ++withoutIgms;
    }
    size_t active = 0, deleted = 0, blownUp = 0;
    for (const PlayerRecord& p : *players_) {
      switch (StateOf(p)) {
        case PlayerState::Active: ++active; break;
        case PlayerState::Deleted: ++deleted; break;
        case PlayerState::BlownUp: ++blownUp; break;
      }
    }
    size_t npcsBlownUp = 0;
    for (const NpcRecord& n : *npcs_) npcsBlownUp += n.Get(npc::BlownUp) ? 1 : 0;

    page_ << "<section id=\"glance\">\n<h2>The game at a glance</h2>\n";
    // The note box appears only when a default or template replaced a missing file, so the reader
    // knows the figures are not from the live game.
    if (in_.defaultSettings || in_.planetTemplates || in_.npcTemplates) {
      page_ << "<div class=\"note-box\">";
      if (in_.defaultSettings)
        page_ << "<p>There is no GAME.DAT yet: the settings and items shown are the defaults that voskset "
                 "makes on its first run.</p>";
      if (in_.planetTemplates)
        page_ << "<p>There is no PLANETS.DAT yet: the planets are those of the template PLANETS.ORG, which "
                 "voskset copies on its first run.</p>";
      if (in_.npcTemplates)
        page_ << "<p>There is no ENEMIES.DAT yet: the NPCs are those of the template ENEMIES.ORG.</p>";
      page_ << "</div>\n";
    }
    page_ << "<h3>Counts</h3>\n<table>\n<tbody>\n"
          << "<tr><th>Planets</th>";
    page_.NumCell(static_cast<int64_t>(planets_->size()))
        << "<td>" << deletedPlanets << " deleted; " << withoutIgms << " in use without an IGM</td></tr>\n"
        << "<tr><th>Players</th>";
    page_.NumCell(static_cast<int64_t>(players_->size()))
        << "<td>" << active << " active, " << deleted << " deleted, " << blownUp << " blown up</td></tr>\n"
        << "<tr><th>NPCs</th>";
    page_.NumCell(static_cast<int64_t>(npcs_->size())) << "<td>" << npcsBlownUp << " blown up</td></tr>\n"
                                                       << "<tr><th>Ship models</th>";
    page_.NumCell(static_cast<int64_t>(ships_->size())) << "<td></td></tr>\n<tr><th>IGMs installed</th>";
    page_.NumCell(static_cast<int64_t>(igmCount))
        << "<td>on " << planets_->size() - withoutIgms - deletedPlanets << " planets in use</td></tr>\n"
        << "<tr><th>Items</th>";
    page_.NumCell(static_cast<int64_t>(rows_.size())) << "<td>";
    if (markedCount_) page_ << "<a href=\"#marked\">" << markedCount_ << " marked prices</a>";
    page_ << "</td></tr>\n</tbody>\n</table>\n";

    page_ << "<h3>Settings</h3>\n<table>\n<tbody>\n";
    // Each setting row has a name, a right-aligned number and an optional note. Without a note the
    // third cell is empty.
    auto row = [&](std::string_view name, int64_t v, std::string_view note = "") {
      page_ << "<tr><th>" << name << "</th>";
      page_.NumCell(v) << "<td>" << note << "</td></tr>\n";
    };
    row("Start money", settings_.Get(game::StartMoney));
    row("Most money in the bank", settings_.Get(game::MaxBankMoney));
    row("Planet fighting odds", settings_.Get(game::PlanetFightOdds));
    row("Inactive players deleted after", settings_.Get(game::InactiveDeleteDays), "days");
    row("Fighter and shield price, lowest", settings_.Get(game::MinFighterShieldPrice));
    row("Fighter and shield price, highest", settings_.Get(game::MaxFighterShieldPrice));
    row("Most daily price change", settings_.Get(game::MaxDailyPriceChange));
    row("Most anticloak level", settings_.Get(game::MaxAnticloakLevel));
    row("Most graffiti lines", settings_.Get(game::MaxGraffitiLines));
    const int32_t start = settings_.Get(game::StartShip), blown = settings_.Get(game::BlownUpShip);
    // The note names the ship model that the setting selects, or says it has none.
    row("Start ship", start, ShipName(start));
    row("Ship after being blown up", blown, ShipName(blown));
    page_ << "<tr><th>Day counter (TIME.DAT)</th>";
    // When TIME.DAT is missing, the counter is shown as 0 with a note. When it is present but
    // unreadable, a question mark replaces the number.
    if (day_)
      page_.NumCell(*day_) << "<td>" << (g_.time ? "" : "no TIME.DAT: day 0") << "</td></tr>\n";
    else
      page_ << "<td class=\"n\">?</td><td>not a number</td></tr>\n";
    page_ << "<tr><th>Ranking bulletins</th><td colspan=\"2\">";
    // The ranking paths are shown plain, without colours.
    page_.Plain(settings_.Get(game::AnsiRankingPath)) << ", ";
    page_.Plain(settings_.Get(game::AsciiRankingPath)) << "</td></tr>\n</tbody>\n</table>\n</section>\n";
  }

  // Returns markup, not text: a link to the row id "u" plus the number that Players writes.
  // Numbers outside 1..size give a plain message with the raw number.
  std::string PlayerRef(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) > players_->size()) return "player " + Num(n) + " (no such player)";
    std::string s = "<a href=\"#u";
    s.append(Num(n)).append("\">").append(page_.colours.Plain((*players_)[static_cast<size_t>(n - 1)].Get(player::Handle)));
    return s.append("</a>");
  }

  // Links to the row id "p" plus the number that Planets writes, labelled with the number and the
  // uncoloured name. Numbers out of range give a plain message.
  std::string PlanetRef(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) > planets_->size()) return Num(n) + " (no such planet)";
    std::string s = "<a href=\"#p";
    s.append(Num(n)).append("\">").append(Num(n)).append(" ");
    s.append(page_.colours.Plain((*planets_)[static_cast<size_t>(n - 1)].Get(planet::Name)));
    return s.append("</a>");
  }

  void Planets() {
    page_ << "<section id=\"planets\">\n<h2>Planets</h2>\n";
    if (planets_->empty()) {
      page_ << "<p>There is no planet file.</p>\n</section>\n";
      return;
    }
    page_ << "<table>\n<thead><tr><th class=\"n\">No.</th><th>Name</th><th>Owner</th><th>Trade center</th>"
             "<th class=\"n\">Picture</th><th>Marks</th><th>IGMs installed</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < planets_->size(); ++i) {
      const PlanetRecord& p = (*planets_)[i];
      const int32_t number = static_cast<int32_t>(i + 1);
      const bool deleted = p.Get(planet::Deleted);
      // Deleted planets stay in the table, greyed by the x class, so row ids and numbers stay
      // aligned with file positions.
      page_ << "<tr id=\"p" << number << "\"" << (deleted ? " class=\"x\"" : "") << ">";
      page_.NumCell(number) << "<td>";
      page_.Text(p.Get(planet::Name)) << "</td><td>";
      const int16_t owner = p.Get(planet::Owner);
      // Positive owners are player numbers. -1 means Maraken, and 0 or any other negative value is
      // shown as The Alliance.
      if (owner >= 1)
        page_ << PlayerRef(owner);
      else if (owner == -1)
        page_ << "Maraken";
      else
        page_ << "The Alliance";
      page_ << "</td><td>";
      page_.Text(p.Get(planet::TradeCenterName)) << "</td>";
      page_.NumCell(p.Get(planet::GraphicNumber)) << "<td>";
      if (deleted) page_.Tag("deleted", "bad");
      if (p.Get(planet::HasBank)) page_.Tag("bank");
      if (p.Get(planet::AllianceBase)) page_.Tag("Alliance base");
      if (p.Get(planet::MarakenBase)) page_.Tag("Maraken base");
      if (p.Get(planet::DreamorTemple)) page_.Tag("Dreamor Temple");
      if (p.Get(planet::UtopiaDefense)) page_.Tag("Utopia defense");
      if (p.Get(planet::ForbidEdenWarp)) page_.Tag("no Eden warp");
      page_ << "</td><td>";
      // Uses the same parse as the glance counts, so the two sections agree.
      const std::vector<IgmSlot> igms = IgmsOf(g_.igms, number);
      for (size_t k = 0; k < igms.size(); ++k) {
        if (k) page_ << "<br>";
        page_.Text(igms[k].Name);
        // The IGM name keeps its colours; the special part is shown plain and small.
        if (!igms[k].Special.empty()) {
          page_ << " <small>";
          page_.Plain(igms[k].Special) << "</small>";
        }
      }
      page_ << "</td></tr>\n";
    }
    page_ << "</tbody>\n</table>\n</section>\n";
  }

  void Trade() {
    page_ << "<section id=\"trade\">\n<h2>Trade matrix</h2>\n";
    // Both lists are needed for any cell, so the section closes early with an explanation.
    if (rows_.empty() || planets_->empty()) {
      page_ << "<p>No item has a name, or there is no planet: nothing is traded.</p>\n</section>\n";
      return;
    }
    page_ << "<p>Each item's price on each planet: base price \xC3\x97 rate \xC3\xB7 100 in 32-bit arithmetic, "
             "as the game and the planet editor compute it. The colours compare a price with the item's "
             "median price over the planets in use; deleted planets and marked prices are not counted.</p>\n";

    page_ << "<h3>Cheapest and dearest</h3>\n<table>\n<thead><tr><th class=\"n\">Item</th><th>Name</th>"
             "<th class=\"n\">Base price</th><th class=\"n\">Median</th><th>Cheapest</th><th class=\"n\">Price</th>"
             "<th>Dearest</th><th class=\"n\">Price</th><th class=\"n\">Spread</th></tr></thead>\n<tbody>\n";
    for (const ItemRow& r : rows_) {
      page_ << "<tr>";
      page_.NumCell(r.item) << "<td><a href=\"#i" << r.item << "\">";
      page_.Text(settings_.Get(game::Items::Name, r.item)) << "</a></td>";
      page_.NumCell(r.base);
      // With no counted price there is no median, cheapest or dearest. One cell spanning the six
      // remaining columns keeps the row aligned.
      if (r.counted == 0) {
        page_ << "<td colspan=\"6\">no planet in use has a price that counts</td></tr>\n";
        continue;
      }
      // cheapest and dearest are non-zero here because counted is above 0.
      page_ << "<td class=\"n\">" << MedianText(r.median) << "</td><td>" << PlanetRef(r.cheapest) << "</td>";
      page_.NumCell(r.low) << "<td>" << PlanetRef(r.dearest) << "</td>";
      page_.NumCell(r.high);
      // Widened to int64_t before subtracting, so a spread between extreme int32 prices cannot
      // overflow.
      page_.NumCell(int64_t{r.high} - r.low);
      page_ << "</tr>\n";
    }
    page_ << "</tbody>\n</table>\n";
    SpreadChart();

    page_ << "<h3>Prices on every planet</h3>\n<p class=\"legend\">"
             "<span class=\"h0\">under 70%</span><span class=\"h1\">70\xE2\x80\x93" "85%</span>"
             "<span class=\"h2\">85\xE2\x80\x93" "97%</span><span>about the median</span>"
             "<span class=\"h4\">103\xE2\x80\x93" "115%</span><span class=\"h5\">115\xE2\x80\x93" "130%</span>"
             "<span class=\"h6\">over 130%</span><span class=\"d\" style=\"background:#e6e6e6\">deleted planet</span>"
             "<span style=\"background:#ffe14d;font-weight:bold\">marked<i class=\"m\">!</i></span></p>\n"
          << "<div class=\"wide\">\n<table class=\"mx\">\n<thead><tr><th class=\"i\">Item</th>";
    // One vertical header per planet, in file order, matching the order of each row's prices
    // vector.
    for (size_t i = 0; i < planets_->size(); ++i) {
      const int32_t n = static_cast<int32_t>(i + 1);
      page_ << "<th class=\"v\"><a href=\"#p" << n << "\">" << n << " ";
      page_.Plain((*planets_)[i].Get(planet::Name)) << "</a></th>";
    }
    page_ << "</tr></thead>\n<tbody>\n";
    for (const ItemRow& r : rows_) {
      // The row id "i" plus the item number is the target of the item links in the
      // cheapest-and-dearest table.
      page_ << "<tr id=\"i" << r.item << "\"><td class=\"i\">" << r.item << " ";
      page_.Text(settings_.Get(game::Items::Name, r.item)) << "</td>";
      for (const Price& p : r.prices) {
        // A marked cell is highlighted and never heat-coloured, even on a deleted planet. Hovering
        // shows the reason through its title.
        if (p.marked) {
          page_ << "<td class=\"w\" title=\"" << MarkReason(r.base, p.rate) << "\">" << p.value
                << "<i class=\"m\">!</i></td>";
          continue;
        }
        // Deleted planets get the hatched d class instead of a heat class. A null heat value
        // writes a bare <td>.
        const char* heat = p.deleted ? "d" : Heat(p.value, r.median);
        page_ << (heat ? "<td class=\"" : "<td") << (heat ? heat : "") << (heat ? "\">" : ">") << p.value << "</td>";
      }
      page_ << "</tr>\n";
    }
    page_ << "</tbody>\n</table>\n</div>\n";

    page_ << "<h3 id=\"marked\">Marked prices</h3>\n";
    // Without marked prices, a sentence replaces the table and this branch closes the section
    // itself.
    if (markedCount_ == 0) {
      page_ << "<p>No price wraps in 32 bits and no rate or base price is negative.</p>\n</section>\n";
      return;
    }
    page_ << "<p>These prices are not what the sysop meant: base price \xC3\x97 rate does not fit in 32 bits, "
             "so the game shows and charges a wrapped number, or a rate or base price is negative.</p>\n"
          << "<table>\n<thead><tr><th>Planet</th><th>Item</th><th class=\"n\">Base price</th><th class=\"n\">Rate</th>"
             "<th class=\"n\">Base price \xC3\x97 rate</th><th class=\"n\">Price shown</th><th>Why</th></tr></thead>\n"
             "<tbody>\n";
    for (const ItemRow& r : rows_)
      for (size_t i = 0; i < r.prices.size(); ++i) {
        const Price& p = r.prices[i];
        if (!p.marked) continue;
        page_ << "<tr><td>" << PlanetRef(static_cast<int32_t>(i + 1)) << "</td><td>";
        page_.Text(settings_.Get(game::Items::Name, r.item)) << "</td>";
        page_.NumCell(r.base);
        page_.NumCell(p.rate);
        // Shows the true product of base price and rate next to the shown price, so the wrap is
        // visible.
        page_.NumCell(TrueItemProduct(r.base, p.rate));
        page_.NumCell(p.value) << "<td>" << MarkReason(r.base, p.rate) << "</td></tr>\n";
      }
    page_ << "</tbody>\n</table>\n</section>\n";
  }

  // A median is either whole or halfway between two whole numbers, so ".5" is the only fraction
  // needed. The cast truncates toward zero, so 6.5 gives "6.5" and -2.5 gives "-2" plus ".5",
  // which is "-2.5".
  static std::string MedianText(double m) {
    const auto whole = static_cast<int64_t>(m);
    return static_cast<double>(whole) == m ? Num(whole) : Num(whole) + ".5";
  }

  // Each item's range of prices against its median, 0 to 3 times it.
  void SpreadChart() {
    // Each item row is 18 pixels high, and 26 pixels more below the rows hold the percentage
    // labels. The plot area starts 190 pixels in, after the item names.
    constexpr int kLabel = 190, kPlot = 480, kRow = 18;
    constexpr double kTop = 2.5;  // the scale runs to 250% of the median
    const int height = kRow * static_cast<int>(rows_.size()) + 26;
    page_ << "<p>Each bar runs from an item's cheapest price to its dearest, as a share of its median "
             "price (the dark line); a bar cut at the right edge goes on beyond 250%.</p>\n";
    page_ << "<svg role=\"img\" aria-label=\"Price range of each item\" width=\"" << kLabel + kPlot + 20
          << "\" height=\"" << height << "\" viewBox=\"0 0 " << kLabel + kPlot + 20 << " " << height
          << "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
    // Maps a price-to-median ratio onto the plot after clamping it to 0..2.5. A ratio of 1.0 gives
    // 190 + 480 × 0.4 = 382. Anything above 2.5 lands on the right edge, which is why the text
    // says cut bars go beyond 250%.
    auto x = [&](double ratio) { return kLabel + static_cast<int>(std::clamp(ratio, 0.0, kTop) / kTop * kPlot); };
    // Six grid lines, one every 50% from 0% to 250%. The third one, t == 2, is 100%, drawn dark as
    // the median line.
    for (int t = 0; t <= 5; ++t)
      page_ << "<line x1=\"" << x(t / 2.0) << "\" y1=\"0\" x2=\"" << x(t / 2.0) << "\" y2=\"" << height - 20
            << "\" stroke=\"" << (t == 2 ? "#1c1f24" : "#c8ccd2") << "\"/><text x=\"" << x(t / 2.0) - 10
            << "\" y=\"" << height - 6 << "\">" << t * 50 << "%</text>\n";
    for (size_t k = 0; k < rows_.size(); ++k) {
      const ItemRow& r = rows_[k];
      const int y = static_cast<int>(k) * kRow;
      page_ << "<text x=\"0\" y=\"" << y + 13 << "\">";
      page_.Plain(settings_.Get(game::Items::Name, r.item)) << "</text>";
      // Items with no counted price, or a median of zero or less, get a label but no bar.
      if (r.counted && r.median > 0) {
        const int x0 = x(r.low / r.median), x1 = x(r.high / r.median);
        // A bar at least 2 pixels wide stays visible when the cheapest and dearest prices are
        // equal.
        page_ << "<rect x=\"" << x0 << "\" y=\"" << y + 4 << "\" width=\"" << std::max(2, x1 - x0)
              << "\" height=\"10\" fill=\"#f7b183\" stroke=\"#a0522d\"/>";
      }
      page_ << "\n";
    }
    page_ << "</svg>\n";
  }

  void Players() {
    page_ << "<section id=\"players\">\n<h2>Players by experience</h2>\n";
    if (players_->empty()) {
      page_ << "<p>No player has joined.</p>\n</section>\n";
      return;
    }
    // Sorts indices, not records, so each row still knows its file number for the "u" id and the
    // No. column.
    std::vector<size_t> order(players_->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // stable_sort in descending order of experience keeps players with equal experience in file
    // order. Rank is the position after sorting.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return (*players_)[a].Get(player::Experience) > (*players_)[b].Get(player::Experience);
    });
    // Ten thousand rows: the numbers are aligned by their columns, not by a
    // class on each cell.
    page_ << "<table class=\"players\">\n<thead><tr><th class=\"n\">Rank</th><th class=\"n\">No.</th><th>Handle</th>"
             "<th class=\"n\">Experience</th><th class=\"n\">Money in hand</th><th class=\"n\">In the bank</th>"
             "<th>Ship model</th><th>Planet</th><th>Organization</th><th class=\"n\">Days since last played</th>"
             "<th>Marks</th></tr></thead>\n<tbody>\n";
    // The players table relies on the table.players rules in the style sheet to right-align
    // columns 1, 2, 4, 5, 6 and 10: rank, number, experience, money in hand, bank and days since
    // last played.
    int rank = 0;
    for (const size_t i : order) {
      const PlayerRecord& p = (*players_)[i];
      const PlayerState state = StateOf(p);
      page_ << "<tr id=\"u" << i + 1 << "\"" << (state == PlayerState::Deleted ? " class=\"x\"" : "") << ">";
      page_ << "<td>" << ++rank << "</td><td>" << i + 1 << "</td><td>";
      page_.Text(p.Get(player::Handle)) << "</td><td>" << p.Get(player::Experience) << "</td><td>"
                                        << p.Get(player::SpaceBucks) << "</td><td>" << p.Get(player::BankBucks)
                                        << "</td><td>";
      page_.Text(p.Get(player::ShipModel)) << "</td><td>" << PlanetRef(p.Get(player::CurrentPlanetNumber)) << "</td><td>";
      switch (OrganizationOf(p)) {
        case Organization::None: page_ << "none"; break;
        case Organization::Alliance: page_ << "The Alliance"; break;
        case Organization::Maraken: page_ << "Maraken"; break;
      }
      page_ << "</td>";
      // Widened to int64_t so the difference cannot overflow. A player who last played on the
      // current day shows 0.
      if (day_)
        page_ << "<td>" << int64_t{*day_} - p.Get(player::LastPlayedDay) << "</td>";
      else
        page_ << "<td>?</td>";
      page_ << "<td>";
      if (state == PlayerState::Deleted) page_.Tag("deleted", "bad");
      // IsBlownUp is asked directly rather than through the state, so a deleted player who is also
      // blown up gets both tags.
      if (IsBlownUp(p)) page_.Tag("blown up", "bad");
      if (p.Get(player::OnNow)) page_.Tag("on now", "note");
      page_ << "</td></tr>\n";
    }
    page_ << "</tbody>\n</table>\n</section>\n";
  }

  void Npcs() {
    page_ << "<section id=\"npcs\">\n<h2>NPCs</h2>\n";
    if (npcs_->empty()) {
      page_ << "<p>There is no NPC file.</p>\n</section>\n";
      return;
    }
    page_ << "<table>\n<thead><tr><th class=\"n\">No.</th><th>Name</th><th>Ship</th><th>Ship model</th>"
             "<th>Organization</th><th class=\"n\">Experience</th><th class=\"n\">Money</th>"
             "<th class=\"n\">Fighters</th><th class=\"n\">Shields</th><th>Marks</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < npcs_->size(); ++i) {
      const NpcRecord& n = (*npcs_)[i];
      page_ << "<tr>";
      page_.NumCell(static_cast<int64_t>(i + 1)) << "<td>";
      page_.Text(n.Get(npc::NpcName)) << "</td><td>";
      page_.Text(n.Get(npc::ShipName)) << "</td><td>";
      page_.Text(n.Get(npc::ShipModel)) << "</td><td>";
      // Codes 0 to 2 have names. Any other value is shown as its number, widened to int so it
      // prints as a number.
      switch (n.Get(npc::Organization)) {
        case 0: page_ << "freelance"; break;
        case 1: page_ << "The Alliance"; break;
        case 2: page_ << "Maraken"; break;
        default: page_ << "unknown (" << int{n.Get(npc::Organization)} << ")"; break;
      }
      page_ << "</td>";
      page_.NumCell(n.Get(npc::Experience));
      page_.NumCell(n.Get(npc::SpaceBucks));
      page_.NumCell(n.Get(npc::Fighters));
      page_.NumCell(n.Get(npc::Shields)) << "<td>";
      if (n.Get(npc::BlownUp)) page_.Tag("blown up", "bad");
      page_ << "</td></tr>\n";
    }
    page_ << "</tbody>\n</table>\n</section>\n";
  }

  void Ships() {
    page_ << "<section id=\"ships\">\n<h2>Ship models</h2>\n";
    if (ships_->empty()) {
      page_ << "<p>There is no ship database.</p>\n</section>\n";
      return;
    }
    page_ << "<table>\n<thead><tr><th class=\"n\">No.</th><th>Model</th><th>Looks</th><th class=\"n\">Price</th>"
             "<th>Who may buy it</th><th class=\"n\">Odds</th><th class=\"n\">Fighters</th><th class=\"n\">Shields</th>"
             "<th class=\"n\">Cargo spaces</th><th class=\"n\">Reactors</th><th class=\"n\">Torpedoes</th>"
             "<th class=\"n\">Jumps a day</th><th>Marks</th></tr></thead>\n<tbody>\n";
    // The same two settings as in Glance mark the ship models that new and blown-up players
    // receive.
    const int32_t start = settings_.Get(game::StartShip), blown = settings_.Get(game::BlownUpShip);
    for (size_t i = 0; i < ships_->size(); ++i) {
      const ShipRecord& s = (*ships_)[i];
      const int32_t number = static_cast<int32_t>(i + 1);
      page_ << "<tr>";
      page_.NumCell(number) << "<td>";
      page_.Text(s.Get(ship::Model)) << "</td><td>";
      // The looks are a picture of a few characters: on the screen's black
      // even when they carry no colour of their own.
      const std::string looks = page_.colours.Html(s.Get(ship::Looks));
      // rfind with start position 0 is a prefix test. If the converter already put the looks
      // inside a span with the t class, it is used as it is; otherwise it is wrapped, so the looks
      // always sit on the black background.
      if (looks.rfind("<span class=\"t\">", 0) == 0)
        page_ << looks;
      else
        page_ << "<span class=\"t\">" << looks << "</span>";
      page_ << "</td>";
      page_.NumCell(s.Get(ship::Price)) << "<td>";
      // Codes 0 to 2 have names. Any other value is shown as its number.
      switch (s.Get(ship::Availability)) {
        case 0: page_ << "everybody"; break;
        case 1: page_ << "The Alliance only"; break;
        case 2: page_ << "Maraken only"; break;
        default: page_ << "unknown (" << int{s.Get(ship::Availability)} << ")"; break;
      }
      page_ << "</td>";
      page_.NumCell(s.Get(ship::Odds));
      page_.NumCell(s.Get(ship::MaxFighters));
      page_.NumCell(s.Get(ship::MaxShields));
      page_.NumCell(s.Get(ship::MaxCargoSpaces));
      page_.NumCell(s.Get(ship::MaxReactors));
      page_.NumCell(s.Get(ship::MaxTorpedoes));
      page_.NumCell(s.Get(ship::JumpsPerDay)) << "<td>";
      if (number == start) page_.Tag("new players start with it", "note");
      if (number == blown) page_.Tag("given after being blown up", "note");
      page_ << "</td></tr>\n";
    }
    page_ << "</tbody>\n</table>\n</section>\n";
  }

  // References into the ReportInput passed to the constructor, which must stay alive until Render
  // returns.
  const ReportInput& in_;
  const GameFiles& g_;
  // A copy, so the default-constructed settings can stand in when the files hold none.
  GameSettings settings_;
  const std::vector<PlanetRecord>* planets_;
  const std::vector<PlayerRecord>* players_;
  const std::vector<NpcRecord>* npcs_;
  const std::vector<ShipRecord>* ships_;
  // Zero when there is no TIME.DAT, and nullopt when its first line is not a whole number.
  // HasFindings, Head, Glance and Players all branch on it.
  std::optional<int32_t> day_;
  std::vector<ItemRow> rows_;
  size_t markedCount_ = 0;
  Page page_;
};

// True when `inner` is `outer` or lies inside it.
bool Within(const fs::path& inner, const fs::path& outer) {
  // A failure to resolve either path returns false, so the path counts as outside the game
  // directory. weakly_canonical resolves the part that exists and keeps the rest as written, so an
  // output folder that does not exist yet can still be compared.
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  const fs::path b = fs::weakly_canonical(outer, ec);
  if (ec) return false;
  auto ai = a.begin();
  // Every component of outer must match inner in turn. "/g/sub" inside "/g" is true, as is "/g"
  // itself. "/gx" against "/g" fails at the second component.
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // the trailing "" of a path ending in "/"
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

}  // namespace

// Exported so other code can apply the same rule. It must match the tests in MarkReason.
bool PriceIsMarked(int32_t basePrice, int32_t rate) {
  return ItemPriceWraps(basePrice, rate) || rate < 0 || basePrice < 0;
}

ReportInput ReadReportInput(FileState& fs, const fs::path& dir) {
  ReportInput in;
  std::vector<std::string> warnings;
  // The first read, with the flag false, takes the live files and collects the warnings that are
  // filtered below.
  in.files = ReadGameDir(fs, dir, false, warnings);
  // Planets and NPCs are the only files with templates. The second read, with the flag set,
  // supplies them, and only the ones still missing are taken from it. Its warnings are discarded.
  if (!in.files.planets || !in.files.npcs) {
    std::vector<std::string> templateWarnings;
    GameFiles templates = ReadGameDir(fs, dir, true, templateWarnings);
    if (!in.files.planets && templates.planets) {
      in.files.planets = std::move(templates.planets);
      in.planetTemplates = true;
    }
    if (!in.files.npcs && templates.npcs) {
      in.files.npcs = std::move(templates.npcs);
      in.npcTemplates = true;
    }
  }
  // Without settings, the defaults from SetGameDefaults are used and flagged, so Glance can show
  // its note.
  if (!in.files.settings) {
    GameSettings defaults;
    SetGameDefaults(defaults);
    in.files.settings = defaults;
    in.defaultSettings = true;
  }
  // The findings come from the directory check, not the reader. Reader warnings starting with
  // "MAIL/" are the only ones appended after them.
  in.findings = CheckGameDir(fs, dir);
  // Check names short record files itself; of the reader's warnings only
  // the IGM files it passed over are news.
  for (const std::string& w : warnings)
    if (w.rfind("MAIL/", 0) == 0) in.findings.push_back(w);
  return in;
}

// Builds a temporary Report and renders it at once, so no Report lives past this call.
std::string RenderReport(const ReportInput& in) { return Report(in).Render(); }

std::string WriteReport(FileState& fs, const fs::path& dir, const fs::path& out) {
  if (!fs::is_directory(dir)) throw DataError(dir.string() + " is not a directory");
  // A bare file name has no parent path, so it is resolved against the current directory for the
  // location check. ReplaceFile still receives the path as given.
  const fs::path target = out.has_parent_path() ? out : fs::current_path() / out;
  // Comparing the parent directory refuses the game directory and every folder beneath it.
  if (Within(target.parent_path(), dir))
    throw DataError("the page would be written in the game directory " + dir.string() +
                    ", and voskdata report writes nothing there; give -o FILE outside it");
  // The page is built in memory and written in one ReplaceFile call, after the location check has
  // passed.
  const ReportInput in = ReadReportInput(fs, dir);
  const std::string page = RenderReport(in);
  const int rc = ReplaceFile(out.string(), page);
  // A non-zero DOS error code from ReplaceFile becomes a DataError carrying the number.
  if (rc != dos::kOk) throw DataError("cannot write " + out.string() + " (DOS error " + std::to_string(rc) + ")");
  std::string line = "wrote ";
  // Returns a summary such as "wrote r.html: 20 planets, 3 players, 0 findings, 51234 bytes". The
  // planet count includes template planets when they were used.
  line.append(out.string()).append(": ").append(std::to_string(in.files.planets ? in.files.planets->size() : 0));
  line.append(" planets, ").append(std::to_string(in.files.players ? in.files.players->size() : 0));
  line.append(" players, ").append(std::to_string(in.findings.size())).append(" findings, ");
  return line.append(std::to_string(page.size())).append(" bytes");
}

}  // namespace vosk::voskdata
