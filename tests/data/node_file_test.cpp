/*
 * Exercises the node data files NODE<n>.DAT through a fixture that owns a temporary game directory
 * and a fake machine, with a FileState built on that machine. Each test either builds lines in
 * memory or plants raw bytes, then goes through ReadNodeFile, SetNodeDefaults and WriteNodeFile
 * and compares exact bytes. A file is sixteen CR LF-ended lines, each cut to fifty characters.
 * Failures arrive as RunError numbers: 2 for a missing file, 3 for a missing directory, 5 for a
 * held file and 201 for a line number out of range. Writes must keep an existing file's own name
 * and leave no second file behind.
 */
#include "data/node_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"
#include "support/fake_machine.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// Members are built in declaration order, so machine exists before fs is constructed from it, and
// dir is destroyed last.
class NodeFileTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return TempGameDir::ReadFile(dir.Path() / name); }
  void Put(const std::string& name, const std::string& bytes) const {
    TempGameDir::WriteFile(dir.Path() / name, bytes);
  }
  // Starts from an empty NodeLines, so any line the file does not supply stays empty, as the
  // short-file test relies on.
  NodeLines Read(int32_t node) {
    NodeLines lines;
    ReadNodeFile(fs, dir.Dir(), node, lines);
    return lines;
  }

  TempGameDir dir;
  FakeMachine machine;
  FileState fs{machine};
};

TEST_F(NodeFileTest, DefaultsForNodeOneGiveTheseBytes) {
  NodeLines lines;
  lines[1] = NodeHeader(1);
  SetNodeDefaults(lines);
  WriteNodeFile(fs, dir.Dir(), 1, lines);
  EXPECT_EQ(File("NODE1.DAT"),
            "**Morrow's Node Data System, for node 1\r\n"
            "BBSNAME A Pretty Cool BBS\r\n"
            "BBSTYPE QBBS\r\n"
            ";COMPORT 0\r\n"
            ";FOSSIL\r\n"
            "LOCKBAUD 0\r\n"
            "STATUS ON\r\n"
            "STATFORE 3\r\n"
            "STATBACK 7\r\n"
            ";COLOR1\r\n"
            ";NODIRECT\r\n"
            ";UNUSED\r\n"
            "BBSDROP C:\\BBS\r\n"
            ";UNUSED\r\n"
            ";UNUSED\r\n"
            ";UNUSED\r\n");
  // Reading the written file back must give exactly the lines that were written.
  EXPECT_EQ(Read(1), lines);
}

TEST_F(NodeFileTest, DefaultsLeaveLineOneAlone) {
  NodeLines lines;
  lines[1] = "kept";
  SetNodeDefaults(lines);
  EXPECT_EQ(lines[1], "kept");
  EXPECT_EQ(lines[16], ";UNUSED");
}

TEST_F(NodeFileTest, LongLinesAreCutToFiftyAndWrittenBackSo) {
  const std::string name70 = "BBSNAME " + std::string(62, 'n');
  Put("NODE4.DAT", "head\r\n" + name70 + "\r\nBBSTYPE WWIV\r\n");
  NodeLines lines = Read(4);
  EXPECT_EQ(lines[2], name70.substr(0, 50));
  EXPECT_EQ(lines[3], "BBSTYPE WWIV");  // the rest of line 2 was skipped, not read as line 3
  lines[16] = std::string(60, 'x');     // an over-long line in memory is cut on writing too
  WriteNodeFile(fs, dir.Dir(), 4, lines);
  std::string expected = "head\r\n" + name70.substr(0, 50) + "\r\nBBSTYPE WWIV\r\n";
  for (int n = 4; n <= 15; ++n) expected += "\r\n";
  expected += std::string(50, 'x') + "\r\n";
  EXPECT_EQ(File("NODE4.DAT"), expected);
}

