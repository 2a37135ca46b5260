// scrnpack run in-process in a fresh directory: its output (plain), its exit
// code, the library and temp.dat it leaves.
#include "scrnpack/scrnpack.hpp"

#include "scrnpack/command_line.hpp"
#include "scrnpack/line_io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/library_screen.hpp"
#include "platform/cp437.hpp"
#include "platform/dos_file.hpp"
#include "scrnpack/screen_charset.hpp"
#include "support/console_fixture.hpp"
#include "support/fake_machine.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using testing::FakeMachine;
using testing::TempGameDir;

// Every run's output starts with this banner, and the tests build whole expected outputs as
// kBanner plus what follows, so any change to the banner text has to be made here too.
const std::string kBanner =
    "\n"
    "  Scrnpack - A util for adding pictures/text to .DAT files for \n"
    "  the game's screen libraries: ANSI and colour-coded screens stored\n"
    "  by name, put in, replaced, or taken out again for editing.\n"
    "\n";
// Printed when no section of the screen's name is in the library. AddTable expects it exactly when
// the case's replaced flag is false.
const std::string kAdding = "\n  Could not find anything to replace, so adding it.\n";
// A successful add's output ends with this line. An extract prints its own line instead.
const std::string kDone = "\n  ALL DONE!\n";
// A two-section library with CR LF line ends that closes with the 4-byte end marker line "@#\r\n".
// Many expectations use kTwo.substr(0, kTwo.size() - 4) to cut that marker off, because an append
// turns the marker into the new header: the result is kTwo without its marker, then "@#BANK\r\n"
// plus the screen lines, then a fresh "@#\r\n".
const std::string kTwo = "@#ONE\r\none 1\r\none 2\r\n@#TWO\r\ntwo 1\r\n@#\r\n";
// 300 bytes, longer than the 255 characters that the long-line note says the game shows. Tests use
// it to check that long lines are carried whole in both directions.
const std::string kLong(300, 'x');

// Each test gets a fresh TempGameDir and FakeMachine. File names in the tests are relative, and
// std::filesystem calls on relative names must land in the same directory as Write and Read do, as
// the empty-directory check and the temp.dat-as-directory case rely on.
class Scrnpack : public ::testing::Test {
 protected:
  // Clears out, err and keyModes before each call, so a test that runs scrnpack several times
  // checks only the last run's text. Files on disk carry over from run to run. Returns the
  // program's exit code.
  int Run(std::vector<std::string> args) {
    out.clear();
    err.clear();
    keyModes.clear();
    ScrnpackIo io(machine);
    io.out = [this](std::string_view s) { out += s; };
    io.err = [this](std::string_view s) { err += s; };
    // Records every switch of key mode in order. A run that takes keys during its pass is expected
    // to leave {true, false}: switched on once, then off again.
    io.keyMode = [this](bool on) { keyModes.push_back(on); };
    return RunScrnpack(args, io);
  }
  // Thin wrappers over TempGameDir's static file helpers, so test bodies can name files as plain
  // strings.
  static void Write(const std::string& name, std::string_view bytes) { TempGameDir::WriteFile(name, bytes); }
  static std::string Read(const std::string& name) { return TempGameDir::ReadFile(name); }
  static bool Exists(const std::string& name) { return TempGameDir::Exists(name); }

  TempGameDir dir;
  FakeMachine machine;
  std::string out, err;
  std::vector<bool> keyModes;
};

// The usage goes to standard output with exit code 0 and nothing on standard error.
TEST_F(Scrnpack, NoArgumentOrHelpShowsTheUsage) {
  const std::string usage = kBanner +
                            "  Usage.  To add or update a file:\n"
                            "  SCRNPACK <FILE TO ADD> <DAT FILE TO ADD IT TO>\n"
                            "   Example:  scrnpack bank.ans plantxt.dat\n"
                            "  To extract a file to edit:\n"
                            "  SCRNPACK <FILE TO EXTRACT> <DAT FILE TO TAKE FROM> <FILE TO EXTRACT TO>\n"
                            "   Example:  scrnpack bank plantxt.dat bank.ans\n"
                            "  Options:\n"
                            "   --new   with a screen file: make the library when it is not there\n"
                            "   --raw   with a screen file: keep its bytes, no conversion from UTF-8\n"
                            "   --utf8  with a section name: write the extracted screen in UTF-8\n"
                            "\n";
  // The third form shows that --help wins even inside an otherwise valid add command line.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--help"},
                            std::vector<std::string>{"bank.ans", "--help", "lib.dat"}}) {
    EXPECT_EQ(Run(args), 0);
    EXPECT_EQ(out, usage);
    EXPECT_EQ(err, "");
  }
  // No file was created by any of the three runs: no library, no temp.dat, no output file.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A command line that names no work the way it should is refused before any
// file is looked at: one line on standard error, the short usage, code 2.
TEST_F(Scrnpack, AMisusedCommandLineIsRefusedOnStandardError) {
  // Both files exist so that each refusal below is shown to happen before either is read. The
  // checks after the loop confirm that nothing changed.
  Write("bank.ans", "x\r\n");
  Write("lib.dat", kTwo);
  // Each case pairs a command line with the single problem line expected on standard error.
  // Standard error then holds "scrnpack: ", the problem, a newline and the short usage, while
  // standard output stays empty.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"bank.ans"}, "a screen file needs a library, a section name a library and an output file"},
      {{"--frob", "bank.ans", "lib.dat"}, "unknown option '--frob'"},
      {{"bank.ans", "lib.dat", "--version"}, "unknown option '--version'"},
      {{"--utf8", "bank.ans", "lib.dat"}, "--utf8 is for extracting a screen, not for adding one"},
      {{"--new", "one", "lib.dat", "out.ans"}, "--new is for adding a screen, not for extracting one"},
      {{"one", "lib.dat", "out.ans", "--raw"}, "--raw is for adding a screen, not for extracting one"},
      {{"--\x1b[2J", "bank.ans", "lib.dat"}, "unknown option '--\xe2\x86\x90[2J'"},  // ESC as its glyph
  };
  for (const auto& [args, problem] : cases) {
    // Exit code 2 marks a misused command line, the same code that missing files give in the
    // outcome table below.
    EXPECT_EQ(Run(args), 2) << problem;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "scrnpack: " + problem + "\n" + scrnpack::kShortUsage);
  }
  EXPECT_EQ(Read("lib.dat"), kTwo);
  EXPECT_FALSE(Exists("temp.dat"));
  EXPECT_FALSE(Exists("out.ans"));
}

