// The planets' IGM list files: reading into slots, rewriting, appending and
// counting, on files made here in MAIL.
#include "data/igm_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_end.hpp"
#include "support/fake_machine.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;
namespace fs = std::filesystem;

class IgmFileTest : public ::testing::Test {
 protected:
  // MAIL exists for every test. Tests that need it missing remove it first.
  IgmFileTest() { fs::create_directory(dir.Path() / "MAIL"); }

  fs::path On(const std::string& name) const { return dir.Path() / "MAIL" / name; }
  void Put(const std::string& bytes, const std::string& name = "IGM1.DAT") const {
    TempGameDir::WriteFile(On(name), bytes);
  }
  std::string Bytes(const std::string& name = "IGM1.DAT") const { return TempGameDir::ReadFile(On(name)); }
  // Slot 1 is filled with "left over" before the read, so a read that keeps old slot contents
  // instead of clearing them fails the comparison.
  IgmSlots Read(int planet = 1) {
    IgmSlots slots;
    slots[0].Name = "left over";
    ReadIgmSlots(files, IgmFileName(planet), slots);
    return slots;
  }

  TempGameDir dir;
  FakeMachine machine;
  // Made from `machine`, which is declared before it and so is built first.
  FileState files{machine};
};

// Entries(1, 2) gives "Igm 1|C:\IGM1|\r\nIgm 2|C:\IGM2|\r\n". Every line is terminated.
std::string Entries(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "Igm " + std::to_string(i) + "|C:\\IGM" + std::to_string(i) + "|\r\n";
  return s;
}

struct ReadCase {
  const char* what;
  std::string content;
  std::vector<IgmSlot> slots;  // the filled slots from slot 1; the rest are empty
  std::string rewritten;       // the file after a rewrite from these slots
};

class IgmReadTable : public IgmFileTest, public ::testing::WithParamInterface<ReadCase> {};

// Write the content, read it, and compare all slots. A file with no entries must be deleted by the
// read itself. Otherwise the read must leave the bytes alone, and a rewrite from what was read
// must give `rewritten`.
TEST_P(IgmReadTable, FillsSlotsAndRewritesThem) {
  const ReadCase& c = GetParam();
  Put(c.content);
  IgmSlots want;
  for (size_t i = 0; i < c.slots.size(); ++i) want[i] = c.slots[i];
  const IgmSlots got = Read();
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << c.what << ", slot " << i + 1;
  if (c.slots.empty()) {
    EXPECT_FALSE(TempGameDir::Exists(On("IGM1.DAT"))) << c.what << ": a file without entries is deleted";
    return;
  }
  EXPECT_EQ(Bytes(), c.content) << c.what << ": reading leaves the file alone";
  RewriteIgmFile(files, IgmFileName(1), got);
  EXPECT_EQ(Bytes(), c.rewritten) << c.what;
}

// 45 characters is over the 40 a name or special field keeps, and under the 50 a path keeps.
const std::string k45(45, 'n');

