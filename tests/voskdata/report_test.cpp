// report: the page of the demo game carries every planet, item and price the
// editors show; game text is escaped and its colour codes become spans; a
// wrapping price or a negative rate is marked, listed and left out of the
// statistics; the game directory is read as export reads it and never
// written.
#include <fstream>
#include <regex>
#include <sstream>

#include "data/game_settings.hpp"
#include "data/item_price.hpp"
#include "data/planet_record.hpp"
#include "data/trader_records.hpp"
#include "platform/dos_file.hpp"
#include "platform/dos_peer.hpp"
#include "voskdata/html_text.hpp"
#include "voskdata_fixture.hpp"

namespace vosk {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::Snapshot;
using testing::TempGameDir;
using testing::WholeRecords;
using testing::WriteWholeRecords;

// The demo game as import makes it (templates, no GAME.DAT), and a place
// outside it for the page.
struct DemoGame {
  TempGameDir dir;
  fs::path game = dir.Path() / "game";
  fs::path page = dir.Path() / "out" / "page.html";

  DemoGame() {
    EXPECT_EQ(RunTool({"import", "--templates", testing::kDemoSources.string(), game.string()}).code, 0);
    fs::create_directories(page.parent_path());
  }
  std::vector<PlanetRecord> Planets() const { return WholeRecords<PlanetRecord>(game / "PLANETS.ORG"); }
  void SetPlanets(const std::vector<PlanetRecord>& p) const { WriteWholeRecords(game / "PLANETS.ORG", p); }
  void SetSettings(const GameSettings& s) const {
    TempGameDir::WriteFile(game / "GAME.DAT", std::string(s.Bytes().begin(), s.Bytes().end()));
  }
  // Runs report and returns the page.
  std::string Report(testing::FakeMachine* m = nullptr) const {
    const auto r = RunTool({"report", game.string(), "-o", page.string()}, m);
    EXPECT_EQ(r.code, 0) << r.err;
    return TempGameDir::ReadFile(page);
  }
};

struct CellView {
  std::string cls;
  std::string text;
};

// The cells after the first (the item's name) of the row with id `id`.
std::vector<CellView> RowCells(const std::string& page, const std::string& id) {
  std::vector<CellView> cells;
  const size_t at = page.find("<tr id=\"" + id + "\">");
  if (at == std::string::npos) return cells;
  const std::string row = page.substr(at, page.find("</tr>", at) - at);
  static const std::regex td("<td(?: class=\"([^\"]*)\")?(?: title=\"[^\"]*\")?>(.*?)</td>");
  for (auto it = std::sregex_iterator(row.begin(), row.end(), td); it != std::sregex_iterator(); ++it)
    cells.push_back({(*it)[1], (*it)[2]});
  if (!cells.empty()) cells.erase(cells.begin());
  return cells;
}

// The page's text between `from` and `to`.
std::string Between(const std::string& page, const std::string& from, const std::string& to) {
  const size_t a = page.find(from);
  if (a == std::string::npos) return "";
  return page.substr(a, page.find(to, a) - a);
}

// ---- Game text as HTML -----------------------------------------------------

TEST(ReportText, ColourCodesBecomeSpansAsTheScreenWriterSetsThem) {
  voskdata::ColourText colours;
  const std::pair<std::string, std::string> cases[] = {
      {"Plain Name", "Plain Name"},
      {"`%White`4Red", "<span class=\"t\"><span class=\"ff\">White</span><span class=\"f4\">Red</span></span>"},
      {"`r1`%  X  `r0Y", "<span class=\"t\"><span class=\"ff g1\">  X  </span><span class=\"ff\">Y</span></span>"},
      {"`bAlarm`4calm", "<span class=\"t\"><span class=\"f4 k\">Alarm</span><span class=\"f4\">calm</span></span>"},
      {"`@a`9b", "<span class=\"t\"><span class=\"f9\">ab</span></span>"},
      {"\x1b[1;31mHot\x1b[0m cold", "<span class=\"t\"><span class=\"fc\">Hot</span> cold</span>"},
      {"one`\\two", "<span class=\"t\">one<br>two</span>"},
      {"`Bno code`", "no code"},  // unknown code and a lone back-quote at the end show nothing
      {"\x1bx shown", "\xE2\x86\x90 shown"},  // an escape that starts no sequence is its glyph
      {"\x01\xB0\xFB", "\xE2\x98\xBA\xE2\x96\x91\xE2\x88\x9A"},  // CP437 glyphs in UTF-8
  };
  for (const auto& [text, html] : cases) EXPECT_EQ(colours.Html(text), html) << text;
  EXPECT_EQ(colours.Plain("`%White`4Red`\\x"), "WhiteRed x");
}

// Every data byte is text on the page: whatever the bytes, the only markup
// in the result is the writer's own spans and line breaks.
TEST(ReportText, NoDataByteBecomesMarkup) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string texts[] = {all, "<script>alert(1)</script>", "`%<b onclick=\"x\">&amp;</b>'", "\x1b[31m<i>"};
  voskdata::ColourText colours;
  for (const std::string& t : texts) {
    for (const std::string& html : {colours.Html(t), colours.Plain(t), voskdata::Escaped(t)}) {
      const std::string bare = std::regex_replace(html, std::regex("</?span( class=\"[0-9a-fgkt ]+\")?>|<br>"), "");
      EXPECT_EQ(bare.find_first_of("<>\""), std::string::npos) << html;
      EXPECT_EQ(bare.find('\''), std::string::npos) << html;
      const std::string noEntities = std::regex_replace(bare, std::regex("&(amp|lt|gt|quot|#39);"), "");
      EXPECT_EQ(noEntities.find('&'), std::string::npos) << html;
    }
  }
}

