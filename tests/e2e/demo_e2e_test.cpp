// The README's run command on a fresh clone of the repository, as CI's own
// checkout is: tools/run-demo builds voskset and voskdata, makes build/demo
// and starts voskset there, which takes the first-run path (the game files
// made from the templates, GAME.DAT created) to the main menu.  A second run
// keeps the game directory as the sysop left it.
//
// The clone builds a whole second tree, so this is one test with a long
// timeout (tests/CMakeLists.txt).  VOSK_SKIP_CLONE_TEST=1 skips it; a
// sanitizer build skips it too, since the clone's build is a plain one that
// the plain test build already runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tmux.hpp"

namespace vosk {
namespace {

namespace fs = std::filesystem;
using e2e::Tmux;
using namespace std::chrono_literals;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/vosk-clone-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  fs::path path;
};

bool SkipRequested() {
  const char* v = std::getenv("VOSK_SKIP_CLONE_TEST");
  return v && *v && std::string(v) != "0";
}

// Everything the pane showed, as the bytes sent to the terminal.
void LogPane(Tmux& t, const fs::path& log) {
  t.Run({"pipe-pane", "-t", "e2e", "-o", "cat >> " + e2e::ShellQuote(log.string())});
}

TEST(DemoFromAFreshClone, RunDemoBuildsTheDemoAndReachesTheMainMenu) {
  VOSK_REQUIRE_TMUX();
  if (SkipRequested()) GTEST_SKIP() << "VOSK_SKIP_CLONE_TEST is set";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the clone builds without sanitizers; the plain build runs this test";
#endif
  ScratchDir scratch;
  ASSERT_FALSE(scratch.path.empty());
  const fs::path clone = scratch.path / "vosk";
  const e2e::CommandResult cloned = e2e::RunCommand({"git", "clone", "-q", VOSK_SOURCE_DIR, clone.string()});
  ASSERT_EQ(cloned.status, 0) << "git clone of " << VOSK_SOURCE_DIR << " failed";
  const fs::path demo = clone / "build" / "demo";

  {
    Tmux t({(clone / "tools" / "run-demo").string()}, Tmux::Options().InDir(clone.string()));
    ASSERT_TRUE(t.Started());
    LogPane(t, scratch.path / "first.log");
    // The build comes first; then voskset stops at the GAME.DAT notice.
    ASSERT_TRUE(t.WaitFor(
        [&](const std::string& s) { return s.find("[MORE]") != std::string::npos || !t.Running(); }, 12min,
        "the GAME.DAT notice"));
    ASSERT_TRUE(t.Running()) << "run-demo ended with " << *t.ExitCode() << ":\n" << t.Describe();
    EXPECT_EQ(t.Row(3), "  ** CREATING THE GAME.DAT FILE **");
    t.SendKey("Enter");
    ASSERT_TRUE(t.WaitForRow(5, "√ (G)ame Options"));
    EXPECT_EQ(t.Row(6), "  (S)etup Nodes With BBS <= DO THIS FIRST!");
    t.SendText("q");
    ASSERT_EQ(t.WaitExit(), 0);
  }
  // The notices come and go within a second; the pane's log keeps them.
  const std::string first = Slurp(scratch.path / "first.log");
  const size_t enemies = first.find("Creating new ENEMIES.DAT file from ENEMIES.ORG");
  const size_t planets = first.find("Creating new PLANETS.DAT file from PLANETS.ORG");
  const size_t game = first.find("CREATING THE GAME.DAT FILE");
  ASSERT_NE(enemies, std::string::npos) << first;
  ASSERT_NE(planets, std::string::npos);
  ASSERT_NE(game, std::string::npos);
  EXPECT_LT(enemies, planets);
  EXPECT_LT(planets, game);
  EXPECT_EQ(first.find("ship dat does not exist!"), std::string::npos) << "the demo ships its own SHIP.DAT";

  EXPECT_EQ(Slurp(demo / "PLANETS.DAT"), Slurp(demo / "PLANETS.ORG"));
  EXPECT_EQ(Slurp(demo / "ENEMIES.DAT"), Slurp(demo / "ENEMIES.ORG"));
  EXPECT_EQ(fs::file_size(demo / "GAME.DAT"), 2020u);
  EXPECT_GT(fs::file_size(demo / "PLANETS.ORG"), 2269u);
  EXPECT_GT(fs::file_size(demo / "SHIP.DAT"), 146u) << "only the demo's own models, no default one added";
  EXPECT_FALSE(fs::exists(demo.parent_path() / "demo.new"));

  // A sysop's edit survives the next run, which goes straight to the menu.
  std::ofstream(demo / "TIME.DAT", std::ios::binary | std::ios::trunc) << "31\r\n";
  {
    Tmux t({(clone / "tools" / "run-demo").string()}, Tmux::Options().InDir(clone.string()));
    ASSERT_TRUE(t.Started());
    LogPane(t, scratch.path / "second.log");
    ASSERT_TRUE(t.WaitForRow(5, "√ (G)ame Options", 5min));
    t.SendText("q");
    ASSERT_EQ(t.WaitExit(), 0);
  }
  const std::string second = Slurp(scratch.path / "second.log");
  for (const char* quiet : {"Creating new", "CREATING THE GAME.DAT FILE", "ship dat does not exist!"})
    EXPECT_EQ(second.find(quiet), std::string::npos) << quiet;
  EXPECT_EQ(Slurp(demo / "TIME.DAT"), "31\r\n");
}

}  // namespace
}  // namespace vosk