TEST_F(NodeFileTest, AShortFileReadsEmptyLinesAndIsWrittenWithSixteen) {
  std::string ten;
  for (int i = 1; i <= 10; ++i) ten.append("L").append(std::to_string(i)).append("\r\n");
  Put("NODE2.DAT", ten);
  NodeLines lines = Read(2);
  EXPECT_EQ(lines[10], "L10");
  for (int n = 11; n <= 16; ++n) EXPECT_EQ(lines[n], "") << n;
  WriteNodeFile(fs, dir.Dir(), 2, lines);
  EXPECT_EQ(File("NODE2.DAT"), ten + "\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(NodeFileTest, NodeNumbersZeroAndAbove999AreOrdinary) {
  // The number goes into the name in plain decimal, with no padding and no upper limit.
  EXPECT_EQ(NodeFileName(0), "NODE0.DAT");
  EXPECT_EQ(NodeFileName(12), "NODE12.DAT");
  NodeLines lines;
  lines[1] = NodeHeader(1000);
  WriteNodeFile(fs, dir.Dir(), 1000, lines);
  WriteNodeFile(fs, dir.Dir(), 0, lines);
  EXPECT_EQ(Read(1000)[1], "**Morrow's Node Data System, for node 1000");
  EXPECT_TRUE(TempGameDir::Exists(dir.Path() / "NODE1000.DAT"));
  EXPECT_TRUE(TempGameDir::Exists(dir.Path() / "NODE0.DAT"));
}

TEST_F(NodeFileTest, ALowerCaseFileIsReadAndReplacedUnderItsOwnName) {
  Put("node7.dat", "**old\r\nBBSNAME Lower\r\n");
  NodeLines lines = Read(7);
  EXPECT_EQ(lines[2], "BBSNAME Lower");
  lines[2] = "BBSNAME Changed";
  WriteNodeFile(fs, dir.Dir(), 7, lines);
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "NODE7.DAT"));
  // 24 bytes is "**old\r\n" (7) plus "BBSNAME Changed\r\n" (17).
  EXPECT_EQ(File("node7.dat").substr(0, 24), "**old\r\nBBSNAME Changed\r\n");
  // Nothing but the node file is left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(NodeFileTest, FailuresEndTheProgramWithTheDosError) {
  NodeLines lines;
  try {
    // NODE9.DAT does not exist, so the read fails with DOS error 2; the write below targets a
    // directory that does not exist and fails with 3.
    ReadNodeFile(fs, dir.Dir(), 9, lines);
    ADD_FAILURE() << "a missing node file was read";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 2);
  }
  try {
    WriteNodeFile(fs, dir.Dir() + "nowhere/", 9, lines);
    ADD_FAILURE() << "a node file was written into a missing directory";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 3);
  }
}

TEST_F(NodeFileTest, AFileHeldByARunningGameIsRetriedThenLeftWhole) {
  Put("NODE1.DAT", "old\r\n");
  dos::File held;
  // Opening for read while denying writes stands in for another node's hold, so every replace
  // attempt is refused with error 5 until the retry window runs out.
  ASSERT_EQ(dos::OpenExisting(dir.Dir() + "NODE1.DAT", dos::ModeByte(dos::Access::Read, dos::Sharing::DenyWrite), held),
            dos::kOk);
  NodeLines lines;
  const int64_t start = machine.MonotonicMs();
  try {
    WriteNodeFile(fs, dir.Dir(), 1, lines);
    ADD_FAILURE() << "a node file held in a deny mode was replaced";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 5);
  }
  EXPECT_GE(machine.MonotonicMs() - start, 10'000);  // retried for the whole window
  EXPECT_EQ(File("NODE1.DAT"), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(NodeFileTest, LineNumbersOutsideOneToSixteenAreRangeErrors) {
  NodeLines lines;
  for (int n : {0, 17}) {
    try {
      // The range check sits in NodeLines' own indexing, so the assignment itself throws, before
      // any file work.
      lines[n] = "x";
      ADD_FAILURE() << n;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, 201);
    }
  }
}

}  // namespace
}  // namespace vosk