// "--" makes the following word a file name even though it starts with "--". Options given before
// it, such as --utf8 in the second run, still count.
TEST_F(Scrnpack, OptionsStandAnywhereAndADoubleDashEndsThem) {
  Write("lib.dat", "@#\r\n");
  Write("--x.ans", "\xe2\x96\xb2\r\n");  // a UTF-8 triangle
  ASSERT_EQ(Run({"--", "--x.ans", "lib.dat"}), 0) << err;
  // The section name is the upper-cased file name without its short extension, "--X". The UTF-8
  // screen was converted, so it is stored as one byte.
  EXPECT_EQ(Read("lib.dat"), "@#--X\r\n\x1e\r\n@#\r\n");
  ASSERT_EQ(Run({"--utf8", "--", "--x", "lib.dat", "out.ans"}), 0) << err;
  // --utf8 turns the stored byte back into the exact UTF-8 bytes that went in.
  EXPECT_EQ(Read("out.ans"), "\xe2\x96\xb2\r\n");
}

// --- The add pass ---------------------------------------------------------

struct AddCase {
  // Used both as the generated test's name and by PrintTo, so it must be a valid and unique gtest
  // name made of letters, digits and underscores.
  std::string what;
  std::string library;  // before
  // The argument given to scrnpack, which is also the path the screen bytes are written to. Its
  // last component decides the section name.
  std::string screenArg;
  std::string screen;
  std::string expected;  // the library after
  // Whether the run must print the "Overwriting old @#" line rather than kAdding.
  bool replaced;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.what; }

class AddTable : public Scrnpack, public ::testing::WithParamInterface<AddCase> {};

// The add writes the new library into temp.dat, then copies it over lib.dat and leaves temp.dat in
// place, so both files must hold the expected library.
TEST_P(AddTable, WritesTheNewLibraryAndLeavesItInTempDat) {
  const AddCase& c = GetParam();
  Write("lib.dat", c.library);
  // Needed only by the case whose screen argument is "sub/bank.ans". It is created for every case
  // because the fixture directory starts empty.
  std::filesystem::create_directory("sub");
  Write(c.screenArg, c.screen);
  ASSERT_EQ(Run({c.screenArg, "lib.dat"}), 0) << out;
  EXPECT_EQ(Read("lib.dat"), c.expected);
  EXPECT_EQ(Read("temp.dat"), c.expected);
  EXPECT_EQ(out.find("Overwriting old @#") != std::string::npos, c.replaced) << out;
  EXPECT_EQ(out.find(kAdding) != std::string::npos, !c.replaced) << out;
  EXPECT_TRUE(out.ends_with(kDone)) << out;
}


// The name generator returns each case's what field, which is why those fields use underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddTable,
    ::testing::Values(
        AddCase{"append_turns_the_end_marker_into_the_header", kTwo, "bank.ans", "b1\r\nb2\r\n",
                kTwo.substr(0, kTwo.size() - 4) + "@#BANK\r\nb1\r\nb2\r\n@#\r\n", false},
        AddCase{"replace_keeps_the_header_and_the_next_section", kTwo, "one.ans", "new\r\n",
                "@#ONE\r\nnew\r\n@#TWO\r\ntwo 1\r\n@#\r\n", true},
        AddCase{"replace_of_the_last_section_stops_at_the_end_marker", kTwo, "TWO.ANS", "a\r\nb\r\n",
                "@#ONE\r\none 1\r\none 2\r\n@#TWO\r\na\r\nb\r\n@#\r\n", true},
        AddCase{"a_lower_case_header_is_not_matched", "@#bank\r\nold\r\n@#\r\n", "bank.ans", "new\r\n",
                "@#bank\r\nold\r\n@#BANK\r\nnew\r\n@#\r\n", false},
        AddCase{"any_line_beginning_with_at_ends_the_replaced_section",
                "@#BANK\r\nold\r\n@other\r\nkept\r\n@#\r\n", "bank.ans", "new\r\n",
                "@#BANK\r\nnew\r\n@other\r\nkept\r\n@#\r\n", true},
        AddCase{"a_line_holding_the_mark_inside_does_not_end_the_replaced_section",
                "@#BANK\r\nold\r\nx @#Y\r\n@#Z\r\nz\r\n@#\r\n", "bank.ans", "new\r\n",
                "@#BANK\r\nnew\r\n@#Z\r\nz\r\n@#\r\n", true},
        AddCase{"the_replaced_section_drops_empty_lines_too", "@#BANK\r\n\r\nold\r\n\r\n@#X\r\n@#\r\n", "bank.ans",
                "n\r\n", "@#BANK\r\nn\r\n@#X\r\n@#\r\n", true},
        AddCase{"two_sections_of_one_name_both_get_the_screen", "@#BANK\r\n1\r\n@#X\r\n@#BANK\r\n2\r\n@#\r\n",
                "bank.ans", "s\r\n", "@#BANK\r\ns\r\n@#X\r\n@#BANK\r\ns\r\n@#\r\n", true},
        AddCase{"an_empty_screen_file_adds_one_empty_line", "@#\r\n", "bank.ans", "", "@#BANK\r\n\r\n@#\r\n", false},
        AddCase{"a_name_of_three_letters_stays_whole", "@#\r\n", "abc", "s\r\n", "@#ABC\r\ns\r\n@#\r\n", false},
        AddCase{"a_name_without_extension_stays_whole", "@#\r\n", "bank", "s\r\n", "@#BANK\r\ns\r\n@#\r\n", false},
        AddCase{"only_a_short_extension_is_removed", "@#\r\n", "my.bank", "s\r\n", "@#MY.BANK\r\ns\r\n@#\r\n",
                false},
        AddCase{"the_name_is_the_last_path_component", "@#\r\n", "sub/bank.ans", "s\r\n", "@#BANK\r\ns\r\n@#\r\n",
                false},
        AddCase{"an_empty_library_gets_a_section_and_an_end_marker", "", "bank.ans", "s\r\n",
                "@#BANK\r\ns\r\n@#\r\n", false},
        AddCase{"a_library_without_end_marker_gets_a_header_of_its_own", "@#ONE\r\none", "bank.ans", "s\r\n",
                "@#ONE\r\none\r\n@#BANK\r\ns\r\n@#\r\n", false},
        AddCase{"a_replace_that_reaches_the_end_stops_and_adds_the_marker", "@#ONE\r\n1\r\n@#BANK\r\nold\r\nold",
                "bank.ans", "new\r\n", "@#ONE\r\n1\r\n@#BANK\r\nnew\r\n@#\r\n", true},
        AddCase{"empty_lines_after_the_end_marker_are_dropped", "@#ONE\r\n1\r\n@#\r\n\r\n\r\n", "bank.ans", "s\r\n",
                "@#ONE\r\n1\r\n@#BANK\r\ns\r\n@#\r\n", false},
        AddCase{"an_end_marker_inside_the_library_stays_a_line", "@#\r\n\r\n@#ONE\r\n1\r\n@#\r\n", "bank.ans",
                "s\r\n", "@#\r\n\r\n@#ONE\r\n1\r\n@#BANK\r\ns\r\n@#\r\n", false},
        AddCase{"lf_only_and_cr_only_line_ends_become_cr_lf", "@#ONE\n1\n@#\n", "bank.ans", "a\rb\r",
                "@#ONE\r\n1\r\n@#BANK\r\na\r\nb\r\n@#\r\n", false},
        AddCase{"a_trailing_ctrl_z_ends_the_library", "@#ONE\r\n1\r\n@#\r\n\x1a", "bank.ans", "s\r\n",
                "@#ONE\r\n1\r\n@#BANK\r\ns\r\n@#\r\n", false},
        AddCase{"long_lines_are_carried_whole", "@#ONE\r\n" + kLong + "\r\n@#\r\n", "bank.ans", kLong + "\r\n",
                "@#ONE\r\n" + kLong + "\r\n@#BANK\r\n" + kLong + "\r\n@#\r\n", false},
        AddCase{"binary_bytes_are_carried_as_they_are", std::string("@#ONE\r\n\0\x1b[2J\xff\r\n@#\r\n", 15),
                "bank.ans", std::string("\x01\0\x7f\r\n", 5),
                std::string("@#ONE\r\n\0\x1b[2J\xff\r\n@#BANK\r\n\x01\0\x7f\r\n@#\r\n", 32), false}),
    [](const auto& info) { return info.param.what; });

