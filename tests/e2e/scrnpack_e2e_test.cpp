// scrnpack as a sysop on a Linux console uses it: at a real terminal, a
// screen written in UTF-8 starts a new library, comes back out in UTF-8 for
// the editor, and a section that is not there ends the run with code 2; run
// from a script, a misused command line ends with 2 and prints nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

TEST(ScrnpackInTmux, AUtf8ScreenGoesIntoANewLibraryAndComesBackOut) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  TempGameDir::WriteFile(dir.Path() / "bank.ans", "`4\u25b2\u2248\u2591 Bank\r\n");
  const std::string bin = e2e::BinaryPath("scrnpack");
  const std::string script = "'" + bin + "' --new bank.ans PLGRAPH.DAT && '" + bin +
                             "' --utf8 bank PLGRAPH.DAT back.txt && cat back.txt && echo \"[added $?]\"; '" + bin +
                             "' nope PLGRAPH.DAT x.txt; echo \"[missing $?]\"";
  Tmux t({"/bin/sh", "-c", script}, Tmux::Options().InDir(dir.Dir()).Size(80, 50));
  ASSERT_TRUE(t.WaitForText("[missing 2]")) << t.Describe();
  const std::string screen = t.ScreenText();
  for (const char* line : {"  Converted bank.ans from UTF-8 to CP437 (--raw keeps its bytes).",
                           "  Making the new library PLGRAPH.DAT.", "  ALL DONE!", "  Extracted file to back.txt.",
                           "`4\u25b2\u2248\u2591 Bank", "[added 0]",
                           "  There is no section nope in PLGRAPH.DAT; no file was written."})
    EXPECT_NE(screen.find(std::string("\n") + line + "\n"), std::string::npos) << line << t.Describe();
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "PLGRAPH.DAT"), "@#BANK\r\n`4\x1e\xf7\xb0 Bank\r\n@#\r\n");
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "x.txt"));
}

// A misused command line says so on standard error only, touches nothing and
// ends with 2, as voskset does with an unknown option.
TEST(ScrnpackOptions, AMisusedCommandLineExitsTwoWithNothingOnStandardOutput) {
  TempGameDir dir;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--frobnicate", "bank.ans", "lib.dat"},
                                               std::vector<std::string>{"bank.ans"}}) {
    std::vector<std::string> argv = {e2e::BinaryPath("scrnpack")};
    argv.insert(argv.end(), args.begin(), args.end());
    const e2e::CommandResult r = e2e::RunCommand(argv);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace vosk
