// DOS names on Linux: separators, case-insensitive lookup, wildcards.
#include "platform/dos_path.hpp"

#include <gtest/gtest.h>

#include "platform/dos_peer.hpp"

namespace vosk {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(DosPath, BackslashesAreSeparators) {
  EXPECT_EQ(DosSeparatorsToSlash("MAIL\\IGM1.DAT"), "MAIL/IGM1.DAT");
  EXPECT_EQ(DosSeparatorsToSlash("PLANETS.DAT"), "PLANETS.DAT");
}

// Existing components are matched without regard to case, and everything from the first missing
// component on is kept as spelled. Doubled separators collapse to one, a trailing separator is
// kept, and ".." is kept literally rather than collapsed.
TEST(DosPath, ResolvesExistingComponentsAndKeepsTheRestAsSpelled) {
  TempDir dir;
  std::filesystem::create_directories(dir / "mail/Sub");
  WriteBytes(dir / "planets.dat", "");
  WriteBytes(dir / "mail/Igm1.dat", "");
  WriteBytes(dir / "a.dat", "");
  WriteBytes(dir / "A.DAT", "");
  WriteBytes(dir / "b.DAT", "");
  // b.dat has no exact match among b.DAT and B.dat. B.dat wins because 'B' (0x42) sorts before 'b'
  // (0x62).
  WriteBytes(dir / "B.dat", "");
  const std::string base = dir.Path();
  struct Case {
    const char* name;
    const char* expected;  // relative to base
  } cases[] = {
      {"PLANETS.DAT", "planets.dat"},
      {"MAIL\\IGM1.DAT", "mail/Igm1.dat"},
      {"MAIL\\SUB\\X.DAT", "mail/Sub/X.DAT"},
      {"MAIL\\NEWFILE.DAT", "mail/NEWFILE.DAT"},
      {"NODIR\\MAIL\\X.DAT", "NODIR/MAIL/X.DAT"},
      {"A.DAT", "A.DAT"},          // exact spelling wins
      {"a.dat", "a.dat"},
      {"b.dat", "B.dat"},          // no exact one: first in byte order
      {"MAIL\\\\IGM1.DAT", "mail/Igm1.dat"},
      {"MAIL\\", "mail/"},
      {"MAIL\\..\\PLANETS.DAT", "mail/../planets.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveDosPath(c.name, base), base + "/" + c.expected) << c.name;

  // An absolute name ignores the base, and a base with a trailing slash does not produce a doubled
  // slash.
  EXPECT_EQ(ResolveDosPath(base + "\\PLANETS.DAT"), base + "/planets.dat");  // absolute ignores base
  EXPECT_EQ(ResolveDosPath(base + "/PLANETS.DAT", "/elsewhere"), base + "/planets.dat");
  EXPECT_EQ(ResolveDosPath("PLANETS.DAT", base + "/"), base + "/planets.dat");
}

// Without a base, names resolve against the current directory and stay relative. The directory is
// restored before the checks run.
TEST(DosPath, RelativeNamesUseTheCurrentDirectory) {
  TempDir dir;
  WriteBytes(dir / "game.dat", "");
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  std::string resolved = ResolveDosPath("GAME.DAT");
  std::string missing = ResolveDosPath("TIME.DAT");
  std::filesystem::current_path(old);
  EXPECT_EQ(resolved, "game.dat");
  EXPECT_EQ(missing, "TIME.DAT");
}

TEST(DosPath, LongPathsWork) {
  TempDir dir;
  std::string rel, dosName;
  for (int i = 0; i < 12; ++i) {
    rel += "directory_level_" + std::to_string(i) + "/";
    // Each DOS level adds 18 characters, or 19 for levels 10 and 11, so the name totals 218
    // characters.
    dosName += "DIRECTORY_LEVEL_" + std::to_string(i) + "\\";
  }
  std::filesystem::create_directories(dir / rel);
  WriteBytes(dir / (rel + "node1.dat"), "");
  EXPECT_GT(dosName.size(), 200u);
  EXPECT_EQ(ResolveDosPath(dosName + "NODE1.DAT", dir.Path()), dir / (rel + "node1.dat"));
}

// `*` may match nothing, as in "NODE.DAT", while `?` matches exactly one character. The match
// covers the whole name, and "*.*" matches names with no dot as well.
TEST(DosPath, WildcardsMatchCaseInsensitively) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"node*.dat", "NODE1.DAT", true}, {"NODE*.DAT", "node12.dat", true}, {"NODE*.DAT", "NODE.DAT", true},
      {"NODE*.DAT", "NODE1.DAT.BAK", false}, {"NODE*.DAT", "XNODE1.DAT", false},
      {"NODE?.DAT", "NODE7.DAT", true}, {"NODE?.DAT", "NODE17.DAT", false},
      {"*.*", "README", true}, {"*.*", "a.b.c", true}, {"*", "anything.txt", true},
      {"*.DAT", "PLANETS.DAT", true}, {"*.DAT", "PLANETS.ORG", false}, {"IGM*", "igm", true},
  };
  for (const auto& c : cases) EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Results keep their on-disk spelling, sorted in byte order: uppercase 'O' sorts before lowercase
// 'o', so NODE2 and Node10 come before node1. Directories and names with an extra suffix are
// excluded, and a missing directory yields an empty list.
TEST(DosPath, ListsMatchingFilesAsSpelledOnDisk) {
  TempDir dir;
  for (const char* n : {"node1.dat", "NODE2.DAT", "Node10.Dat", "other.txt", "node3.dat.tmp"}) WriteBytes(dir / n, "");
  std::filesystem::create_directory(dir / "node4.dat");  // directories are not files
  std::vector<std::string> expected{"NODE2.DAT", "Node10.Dat", "node1.dat"};
  EXPECT_EQ(ListDosFiles(dir.Path(), "NODE*.DAT"), expected);
  EXPECT_TRUE(ListDosFiles(dir / "NOWHERE", "*.*").empty());
}

}  // namespace
}  // namespace vosk
