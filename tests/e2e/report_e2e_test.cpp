// voskdata report in a real browser: the demo universe, with one planet
// planted whose name is a <script> and whose rate for one item wraps the
// price, reported by the built voskdata and opened in headless Chromium,
// rendered to a PNG (--screenshot) and to its document (--dump-dom).
//
// The page must show every planet and item of the demo, each heat-map cell
// must carry the price the planet editor shows for the rates in the sources
// (base price x rate / 100 in 32-bit arithmetic), the planted script must come
// out as text, and the wrapping price must be marked.
//
// Skipped, with a message, where Chromium is not installed
// (tools/ensure-build-tools installs it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/game_settings.hpp"
#include "data/item_price.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/vosk-report-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  fs::path path;
};

bool ChromiumAvailable() { return e2e::RunCommand({"chromium", "--version"}).status == 0; }

// Headless Chromium as root on this machine: no sandbox, no network of its
// own, a fresh profile; `timeout` keeps a stuck browser from hanging the test.
e2e::CommandResult Chromium(const fs::path& profile, const std::vector<std::string>& what) {
  std::vector<std::string> argv = {"timeout", "120", "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                   "--disable-quic", "--no-first-run", "--disable-background-networking",
                                   "--disable-component-update", "--disable-sync",
                                   "--user-data-dir=" + profile.string()};
  argv.insert(argv.end(), what.begin(), what.end());
  return e2e::RunCommand(argv);
}

// How the browser serialises a text node.
std::string DomText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

struct SourcePlanet {
  std::string name;
  std::vector<int> rates;  // item i at i - 1; items not given trade at 100
};

// The planets of planets.txt, read the way its header describes them.
std::vector<SourcePlanet> ReadPlanets(const std::string& text) {
  std::vector<SourcePlanet> planets;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("planet:", 0) == 0) {
      planets.push_back({line.substr(line.find_first_not_of(' ', 7)), std::vector<int>(40, 100)});
    } else if (line.rfind("rates:", 0) == 0 && !planets.empty()) {
      std::istringstream rates(line.substr(6));
      int r = 0;
      for (size_t i = 0; rates >> r; ++i) planets.back().rates[i] = r;
    }
  }
  return planets;
}

// The cells of the heat-map row of item `item`, after its name cell.
std::vector<std::pair<std::string, std::string>> MatrixRow(const std::string& dom, int item) {
  std::vector<std::pair<std::string, std::string>> cells;
  const std::string open = "<tr id=\"i" + std::to_string(item) + "\">";
  const size_t at = dom.find(open);
  if (at == std::string::npos) return cells;
  const std::string row = dom.substr(at, dom.find("</tr>", at) - at);
  static const std::regex td("<td(?: class=\"([^\"]*)\")?(?: title=\"[^\"]*\")?>([-0-9]+)(<i class=\"m\">!</i>)?</td>");
  for (auto it = std::sregex_iterator(row.begin(), row.end(), td); it != std::sregex_iterator(); ++it)
    cells.emplace_back((*it)[1], (*it)[2]);
  return cells;
}

TEST(ReportInChromium, TheDemoPageShowsEveryNameAndPriceAndThePlantedScriptAsText) {
  if (!ChromiumAvailable()) GTEST_SKIP() << "chromium is not installed (tools/ensure-build-tools installs it)";
  ScratchDir scratch;
  ASSERT_FALSE(scratch.path.empty());
  const fs::path src = scratch.path / "src", game = scratch.path / "game", page = scratch.path / "web" / "index.html";
  fs::copy(fs::path(VOSK_SOURCE_DIR) / "demo" / "universe", src, fs::copy_options::recursive);
  const std::string planted = "<script>document.title='owned'</script>";
  // Utopia Planetary Defense (18, base price 5000000) at 500%: the product
  // wraps in 32 bits.
  std::ofstream(src / "planets.txt", std::ios::app)
      << "\nplanet: " << planted
      << "\nrates: 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 500 100\npicture: 1\n";
  const std::string voskdata = e2e::BinaryPath("voskdata");
  ASSERT_EQ(e2e::RunCommand({voskdata, "import", "--templates", src.string(), game.string()}).status, 0);
  fs::create_directories(page.parent_path());
  const e2e::CommandResult made = e2e::RunCommand({voskdata, "report", game.string(), "-o", page.string()});
  ASSERT_EQ(made.status, 0) << made.out;

  const std::string url = "file://" + page.string();
  const e2e::CommandResult dump = Chromium(scratch.path / "profile-dom", {"--dump-dom", url});
  ASSERT_EQ(dump.status, 0);
  const std::string& dom = dump.out;
  ASSERT_NE(dom.find("<section id=\"trade\">"), std::string::npos) << dom.substr(0, 2000);

  // The planted name is text: no script element, the title as written.
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_NE(dom.find(DomText(planted)), std::string::npos);
  EXPECT_NE(dom.find("<title>Universe report</title>"), std::string::npos);

  const std::vector<SourcePlanet> planets = ReadPlanets(Slurp(src / "planets.txt"));
  ASSERT_EQ(planets.size(), 13u);
  for (const SourcePlanet& p : planets) EXPECT_NE(dom.find(DomText(p.name)), std::string::npos) << p.name;

  // No GAME.DAT in the demo: the items are the default catalogue that
  // voskset makes, and the prices are those its planet editor shows.
  GameSettings settings;
  SetGameDefaults(settings);
  for (int item = 1; item <= game::Items::kCount; ++item) {
    const std::string name = settings.Get(game::Items::Name, item);
    if (name.empty()) continue;
    std::string cell(">");
    cell.append(std::to_string(item)).append(" ").append(name).append("</td>");
    EXPECT_NE(dom.find(cell), std::string::npos) << name;
    const auto cells = MatrixRow(dom, item);
    ASSERT_EQ(cells.size(), planets.size()) << name;
    const int32_t base = settings.Get(game::Items::BasePrice, item);
    for (size_t k = 0; k < planets.size(); ++k)
      EXPECT_EQ(cells[k].second, std::to_string(ItemPrice(base, planets[k].rates[static_cast<size_t>(item - 1)])))
          << name << " on " << planets[k].name;
  }
  const auto upd = MatrixRow(dom, 18);
  ASSERT_EQ(upd.size(), 13u);
  EXPECT_EQ(upd[12], std::make_pair(std::string("w"), std::to_string(ItemPrice(5000000, 500))));
  EXPECT_NE(dom.find("<td class=\"n\">2500000000</td><td class=\"n\">-17949672</td>"), std::string::npos);
  // Cindervale buys Ice Units dearest of all: the hottest cell of its row.
  EXPECT_EQ(MatrixRow(dom, 7)[1].first, "h6");

  // The picture: a PNG of the whole window, with more on it than a blank
  // page would compress to.
  const fs::path png = scratch.path / "page.png";
  ASSERT_EQ(Chromium(scratch.path / "profile-png", {"--screenshot=" + png.string(), "--window-size=1280,4000", url}).status,
            0);
  const std::string image = Slurp(png);
  ASSERT_GT(image.size(), 24u);
  EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
  auto be32 = [&](size_t at) {
    return (uint32_t{static_cast<uint8_t>(image[at])} << 24) | (uint32_t{static_cast<uint8_t>(image[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(image[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(image[at + 3])};
  };
  EXPECT_EQ(image.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(16), 1280u);
  EXPECT_EQ(be32(20), 4000u);
  EXPECT_GT(image.size(), 100000u) << "a page of tables and colours compresses to far more than a blank one";
}

}  // namespace
}  // namespace vosk
