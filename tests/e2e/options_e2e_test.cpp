// The programs' options, run as a user runs them: answered before any
// terminal or file is touched, in a directory that stays as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using testing::TempGameDir;

size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(ProgramOptions, HelpAndVersionTouchNothing) {
  TempGameDir dir;  // the current directory; no game, no terminal on stdin
  const struct {
    const char* program;
    const char* option;
    const char* starts;
  } cases[] = {
      {"voskset", "--help", "Usage: voskset [GAMEDIR]\n       voskset --help | --version\n"},
      {"voskset", "--version", "voskset 1."},
      {"scrnpack", "--version", "scrnpack 1."},
      {"scrnpack", "--help", "\n  Scrnpack - A util"},
      {"voskdata", "--version", "voskdata 1."},
  };
  for (const auto& c : cases) {
    const e2e::CommandResult r = e2e::RunCommand({e2e::BinaryPath(c.program), c.option});
    EXPECT_EQ(r.status, 0) << c.program << " " << c.option;
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << c.program << " " << c.option << ":\n" << r.out;
  }
  EXPECT_EQ(FilesIn(dir.Path()), 0u);
}

TEST(ProgramOptions, AnUnknownOptionIsRefusedWithTheUsage) {
  TempGameDir dir;
  const e2e::CommandResult r = e2e::RunCommand({e2e::BinaryPath("voskset"), "--frobnicate"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");  // the error and the usage go to standard error
  EXPECT_EQ(FilesIn(dir.Path()), 0u);
}

}  // namespace
}  // namespace vosk