// ---- The demo's page -------------------------------------------------------

TEST(Report, TheDemoPageHasEveryPlanetItemAndPriceAndWritesNothingInTheGame) {
  DemoGame demo;
  const auto before = Snapshot(demo.game);
  const std::string page = demo.Report();
  EXPECT_EQ(Snapshot(demo.game), before);

  // Self-contained: no script, nothing fetched.
  for (const char* banned : {"<script", "<link", "<img", "<iframe", "@import", "url(", "src="})
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  EXPECT_EQ(std::regex_replace(page, std::regex("xmlns=\"http://www.w3.org/2000/svg\""), "").find("http"),
            std::string::npos);
  EXPECT_NE(page.find("@media print"), std::string::npos);
  for (const char* id : {"glance", "planets", "trade", "players", "npcs", "ships"}) {
    EXPECT_NE(page.find("<section id=\"" + std::string(id) + "\">"), std::string::npos) << id;
    EXPECT_NE(page.find("<a href=\"#" + std::string(id) + "\">"), std::string::npos) << id;
  }
  EXPECT_EQ(page.find("id=\"findings\""), std::string::npos);  // the demo is clean
  EXPECT_NE(page.find("There is no GAME.DAT yet"), std::string::npos);

  GameSettings settings;
  SetGameDefaults(settings);
  const std::vector<PlanetRecord> planets = demo.Planets();
  ASSERT_EQ(planets.size(), 12u);
  for (const PlanetRecord& p : planets) EXPECT_NE(page.find(voskdata::Escaped(p.Get(planet::Name))), std::string::npos);
  int items = 0;
  for (int i = 1; i <= game::Items::kCount; ++i) {
    const std::string name = settings.Get(game::Items::Name, i);
    const std::vector<CellView> cells = RowCells(page, "i" + std::to_string(i));
    if (name.empty()) {
      EXPECT_TRUE(cells.empty()) << "item " << i;  // a slot not in use has no row
      continue;
    }
    ++items;
    ASSERT_EQ(cells.size(), planets.size()) << name;
    for (size_t k = 0; k < planets.size(); ++k)
      EXPECT_EQ(cells[k].text, std::to_string(ItemPrice(settings.Get(game::Items::BasePrice, i),
                                                        planets[k].Get(planet::TradeRates, i))))
          << name << " on planet " << k + 1;
  }
  EXPECT_EQ(items, 19);

  // Cindervale (2) pays most for Ice Units (rate 175) and sells Heating Units
  // cheapest (60); Old Harrow (12) is deleted: shown, not counted.
  const std::vector<CellView> ice = RowCells(page, "i7");
  EXPECT_EQ(ice[1].cls, "h6");
  EXPECT_EQ(RowCells(page, "i6")[1].cls, "h0");
  EXPECT_EQ(ice[11].cls, "d");
  EXPECT_NE(page.find("<td><a href=\"#i6\">Heating Unit</a></td><td class=\"n\">1500</td><td class=\"n\">1500</td>"
                      "<td><a href=\"#p2\">2 Cindervale</a></td><td class=\"n\">900</td>"),
            std::string::npos);

  // Players by experience, with the day counter of TIME.DAT (27).
  const std::string players = Between(page, "<section id=\"players\">", "</section>");
  std::vector<size_t> at;
  for (const char* handle : {">Iron Duke<", ">Nightjar<", ">Starling<", ">Ferro<"}) at.push_back(players.find(handle));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) && at.back() != std::string::npos) << players;
  EXPECT_NE(players.find(">blown up<"), std::string::npos);
  EXPECT_NE(page.find("3 active, 0 deleted, 1 blown up"), std::string::npos);
  EXPECT_NE(page.find("<td>1 deleted; 7 in use without an IGM</td>"), std::string::npos);
}