// Words beyond the two names that are not options are ignored by an add. The second run finds the
// BANK section made by the first and overwrites it instead of adding.
TEST_F(Scrnpack, AddingPrintsItsLinesWordForWord) {
  Write("lib.dat", kTwo);
  Write("bank.ans", "x\r\n");
  ASSERT_EQ(Run({"bank.ans", "lib.dat", "ignored", "also ignored"}), 0);
  EXPECT_EQ(out, kBanner + kAdding + kDone);
  ASSERT_EQ(Run({"bank.ans", "lib.dat"}), 0);
  EXPECT_EQ(out, kBanner + "  Overwriting old @#BANK...\n" + kDone);
  // keyModes holds only the second run's switches, because Run clears it.
  EXPECT_EQ(keyModes, (std::vector<bool>{true, false}));
}

// The first queued key pauses the pass and the second lets it go on. reads == 2 and no keys left
// show that both keys were consumed and that no more were waited for.
TEST_F(Scrnpack, AKeyPressHoldsThePassUntilASecondKey) {
  Write("lib.dat", kTwo);
  Write("bank.ans", "x\r\n");
  machine.Type("ab");
  ASSERT_EQ(Run({"bank.ans", "lib.dat"}), 0);
  EXPECT_EQ(machine.KeysLeft(), 0u);  // both read at the first library line
  EXPECT_EQ(machine.reads, 2);
}

// Three notes in one file. "SAUCE00" is 7 bytes, which gives "the 7 bytes after it". The "@home"
// line is the one line beginning with @. kLong is the one line over 255. The Ctrl-Z cuts the last
// line, "end", and that line still gets CR LF in the library.
TEST_F(Scrnpack, ScreenFileOddsAreAddedAndNoted) {
  Write("lib.dat", "@#\r\n");
  // A Ctrl-Z ends the screen's text (an ANSI file's SAUCE record follows it);
  // lines readers would take for section ends and long lines are noted.
  Write("bank.ans", "@home\r\n" + kLong + "\r\nend\x1aSAUCE00");
  ASSERT_EQ(Run({"bank.ans", "lib.dat"}), 0);
  EXPECT_EQ(Read("lib.dat"), "@#BANK\r\n@home\r\n" + kLong + "\r\nend\r\n@#\r\n");
  EXPECT_EQ(out, kBanner + kAdding +
                     "  Note: bank.ans has 1 line longer than 255 characters; added whole, but the game shows only the "
                     "first 255 of each.\n"
                     "  Note: bank.ans has 1 line that begins with @ or holds @#; readers of the library take such a "
                     "line for the end of the section.\n"
                     "  Note: the text of bank.ans ends at its Ctrl-Z; the 7 bytes after it were left out.\n" +
                     kDone);
}

// --- Extraction -------------------------------------------------------------

struct ExtractCase {
  std::string what;
  std::string library;
  std::string name;
  std::string expected;
};

void PrintTo(const ExtractCase& c, std::ostream* os) { *os << c.what; }

// Reuses the Scrnpack fixture, so each extract case starts in a fresh directory.
class ExtractTable : public Scrnpack, public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(ExtractTable, CopiesTheSection) {
  const ExtractCase& c = GetParam();
  Write("lib.dat", c.library);
  ASSERT_EQ(Run({c.name, "lib.dat", "out.ans"}), 0);
  EXPECT_EQ(out, kBanner + "  Extracted file to out.ans.\n\n");
  EXPECT_EQ(Read("out.ans"), c.expected);
  EXPECT_EQ(Read("lib.dat"), c.library);
  EXPECT_FALSE(Exists("temp.dat"));
}