// In the table, lines may end in LF alone or not at all. A rewrite always writes name, bar, path,
// bar, special field and CRLF. Only eight slots exist, so entries 9 and 10 are lost. An entry with
// no name fills a slot, but the rewrite leaves it out.
INSTANTIATE_TEST_SUITE_P(
    Lines, IgmReadTable,
    ::testing::Values(
        ReadCase{"ending in a bar after the path", "Name|C:\\PATH|\r\n", {{"Name", "C:\\PATH", ""}},
                 "Name|C:\\PATH|\r\n"},
        ReadCase{"no bar after the path", "Name|C:\\PATH\r\n", {{"Name", "C:\\PATH", ""}}, "Name|C:\\PATH|\r\n"},
        ReadCase{"no bar at all", "Just a name", {{"Just a name", "", ""}}, "Just a name||\r\n"},
        ReadCase{"all three fields, more ignored", "A|B|NOSHOW|extra\r\nC|D|NOLOCATION\r\n",
                 {{"A", "B", "NOSHOW"}, {"C", "D", "NOLOCATION"}}, "A|B|NOSHOW\r\nC|D|NOLOCATION\r\n"},
        ReadCase{"blank lines between entries", "\r\nA|B|\r\n\r\n\r\nC|D|\nE|F|", {{"A", "B", ""}, {"C", "D", ""}, {"E", "F", ""}},
                 "A|B|\r\nC|D|\r\nE|F|\r\n"},
        ReadCase{"ten entries", Entries(1, 10),
                 {{"Igm 1", "C:\\IGM1", ""}, {"Igm 2", "C:\\IGM2", ""}, {"Igm 3", "C:\\IGM3", ""},
                  {"Igm 4", "C:\\IGM4", ""}, {"Igm 5", "C:\\IGM5", ""}, {"Igm 6", "C:\\IGM6", ""},
                  {"Igm 7", "C:\\IGM7", ""}, {"Igm 8", "C:\\IGM8", ""}},
                 Entries(1, 8)},
        ReadCase{"long fields cut to 40, 50 and 40", k45 + "|" + std::string(55, 'p') + "|" + std::string(45, 's'),
                 {{std::string(40, 'n'), std::string(50, 'p'), std::string(40, 's')}},
                 std::string(40, 'n') + "|" + std::string(50, 'p') + "|" + std::string(40, 's') + "\r\n"},
        ReadCase{"a path longer than the special field, no special field", "A|" + k45 + "|\r\n",
                 {{"A", k45, ""}}, "A|" + k45 + "|\r\n"},
        ReadCase{"a special field that is the path's first 40 characters is kept",
                 "A|" + k45 + "|" + k45.substr(0, 40) + "\r\n", {{"A", k45, k45.substr(0, 40)}},
                 "A|" + k45 + "|" + k45.substr(0, 40) + "\r\n"},
        ReadCase{"an installer's own listing word is kept", "A|B|HIDDEN\r\n", {{"A", "B", "HIDDEN"}}, "A|B|HIDDEN\r\n"},
        ReadCase{"an entry with no name takes a slot but is not written", "|B|\r\nC|D|\r\n",
                 {{"", "B", ""}, {"C", "D", ""}}, "C|D|\r\n"},
        ReadCase{"only blank lines", "\r\n\r\n\r\n", {}, ""},
        ReadCase{"no bytes at all", "", {}, ""}));

// With MAIL gone, neither the read nor the count may create the directory or a file.
TEST_F(IgmFileTest, MissingFileGivesEmptySlotsAndCreatesNothing) {
  fs::remove(dir.Path() / "MAIL");
  EXPECT_EQ(Read(), IgmSlots{});
  EXPECT_EQ(CountIgmLines(files, IgmFileName(1)), 0);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// A rewrite leaves a zero-byte file, and it is the following read that deletes it.
TEST_F(IgmFileTest, RewriteWithNoEntryLeavesAnEmptyFileThatTheNextReadDeletes) {
  Put("A|B|\r\n");
  RewriteIgmFile(files, IgmFileName(1), IgmSlots{});
  ASSERT_TRUE(TempGameDir::Exists(On("IGM1.DAT")));
  EXPECT_EQ(Bytes(), "");
  Read();
  EXPECT_FALSE(TempGameDir::Exists(On("IGM1.DAT")));
}

// Writing a new file and renaming it over the old one would leave the hard link "old" with the old
// list. The rewrite must therefore change the existing file, and it must leave no scratch file in
// MAIL.
TEST_F(IgmFileTest, RewriteChangesTheFileInPlaceAndLeavesNoOtherFile) {
  Put(Entries(1, 3));
  // A second name for the file sees the new list: the game's open of the
  // file (or a link to it) stays on the file everybody sees.
  fs::create_hard_link(On("IGM1.DAT"), dir.Path() / "old");
  IgmSlots slots = Read();
  slots[1] = IgmSlot{};
  RewriteIgmFile(files, IgmFileName(1), slots);
  EXPECT_EQ(Bytes(), "Igm 1|C:\\IGM1|\r\nIgm 3|C:\\IGM3|\r\n");
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "old"), Bytes());
  fs::remove(dir.Path() / "old");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.Path() / "MAIL")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"IGM1.DAT"});
}