// ---- Planted games ---------------------------------------------------------

TEST(Report, WrappingPricesAndNegativeRatesAreMarkedListedAndNotCounted) {
  DemoGame demo;
  GameSettings settings;
  SetGameDefaults(settings);
  settings.Set(game::Items::BasePrice, 5, -500);  // Medical Unit: a negative base price
  demo.SetSettings(settings);
  std::vector<PlanetRecord> planets = demo.Planets();
  // Item 18, Utopia Planetary Defense, base 5000000: 5000000 x 500 wraps.
  planets[0].Set(planet::TradeRates, 18, int16_t{500});
  planets[1].Set(planet::TradeRates, 18, int16_t{-5});
  demo.SetPlanets(planets);
  const std::string page = demo.Report();

  const std::vector<CellView> cells = RowCells(page, "i18");
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[0].cls, "w");
  EXPECT_EQ(cells[0].text, std::to_string(ItemPrice(5000000, 500)) + "<i class=\"m\">!</i>");
  EXPECT_EQ(ItemPrice(5000000, 500), -17949672);
  EXPECT_EQ(cells[1].cls, "w");
  EXPECT_EQ(cells[1].text, "-250000<i class=\"m\">!</i>");
  for (const CellView& c : RowCells(page, "i5")) EXPECT_EQ(c.cls, "w");

  const std::string marked = Between(page, "<h3 id=\"marked\">", "</section>");
  EXPECT_NE(marked.find("<td><a href=\"#p1\">1 Haven&#39;s Rest</a></td><td>Utopia Planetary Defense</td>"
                        "<td class=\"n\">5000000</td><td class=\"n\">500</td><td class=\"n\">2500000000</td>"
                        "<td class=\"n\">-17949672</td><td>base price \xC3\x97 rate wraps in 32 bits</td>"),
            std::string::npos) << marked;
  EXPECT_NE(marked.find("<td class=\"n\">-5</td><td class=\"n\">-25000000</td><td class=\"n\">-250000</td>"
                        "<td>negative rate</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<a href=\"#marked\">" + std::to_string(2 + 12) + " marked prices</a>"), std::string::npos);
  // The cheapest Utopia Planetary Defense is not a marked one.
  EXPECT_NE(page.find("<td><a href=\"#i18\">Utopia Planetary Defense</a></td><td class=\"n\">5000000</td>"
                      "<td class=\"n\">5000000</td><td><a href=\"#p9\">9 Dunmere</a></td><td class=\"n\">4500000</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td colspan=\"6\">no planet in use has a price that counts</td>"), std::string::npos);
}

TEST(Report, GameTextIsEscapedAndColouredAndFindingsComeFirst) {
  DemoGame demo;
  std::vector<PlanetRecord> planets = demo.Planets();
  planets[2].Set(planet::Name, "<script>alert('x')</script>");
  planets[3].Set(planet::Name, "`%Ver`4dance & <b>");
  planets[3].Set(planet::Owner, int16_t{7});  // no such player: a finding
  demo.SetPlanets(planets);
  TempGameDir::WriteFile(demo.game / "TIME.DAT", "soon\r\n");
  const std::string page = demo.Report();

  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"t\"><span class=\"ff\">Ver</span><span class=\"f4\">dance &amp; &lt;b&gt;</span>"
                      "</span>"),
            std::string::npos);
  // Headers and cross references show the characters without colours.
  EXPECT_NE(page.find("<a href=\"#p4\">4 Verdance &amp; &lt;b&gt;</a>"), std::string::npos);

  const size_t findings = page.find("<section id=\"findings\">");
  ASSERT_NE(findings, std::string::npos);
  EXPECT_LT(findings, page.find("<section id=\"glance\">"));
  EXPECT_NE(page.find("<li>PLANETS.ORG planet 4 \"`%Ver`4dance &amp; &lt;b&gt;\": owner 7 is no player"),
            std::string::npos);
  EXPECT_NE(page.find("player 7 (no such player)"), std::string::npos);
  // A day counter that is not a number: said so, and no day counts shown.
  EXPECT_NE(page.find("<li>TIME.DAT: the first line is not a whole number"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"#findings\">Findings (2)</a>"), std::string::npos);
  const std::string players = Between(page, "<section id=\"players\">", "</section>");
  size_t unknown = 0;
  for (size_t at = 0; (at = players.find("<td>?</td>", at)) != std::string::npos; ++at) ++unknown;
  EXPECT_EQ(unknown, 4u);
  EXPECT_NE(page.find("<th>Day counter (TIME.DAT)</th><td class=\"n\">?</td><td>not a number</td>"), std::string::npos);
}