// Extraction matches names differently from adding. The name is found case-insensitively and as
// "@#"+name anywhere in a line, so BANK finds BANKER first. Any line holding "@#" ends the copy,
// while a line that merely begins with "@" is copied. Adding does the reverse, as the AddTable
// cases show: it matches only an exact upper-case header, and a line beginning with "@" ends a
// replaced section.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractTable,
    ::testing::Values(
        ExtractCase{"up_to_the_next_header", kTwo, "one", "one 1\r\none 2\r\n"},
        ExtractCase{"the_last_section_up_to_the_end_marker", kTwo, "TWO", "two 1\r\n"},
        ExtractCase{"a_lower_case_header_is_found", "@#bank\r\nb\r\n@#\r\n", "BaNk", "b\r\n"},
        ExtractCase{"the_header_text_anywhere_in_a_line_finds_the_first", "@#BANKER\r\ner\r\n@#BANK\r\nb\r\n@#\r\n",
                    "bank", "er\r\n"},
        ExtractCase{"a_line_holding_the_mark_anywhere_ends_the_copy", "@#A\r\n1\r\nx @# y\r\n2\r\n@#\r\n", "a",
                    "1\r\n"},
        ExtractCase{"a_line_beginning_with_at_does_not", "@#A\r\n@x\r\n@#\r\n", "a", "@x\r\n"},
        ExtractCase{"a_section_without_end_marker_stops_at_the_end", "@#A\r\n1\r\n2", "a", "1\r\n2\r\n"},
        ExtractCase{"an_empty_section_makes_an_empty_file", "@#A\r\n@#B\r\n@#\r\n", "a", ""},
        ExtractCase{"long_lines_come_out_whole", "@#A\r\n" + kLong + "\r\n@#\r\n", "a", kLong + "\r\n"},
        ExtractCase{"a_ctrl_z_ends_the_library", "@#A\r\n1\x1a\r\n2\r\n@#\r\n", "a", "1\r\n"}),
    [](const auto& info) { return info.param.what; });

// Round 0 adds a placeholder under each name and round 1 replaces it with the real bytes, so
// extraction tests replaced sections. The bytes cover ANSI sequences, NUL and high bytes, an empty
// last line and a file that is a single empty line.
TEST_F(Scrnpack, AddedScreensComeBackOutUnchanged) {
  const std::vector<std::pair<std::string, std::string>> screens = {
      {"bank.ans", "\x1b[2J\x1b[1;33mBank\x1b[0m\r\n\r\n  `%Deposit`9?\r\n"},
      {"plan.txt", kLong + "\r\n" + std::string("\x01\x02\0\xfe", 4) + "\r\n\r\n"},
      {"x.ans", "\r\n"},
  };
  Write("lib.dat", kTwo);
  for (int round = 0; round < 2; ++round)  // the second round replaces each
    for (const auto& [file, bytes] : screens) {
      Write(file, round == 0 ? "first\r\n" : bytes);
      ASSERT_EQ(Run({file, "lib.dat"}), 0) << out;
    }
  for (const auto& [file, bytes] : screens) {
    // The section name passed is the file name up to its first '.', giving "bank", "plan" and "x".
    ASSERT_EQ(Run({file.substr(0, file.find('.')), "lib.dat", "back.out"}), 0);
    EXPECT_EQ(Read("back.out"), bytes) << file;
  }
  // Section ONE of the original library survives all six adds untouched.
  ASSERT_EQ(Run({"one", "lib.dat", "back.out"}), 0);
  EXPECT_EQ(Read("back.out"), "one 1\r\none 2\r\n");
}

// first has kIoBlock - 1 bytes, so its CR is byte kIoBlock - 1, the last byte of block one, and
// its LF opens block two. A reader that ended the line at the CR and then saw a lone LF would
// insert an empty line, and the library would then differ from screen.
TEST_F(Scrnpack, ALineEndSplitAcrossTwoReadBlocksIsOneLineEnd) {
  // The first line's CR is the last byte of the first block read, its LF
  // the first byte of the next: one line end, no empty line between.
  const std::string first(scrnpack::kIoBlock - 1, 'a');
  const std::string screen = first + "\r\nsecond\r\n";
  Write("split.ans", screen);
  Write("lib.dat", "@#\r\n");
  ASSERT_EQ(Run({"split.ans", "lib.dat"}), 0) << out;
  EXPECT_EQ(Read("lib.dat"), "@#SPLIT\r\n" + screen + "@#\r\n");
  // The library itself read back across the same boundary.
  Write("lib.dat", first + "\r\n@#\r\n");
  Write("x.ans", "x\r\n");
  ASSERT_EQ(Run({"x.ans", "lib.dat"}), 0) << out;
  EXPECT_EQ(Read("lib.dat"), first + "\r\n@#X\r\nx\r\n@#\r\n");
}

// --- Failures ------------------------------------------------------------

// How a run ends, as a script sees it: what it says and its exit code.  An
// output file of an earlier run is there before each; a game node may hold
// the library, reading it (as the game shows a screen) or denying everyone.
TEST_F(Scrnpack, EveryOutcomeHasItsMessageAndExitCode) {
  // How a game node showing a screen opens the library: read access that denies no one.
  const uint8_t reading = dos::ModeByte(dos::Access::Read, dos::Sharing::DenyNone);
  // A holder that shuts out every other opener, so even an extract cannot open the library.
  const uint8_t denyingAll = dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::DenyAll);
  // The library expected after adding bank.ans holding "x\r\n" to kTwo: kTwo's end marker removed,
  // then the BANK section and a new marker.
  const std::string added = kTwo.substr(0, kTwo.size() - 4) + "@#BANK\r\nx\r\n@#\r\n";
  const struct {
    std::string what;
    std::vector<std::string> args;
    std::optional<uint8_t> hold;
    int code;
    std::string said;  // after the banner
    std::string library, output;  // lib.dat and out.ans after the run
    // temp.dat is left after a run that reached the write of the new library, whether or not the
    // replace of lib.dat then failed.
    bool work;                    // temp.dat is left
  } cases[] = {
      {"extract: found", {"one", "lib.dat", "out.ans"}, {}, 0, "  Extracted file to out.ans.\n\n", kTwo,
       "one 1\r\none 2\r\n", false},
      {"extract: found while a game reads the library", {"two", "lib.dat", "out.ans"}, reading, 0,
       "  Extracted file to out.ans.\n\n", kTwo, "two 1\r\n", false},
      {"extract: section missing", {"three", "lib.dat", "out.ans"}, {}, 2,
       "  There is no section three in lib.dat; no file was written.\n\n", kTwo, "earlier\r\n", false},
      {"extract: library missing", {"one", "nope.dat", "out.ans"}, {}, 2, "  Sorry, could not find nope.dat.\n\n",
       kTwo, "earlier\r\n", false},
      {"extract: library held", {"one", "lib.dat", "out.ans"}, denyingAll, 5,
       "  Opening lib.dat failed: DOS error 5 (File access denied).\n", kTwo, "earlier\r\n", false},
      {"add: done", {"bank.ans", "lib.dat"}, {}, 0, kAdding + kDone, added, "earlier\r\n", true},
      {"add: library missing", {"bank.ans", "nope.dat"}, {}, 2,
       "  Can't find nope.dat.\n  To start a new library with this screen, add --new.\n\n", kTwo, "earlier\r\n",
       false},
      {"add: screen file missing", {"nope.ans", "lib.dat"}, {}, 2, "  Can't find nope.ans.\n\n", kTwo,
       "earlier\r\n", false},
      {"add: library held", {"bank.ans", "lib.dat"}, reading, 5,
       kAdding +
           "  Replacing lib.dat failed: DOS error 5 (File access denied).\n"
           "  The library lib.dat is as it was; temp.dat holds the new one.\n",
       kTwo, "earlier\r\n", true},
  };
  // Every case rewrites the three files and removes temp.dat, so each case's results come only
  // from its own run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("lib.dat", kTwo);
    Write("bank.ans", "x\r\n");
    Write("out.ans", "earlier\r\n");
    std::filesystem::remove("temp.dat");
    dos::File game;
    if (c.hold) {
      ASSERT_EQ(dos::OpenExisting("lib.dat", *c.hold, game), 0);
    }
    // Exit codes seen here: 0 on success, 2 when a file or section is missing, 5 (the DOS error)
    // when the library is held.
    EXPECT_EQ(Run(c.args), c.code);
    // Assigning an empty File ends the hold. The Read calls below and the next case rely on the
    // library being free again.
    game = dos::File();
    EXPECT_EQ(out, kBanner + c.said);
    EXPECT_EQ(Read("lib.dat"), c.library);
    EXPECT_EQ(Read("out.ans"), c.output);
    EXPECT_EQ(Exists("temp.dat"), c.work);
    // A failed add or extract never creates the library it could not find.
    EXPECT_FALSE(Exists("nope.dat"));
  }
}