// The read, the count, the rewrite and the append all work on the existing lower-case names, and
// none of them creates an upper-case MAIL.
TEST_F(IgmFileTest, LowerCaseNamesOnDiskAreFoundAndKept) {
  fs::remove(dir.Path() / "MAIL");
  fs::create_directory(dir.Path() / "mail");
  TempGameDir::WriteFile(dir.Path() / "mail" / "igm7.dat", "A|B|\r\n");
  IgmSlots slots = Read(7);
  EXPECT_EQ(slots[0], (IgmSlot{"A", "B", ""}));
  EXPECT_EQ(CountIgmLines(files, IgmFileName(7)), 1);
  slots[1] = {"C", "D", "NOSHOW"};
  RewriteIgmFile(files, IgmFileName(7), slots);
  AppendIgmLine(files, IgmFileName(7), {"E", "F", ""});
  EXPECT_EQ(TempGameDir::ReadFile(dir.Path() / "mail" / "igm7.dat"), "A|B|\r\nC|D|NOSHOW\r\nE|F|\r\n");
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "MAIL"));
}

// Rewriting into a missing directory throws RunError and creates nothing.
TEST_F(IgmFileTest, RewriteWithoutMailDirectoryIsARunErrorAndCreatesNothing) {
  fs::remove(dir.Path() / "MAIL");
  IgmSlots slots;
  slots[0] = {"A", "B", ""};
  EXPECT_THROW(RewriteIgmFile(files, IgmFileName(1), slots), RunError);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(IgmFileTest, AppendAddsAtTheEndCreatesAMissingFileAndReportsAMissingDirectory) {
  AppendIgmLine(files, IgmFileName(2), {"A", "B", ""});
  EXPECT_EQ(Bytes("IGM2.DAT"), "A|B|\r\n");
  // The text ends at a Ctrl-Z; appended lines go there.
  Put("X|Y|\r\n\x1a", "IGM3.DAT");
  AppendIgmLine(files, IgmFileName(3), {"A", "B", "NOSHOW"});
  EXPECT_EQ(Bytes("IGM3.DAT"), "X|Y|\r\nA|B|NOSHOW\r\n");

  // A line that cannot be added is never dropped in silence.
  fs::remove_all(dir.Path() / "MAIL");
  // The failure comes as WriteFailed, carrying the DOS error number and the game's name for the
  // file.
  try {
    AppendIgmLine(files, IgmFileName(2), {"A", "B", ""});
    ADD_FAILURE() << "no failure";
  } catch (const WriteFailed& e) {
    EXPECT_EQ(e.number, dos::kPathNotFound);
    EXPECT_EQ(e.file, "MAIL\\IGM2.DAT");
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(IgmFileTest, CountsEveryLineEmptyOnesIncluded) {
  // An empty file counts as one line, while a missing file counts as none. A final CRLF adds no
  // line. Text after a Ctrl-Z is not counted.
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 1}, {"A|B|", 1}, {"A|B|\r\n", 1}, {"A|B|\r\nC", 2}, {"\r\n\r\nA\r\n", 3}, {"A\r\n\x1agarbage", 1},
      {Entries(1, 10), 10},
  };
  for (const auto& [content, lines] : cases) {
    Put(content, "IGM5.DAT");
    EXPECT_EQ(CountIgmLines(files, IgmFileName(5)), lines) << content;
  }
}

// The planet number is written in decimal with no padding, however many digits it has.
TEST(IgmFileName, IsMailIgmNumberDat) {
  EXPECT_EQ(IgmFileName(1), "MAIL\\IGM1.DAT");
  EXPECT_EQ(IgmFileName(27), "MAIL\\IGM27.DAT");
  EXPECT_EQ(IgmFileName(1000), "MAIL\\IGM1000.DAT");
}

}  // namespace
}  // namespace vosk