// ---- The command -----------------------------------------------------------

TEST(Report, TheDefaultPageIsReportHtmlInTheCurrentDirectory) {
  DemoGame demo;
  fs::current_path(demo.page.parent_path());
  const auto r = RunTool({"report", demo.game.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("wrote report.html: 12 planets, 4 players, 0 findings, ", 0), 0u) << r.out;
  EXPECT_TRUE(fs::exists(demo.page.parent_path() / "report.html"));
}

TEST(Report, RefusalsWriteNothing) {
  DemoGame demo;
  const auto before = Snapshot(demo.dir.Path());
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"report", demo.game.string(), "-o", (demo.game / "report.html").string()}, "writes nothing there"},
      {{"report", demo.game.string(), "-o", (demo.game / "MAIL" / "r.html").string()}, "writes nothing there"},
      {{"report", (demo.dir.Path() / "none").string(), "-o", demo.page.string()}, "is not a directory"},
      {{"report", demo.game.string(), "-o"}, "-o needs a file name"},
      {{"report", demo.game.string(), demo.game.string()}, "usage: voskdata"},
      {{"report", "--templates", demo.game.string()}, "unknown option --templates"},
  };
  for (const Case& c : cases) {
    const auto r = RunTool(c.args);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  fs::current_path(demo.game);
  const auto r = RunTool({"report", "."});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("writes nothing there"), std::string::npos) << r.err;
  EXPECT_EQ(Snapshot(demo.dir.Path()), before);
  EXPECT_NE(RunTool({"--help"}).out.find("voskdata report GAMEDIR [-o FILE]"), std::string::npos);
}

// The README's command, run as written on the demo game; the man page has
// it in its synopsis and a section of its own.
TEST(Report, TheReadmeCommandWorksAndTheManPageShowsIt) {
  const std::string readme = TempGameDir::ReadFile(fs::path(VOSK_SOURCE_DIR) / "README.md");
  const size_t at = readme.find("`voskdata report ");
  ASSERT_NE(at, std::string::npos);
  std::istringstream words(readme.substr(at + 1, readme.find('`', at + 1) - at - 1));
  std::vector<std::string> args;
  for (std::string w; words >> w;) args.push_back(w);
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[2], "GAMEDIR");
  DemoGame demo;
  fs::current_path(demo.page.parent_path());
  args[2] = demo.game.string();
  args.erase(args.begin());
  const auto r = RunTool(args);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(TempGameDir::ReadFile(demo.page.parent_path() / args[3]).find("<h1>Universe report</h1>"),
            std::string::npos);

  const std::string man = TempGameDir::ReadFile(fs::path(VOSK_SOURCE_DIR) / "doc" / "man" / "voskdata.1");
  EXPECT_NE(man.find(".B voskdata report\n.I GAMEDIR\n.RB [ \\-o\n.IR FILE ]"), std::string::npos);
  EXPECT_NE(man.find("\n.SH REPORT\n"), std::string::npos);
}

// A game node writing PLANETS.ORG, sharing it deny-none: report waits the
// editors' 10 seconds as export does, then stops with no page written.
TEST(Report, AFileAGameWritesIsWaitedForThenRefused) {
  DemoGame demo;
  testing::Peer node((demo.game / "PLANETS.ORG").string(), dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::DenyNone));
  ASSERT_EQ(node.Result(), 0);
  testing::FakeMachine m;
  const auto r = RunTool({"report", demo.game.string(), "-o", demo.page.string()}, &m);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("PLANETS.ORG is held by a running game"), std::string::npos) << r.err;
  EXPECT_GE(m.delays, 10000);
  EXPECT_FALSE(fs::exists(demo.page));
}

}  // namespace
}  // namespace vosk