// Each case breaks one step; the library stays byte for byte as it was and
// the exit code is the DOS error.
struct FailCase {
  std::string what;
  // Runs after the standard lib.dat and bank.ans are written, so it can overwrite them or place a
  // blocker, such as a directory named temp.dat.
  std::function<void()> setUp;
  std::vector<std::string> args;
  int code;
  std::string message;  // the lines after the banner
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.what; }

class FailTable : public Scrnpack, public ::testing::WithParamInterface<FailCase> {};

// Whatever step fails, the library ends byte for byte as it was, and the exit code is the DOS
// error from the case.
TEST_P(FailTable, LeavesTheLibraryAsItWas) {
  const FailCase& c = GetParam();
  Write("lib.dat", kTwo);
  Write("bank.ans", "x\r\n");
  c.setUp();
  // Read after setUp, since one case replaces lib.dat inside its setUp.
  const std::string before = Read("lib.dat");
  EXPECT_EQ(Run(c.args), c.code);
  EXPECT_EQ(out, kBanner + c.message);
  EXPECT_EQ(Read("lib.dat"), before);
  // A failing run either never took keys or switched key mode on and then off again. It must not
  // leave key mode on.
  EXPECT_TRUE(keyModes.empty() || keyModes == (std::vector<bool>{true, false}));
}

// These messages name one step each (creating temp.dat, opening the library, writing the output)
// with its DOS code. Refusals of bad input use code 13, and refusals involving the work file or
// the library itself use code 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailTable,
    ::testing::Values(
        FailCase{"temp_dat_cannot_be_created", [] { std::filesystem::create_directory("temp.dat"); },
                 {"bank.ans", "lib.dat"}, 5,
                 "  Creating temp.dat failed: DOS error 5 (File access denied).\n"
                 "  The library lib.dat is as it was.\n"},
        FailCase{"a_ctrl_z_with_text_after_it", [] { TempGameDir::WriteFile("lib.dat", "@#A\r\n1\r\n\x1a@#B\r\n2\r\n@#\r\n"); },
                 {"bank.ans", "lib.dat"}, 13,
                 "  lib.dat has a Ctrl-Z end mark with more text after it, which the game's readers never reach.  "
                     "DOS error 13 (invalid data).\n"
                     "  The library lib.dat is as it was.\n"},
        FailCase{"a_name_with_a_line_end", [] { TempGameDir::WriteFile("ba\rnk.ans", "x\r\n"); },
                 {"ba\rnk.ans", "lib.dat"}, 13,
                 "  bank.ans gives a section name with a line end or a Ctrl-Z in it, which a library line cannot "
                 "hold.  DOS error 13 (invalid data).\n"
                 "  The library lib.dat is as it was.\n"},
        FailCase{"a_name_with_a_ctrl_z", [] { TempGameDir::WriteFile("ba\x1ank.ans", "x\r\n"); },
                 {"ba\x1ank.ans", "lib.dat"}, 13,
                 "  ba\xe2\x86\x92nk.ans gives a section name with a line end or a Ctrl-Z in it, which a library line "
                 "cannot hold.  DOS error 13 (invalid data).\n"
                 "  The library lib.dat is as it was.\n"},
        FailCase{"the_library_is_the_work_file", [] { TempGameDir::WriteFile("temp.dat", kTwo); }, {"bank.ans", "temp.dat"}, 5,
                 "  temp.dat is the work file temp.dat itself; rename it first.\n"
                 "  The library temp.dat is as it was.\n"},
        FailCase{"a_new_library_named_as_the_work_file", [] {}, {"--new", "bank.ans", "./temp.dat"}, 5,
                 "  ./temp.dat is the work file temp.dat itself; name the library otherwise.\n"
                 "  The library ./temp.dat was not made.\n"},
        FailCase{"the_library_is_a_directory", [] { std::filesystem::create_directory("dir.dat"); },
                 {"bank.ans", "dir.dat"}, 5, "  Opening dir.dat failed: DOS error 5 (File access denied).\n"},
        FailCase{"adding_the_library_to_itself", [] {}, {"lib.dat", "LIB.DAT"}, 5,
                 "  Cannot add lib.dat to itself: it is the library.\n"
                 "  The library LIB.DAT is as it was.\n"},
        FailCase{"extracting_over_the_library", [] {}, {"one", "lib.dat", "LIB.DAT"}, 5,
                 "  Cannot extract into LIB.DAT: it is the library itself.  Nothing was changed.\n"},
        FailCase{"extracting_into_a_missing_directory", [] {}, {"one", "lib.dat", "no/where.ans"}, 3,
                 "  Writing no/where.ans failed: DOS error 3 (Path not found).\n"}),
    [](const auto& info) { return info.param.what; });

// Running as root skips permission checks, so a 0444 file would be writable and the test could not
// fail the write.
TEST_F(Scrnpack, AReadOnlyLibraryIsRefusedBeforeThePass) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anything";
  Write("lib.dat", kTwo);
  Write("bank.ans", "x\r\n");
  chmod("lib.dat", 0444);
  EXPECT_EQ(Run({"bank.ans", "lib.dat"}), 5);
  // kAdding is missing from the expected output: the read-only library is refused before the pass
  // begins, unlike the held library in the next test.
  EXPECT_EQ(out, kBanner +
                     "  Writing lib.dat failed: DOS error 5 (File access denied).\n"
                     "  The library lib.dat is as it was.\n");
  EXPECT_EQ(Read("lib.dat"), kTwo);
}

TEST_F(Scrnpack, ALibraryHeldByAGameIsWaitedForThenLeftAlone) {
  Write("lib.dat", kTwo);
  Write("bank.ans", "x\r\n");
  dos::File game;  // a game node showing a screen from the library
  ASSERT_EQ(dos::OpenExisting("lib.dat", dos::ModeByte(dos::Access::Read, dos::Sharing::DenyNone), game), 0);
  const int64_t start = machine.MonotonicMs();
  EXPECT_EQ(Run({"bank.ans", "lib.dat"}), 5);
  // At least 10000 ms must pass on the FakeMachine's clock. The test reads only that clock, never
  // wall time.
  EXPECT_GE(machine.MonotonicMs() - start, 10000);  // the retry window, on the fake clock
  EXPECT_EQ(out, kBanner + kAdding +
                     "  Replacing lib.dat failed: DOS error 5 (File access denied).\n"
                     "  The library lib.dat is as it was; temp.dat holds the new one.\n");
  EXPECT_EQ(Read("lib.dat"), kTwo);
  EXPECT_EQ(Read("temp.dat"), kTwo.substr(0, kTwo.size() - 4) + "@#BANK\r\nx\r\n@#\r\n");
  // Once the hold is released, the same add succeeds and the library equals the temp.dat of that
  // run.
  game = dos::File();
  EXPECT_EQ(Run({"bank.ans", "lib.dat"}), 0);
  EXPECT_EQ(Read("lib.dat"), Read("temp.dat"));
}

TEST_F(Scrnpack, NamesReachTheOutputAsGlyphsNeverAsRawBytes) {
  Write("lib.dat", kTwo);
  // The file does not exist, so the run stops at "Can't find" with code 2. The check is only about
  // how the name is printed.
  EXPECT_EQ(Run({"b\xc3\xa4nk\x01.ans", "lib.dat"}), 2);
  EXPECT_EQ(out, kBanner + "  Can't find b\xc3\xa4nk\xe2\x98\xba.ans.\n\n");  // ä stays ä, 1 is a smiling face
  EXPECT_EQ(Run({"a\x1b" "x\x1b[2Jb", "lib.dat"}), 2);
  // No escape byte from the name may reach the output, since it would act on the user's terminal.
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  // The literal is split before "b" because 'b' is a hex digit and would otherwise continue the
  // \x90 escape.
  EXPECT_NE(out.find("  Can't find a\xe2\x86\x90" "b."), std::string::npos) << out;  // ESC x: the arrow glyph
}

// No err callback is set here. With color on, every message part comes with its own SGR sequence,
// and the output always ends with "\x1b[0m", both after the code 2 failure and after the
// successful add.
TEST_F(Scrnpack, ColourModeSendsSgrAndResetsAtTheEnd) {
  ScrnpackIo io(machine);
  io.out = [this](std::string_view s) { out += s; };
  io.color = true;
  out.clear();
  EXPECT_EQ(RunScrnpack({"nope.ans", "lib.dat"}, io), 2);
  EXPECT_TRUE(out.ends_with("\x1b[0;97m  \x1b[0;94mCan't find \x1b[0;96mnope.ans\x1b[0;94m.\n\n\x1b[0m")) << out;
  Write("lib.dat", "@#\r\n");
  Write("bank.ans", "x\r\n");
  out.clear();
  EXPECT_EQ(RunScrnpack({"bank.ans", "lib.dat"}, io), 0);
  EXPECT_TRUE(out.ends_with("\n  ALL DONE!\n\x1b[0m")) << out;
}

// --- Screens written in UTF-8 ----------------------------------------------

const std::string kConverted =
    "  Converted bank.ans from UTF-8 to CP437 (--raw keeps its bytes).\n";

// Every byte that is a glyph on the game's screen, as a UTF-8 editor writes
// it, goes in as that byte and comes back out with --utf8 as it went in; the
// bytes the game acts on (tab, escape ...) pass as themselves both ways.
TEST_F(Scrnpack, EveryCp437GlyphGoesInAndComesBackOut) {
  // Builds the same 16 lines twice: once as the UTF-8 an editor would write, once as the CP437
  // bytes expected in the library.
  std::string utf8, cp437;
  for (int row = 0; row < 16; ++row) {
    // Each line starts with a letter, so that no line begins with "@".
    utf8 += "|";
    cp437 += "|";
    for (int col = 0; col < 16; ++col) {
      const auto b = static_cast<uint8_t>(row * 16 + col);
      // Acting bytes are left out of the glyph rows: a glyph of an acting byte is refused, as the
      // test below shows. They are covered by the acting line instead.
      if (scrnpack::IsActingByte(b)) continue;
      utf8.append(Cp437ToUtf8(b));
      cp437 += static_cast<char>(b);
    }
    utf8 += "\r\n";
    cp437 += "\r\n";
  }
  // Typed as raw bytes, so it is identical in both strings and must pass conversion unchanged.
  const std::string acting = "\t\x1b[1;33m`%\x07\x08\x0c\r\n";  // as typed: the same in both
  utf8 += acting;
  cp437 += acting;
  Write("bank.ans", utf8);
  Write("lib.dat", kTwo);
  ASSERT_EQ(Run({"bank.ans", "lib.dat"}), 0) << out;
  // kConverted comes before kAdding: the conversion note is printed first, ahead of the pass's own
  // line.
  EXPECT_EQ(out, kBanner + kConverted + kAdding + kDone);
  EXPECT_EQ(Read("lib.dat"), kTwo.substr(0, kTwo.size() - 4) + "@#BANK\r\n" + cp437 + "@#\r\n");

  // Without --utf8 the stored CP437 bytes come out as they are.
  ASSERT_EQ(Run({"bank", "lib.dat", "stored.ans"}), 0);
  EXPECT_EQ(Read("stored.ans"), cp437);
  ASSERT_EQ(Run({"--utf8", "bank", "lib.dat", "back.ans"}), 0);
  EXPECT_EQ(Read("back.ans"), utf8);
  EXPECT_EQ(out, kBanner + "  Extracted file to back.ans.\n\n");

  // Added again as it came back out, nothing changes.
  const std::string library = Read("lib.dat");
  // Adding the --utf8 output again converts it back to the same bytes, so the rewritten library is
  // identical.
  Write("bank.ans", Read("back.ans"));
  ASSERT_EQ(Run({"bank.ans", "lib.dat"}), 0);
  EXPECT_EQ(Read("lib.dat"), library);
}

// What the add does with a screen file's characters.
TEST_F(Scrnpack, AScreenFileIsConvertedOnlyWhenItIsUtf8BeyondAscii) {
  // Conversion happens only when the whole file is valid UTF-8 containing a non-ASCII character,
  // or starts with a byte-order mark (dropped, and then noted even before ASCII). Any invalid or
  // mixed sequence makes the whole file count as not UTF-8, and its bytes are kept as they are,
  // including a character that has no CP437 form.
  const struct {
    std::string what, screen;
    bool raw;
    std::string stored;  // the section's lines in the library
    bool converted;
  } cases[] = {
      {"UTF-8 art", "\xe2\x96\xb2\xe2\x89\x88\xe2\x96\x91\r\n", false, "\x1e\xf7\xb0\r\n", true},
      {"escape sequences, colour codes and tabs stay", "\x1b[1;33m`4\xe2\x96\xb2\t\xc3\xa9\r\n", false,
       "\x1b[1;33m`4\x1e\t\x82\r\n", true},
      {"a byte-order mark is dropped", "\xef\xbb\xbfhi \xc3\xa9\r\n", false, "hi \x82\r\n", true},
      {"a byte-order mark before ASCII alone", "\xef\xbb\xbfhi\r\n", false, "hi\r\n", true},
      {"ASCII is taken as it is", "plain `%text\r\n", false, "plain `%text\r\n", false},
      {"CP437 art is taken as it is", "\xdb\xdb\xb0 \xc9\xcd\xbb\r\n", false, "\xdb\xdb\xb0 \xc9\xcd\xbb\r\n", false},
      {"UTF-8 at first, CP437 later", "\xc3\xa9\r\n\xdb\r\n", false, "\xc3\xa9\r\n\xdb\r\n", false},
      {"a character without CP437 form in a file that is not UTF-8", "\xe2\x98\x83\r\n\xdb\r\n", false,
       "\xe2\x98\x83\r\n\xdb\r\n", false},
      {"an overlong form is not UTF-8", "\xc0\xaf\xc3\xa9\r\n", false, "\xc0\xaf\xc3\xa9\r\n", false},
      {"a surrogate is not UTF-8", "\xed\xa0\x80\xc3\xa9\r\n", false, "\xed\xa0\x80\xc3\xa9\r\n", false},
      {"past U+10FFFF is not UTF-8", "\xf4\x90\x80\x80\xc3\xa9\r\n", false, "\xf4\x90\x80\x80\xc3\xa9\r\n",
       false},
      {"a cut sequence at the end of a line is not UTF-8", "\xc3\xa9\xe2\x96\r\n", false,
       "\xc3\xa9\xe2\x96\r\n", false},
      {"--raw keeps UTF-8 bytes", "\xe2\x96\xb2\r\n", true, "\xe2\x96\xb2\r\n", false},
      {"--raw keeps what has no CP437 form", "\xe2\x98\x83\r\n", true, "\xe2\x98\x83\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("lib.dat", "@#\r\n");
    Write("bank.ans", c.screen);
    std::vector<std::string> args = {"bank.ans", "lib.dat"};
    // --raw goes first, before the two names.
    if (c.raw) args.insert(args.begin(), "--raw");
    ASSERT_EQ(Run(args), 0) << out;
    EXPECT_EQ(Read("lib.dat"), "@#BANK\r\n" + c.stored + "@#\r\n");
    // A concatenation that starts with kBanner stays a std::string, so the ternary's "" arm is
    // fine.
    EXPECT_EQ(out, kBanner + (c.converted ? kConverted : "") + kAdding + kDone);
  }
}

// A UTF-8 character that the game cannot show refuses the whole file, at its
// line and column (in characters), before anything is written.
TEST_F(Scrnpack, ACharacterTheGameCannotShowRefusesTheFile) {
  Write("lib.dat", kTwo);
  Write("bank.ans", "ok\r\n\xc3\xa9x\xe2\x98\x83 \xf0\x9f\x98\x80\r\n");  // a snowman, a smiley
  EXPECT_EQ(Run({"bank.ans", "lib.dat"}), 13);
  EXPECT_EQ(out, kBanner +
                     "  bank.ans, line 2, column 3: U+2603 has no CP437 form (2 such characters in all).\n"
                     "  The file is UTF-8 and cannot go in as CP437: nothing was written.  DOS error 13 (invalid "
                     "data).\n"
                     "  The library lib.dat is as it was.\n");
  EXPECT_EQ(Read("lib.dat"), kTwo);
  EXPECT_FALSE(Exists("temp.dat"));

  // The glyphs of the bytes the game acts on: the byte would act, not show.
  const std::pair<uint8_t, std::string> acting[] = {
      {7, "a bell"},      {8, "a backspace"},   {9, "a tab"},
      {10, "a line end"}, {12, "a clear screen"}, {13, "a line end"},
      {26, "the end of the library's text"},    {27, "the start of an ANSI sequence"},
  };
  for (const auto& [b, use] : acting) {
    Write("bank.ans", std::string("\xc3\xa9\r\nab").append(Cp437ToUtf8(b)) + "\r\n");
    EXPECT_EQ(Run({"bank.ans", "lib.dat"}), 13) << int(b);
    char code[8];
    // The code point printed in the message is the table entry for b, formatted as four upper-case
    // hex digits.
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(kCp437ToUnicode[b]));
    EXPECT_NE(out.find("  bank.ans, line 2, column 3: U+" + std::string(code) + " is CP437 byte " + std::to_string(b) +
                       ", which the game takes for " + use + ", not a glyph.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(Read("lib.dat"), kTwo);
    EXPECT_FALSE(Exists("temp.dat"));
  }
}

// --- A new library -------------------------------------------------------

TEST_F(Scrnpack, NewMakesALibraryThatTheGameAndExtractionRead) {
  // With --new and no PLGRAPH.DAT present, the library is made holding just this section and an
  // end marker. The screen is still converted from UTF-8.
  Write("bank.ans", "`4\xe2\x96\xb2 Bank\r\nline 2\r\n");
  ASSERT_EQ(Run({"--new", "bank.ans", "PLGRAPH.DAT"}), 0) << out;
  EXPECT_EQ(out, kBanner + kConverted + "\n  Making the new library PLGRAPH.DAT.\n" + kDone);
  EXPECT_EQ(Read("PLGRAPH.DAT"), "@#BANK\r\n`4\x1e Bank\r\nline 2\r\n@#\r\n");

  // The game's own screen reader has to find the section that scrnpack wrote and show it.
  testing::ConsoleWorld game;  // the game's reader, showing the picture
  FileState fs(game.machine);
  ShowLibraryScreen(game.con, fs, "bank", "PLGRAPH.DAT", false);
  EXPECT_EQ(game.Row(1), "\x1e Bank");
  // The "`4" colour code is taken as attribute 4, not shown. Row 1 begins with the converted
  // glyph.
  EXPECT_EQ(game.AttrAt(1, 1), 4);
  EXPECT_EQ(game.Row(2), "line 2");
  // Nothing past the section's two lines is drawn.
  EXPECT_EQ(game.Row(3), "");

  ASSERT_EQ(Run({"bank", "PLGRAPH.DAT", "out.ans"}), 0);
  EXPECT_EQ(Read("out.ans"), "`4\x1e Bank\r\nline 2\r\n");

  // On a library that is there already, --new adds as usual.
  Write("dock.ans", "dock\r\n");
  // If the library exists, --new only adds the line that says so, then adds as usual.
  ASSERT_EQ(Run({"--new", "dock.ans", "PLGRAPH.DAT"}), 0) << out;
  EXPECT_EQ(out, kBanner + "  PLGRAPH.DAT is there already: the screen goes into it.\n" + kAdding + kDone);
  EXPECT_EQ(Read("PLGRAPH.DAT"), "@#BANK\r\n`4\x1e Bank\r\nline 2\r\n@#DOCK\r\ndock\r\n@#\r\n");
}

TEST_F(Scrnpack, NewMakesNothingWhenTheLibraryCannotBeMade) {
  Write("bank.ans", "x\r\n");
  // Exit code 3 (path not found), and the directory is not created along the way.
  EXPECT_EQ(Run({"--new", "bank.ans", "no/lib.dat"}), 3);
  EXPECT_EQ(out, kBanner +
                     "  Creating no/lib.dat failed: DOS error 3 (Path not found).\n"
                     "  The library no/lib.dat was not made.\n");
  Write("bank.ans", "\xe2\x98\x83\r\n");
  // A UTF-8 screen with a character that has no CP437 form is refused with code 13 before the new
  // library is made.
  EXPECT_EQ(Run({"--new", "bank.ans", "lib.dat"}), 13);
  EXPECT_TRUE(out.ends_with("  The library lib.dat was not made.\n")) << out;
  EXPECT_FALSE(Exists("lib.dat"));
  EXPECT_FALSE(Exists("temp.dat"));
  EXPECT_FALSE(Exists("no"));
}

// The program itself: plain text into a pipe, whatever the end, and its
// exit code.
TEST_F(Scrnpack, TheProgramWritesPlainTextIntoAPipe) {
  // VOSK_BINARY_DIR comes from the build. The test is skipped when the program is missing or not
  // executable.
  const std::string bin = VOSK_BINARY_DIR "/scrnpack";
  if (access(bin.c_str(), X_OK) != 0) GTEST_SKIP() << "scrnpack is not built";
  auto run = [&](const std::string& args, int& code) {
    // NO_COLOR is unset so that the plain output depends only on stdout being a pipe. 2>&1 puts
    // error text into the same captured string.
    FILE* p = popen(("unset NO_COLOR; '" + bin + "' " + args + " 2>&1").c_str(), "r");
    std::string text;
    if (p == nullptr) return text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    // Reads the exit code out of the status that pclose returns.
    code = WEXITSTATUS(pclose(p));
    return text;
  };
  Write("lib.dat", "@#A\r\n1\r\n@#\r\n");
  Write("bank.ans", "\xe2\x96\xb2\r\n");
  int code = -1;
  std::string text = run("bank.ans lib.dat", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text, kBanner + kConverted + kAdding + kDone);

  // A Ctrl-Z with text after it makes the add fail with code 13. Even on this failure path no
  // escape byte appears in the piped output.
  Write("lib.dat", "@#A\r\n1\r\n\x1a@#B\r\n@#\r\n");
  text = run("bank.ans lib.dat", code);
  EXPECT_EQ(code, 13);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_TRUE(text.starts_with(kBanner)) << text;
  EXPECT_TRUE(text.ends_with("  The library lib.dat is as it was.\n")) << text;

  EXPECT_EQ(run("nope.ans lib.dat", code), kBanner + "  Can't find nope.ans.\n\n");
  EXPECT_EQ(code, 2);
}

// Only an extension of up to three characters is cut, empty after a dot included. A leading dot is
// not an extension. Both '/' and '\\' end directory parts, and a dot in a directory part does not
// matter.
TEST(SectionNameOf, TakesTheLastComponentWithoutAShortExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"bank.ans", "BANK"},     {"BANK.ANS", "BANK"},      {"abc", "ABC"},           {"abcd", "ABCD"},
      {"bank.a", "BANK"},       {"bank.", "BANK"},         {"my.bank", "MY.BANK"},   {".ans", ".ANS"},
      {"/x/y/p12.ans", "P12"},  {"SCREENS\\bank.ans", "BANK"}, {"a.b.c", "A.B"},     {"d.ir/name", "NAME"},
  };
  for (const auto& [arg, name] : cases) EXPECT_EQ(SectionNameOf(arg), name) << arg;
  // A 300-character name comes back 253 characters long.
  EXPECT_EQ(SectionNameOf(std::string(300, 'q')).size(), 253u);
}

}  // namespace
}  // namespace vosk
