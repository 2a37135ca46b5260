/*
 * Tests ShowLibraryScreen, which finds the section whose "@#" header names the given screen in a
 * library file and writes that section's lines to the console. A section ends at the next "@#"
 * line or at the end of the file. The fixture writes PLGRAPH.DAT as CRLF lines into a fresh
 * TempGameDir; Show is the plain call. Cases cover name matching, the messages for a missing file
 * or section, a pause every 22 lines, keys during a show, and cutting long lines.
 */
#include "console/library_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

class LibraryScreenTest : public ConsoleTest {
 protected:
  TempGameDir dir;
  FileState fs{machine};

  // Each line gets a CRLF line end.
  void Library(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    TempGameDir::WriteFile("PLGRAPH.DAT", bytes);
  }
  void Show(std::string_view name, bool interruptible = false) {
    ShowLibraryScreen(con, fs, name, "PLGRAPH.DAT", interruptible);
  }
  // Inclusive of both rows.
  std::vector<std::string> Rows(int from, int to) const {
    std::vector<std::string> r;
    for (int y = from; y <= to; ++y) r.push_back(Row(y));
    return r;
  }
};

TEST_F(LibraryScreenTest, ShowsExactlyTheLinesOfTheSection) {
  // Text before the first header belongs to no section; section 2 stops at "@#3", and the cursor
  // ends on the row after its last line.
  Library({"text before any section", "@#1", "one", "@#2", "`4two a", "two b", "@#3", "three", "last"});
  Show("2");
  EXPECT_EQ(Rows(1, 3), (std::vector<std::string>{"two a", "two b", ""}));
  EXPECT_EQ(AttrAt(1, 1), 4);  // colour codes take effect
  EXPECT_EQ(Cursor(), (std::pair{1, 3}));

  ConsoleWorld w;
  // A fresh world, so the first show's rows cannot pass for this one's.
  ShowLibraryScreen(w.con, fs, "3", "PLGRAPH.DAT", false);  // the last one runs to the end
  EXPECT_EQ(w.Row(1), "three");
  EXPECT_EQ(w.Row(2), "last");
  EXPECT_EQ(w.Row(3), "");
}

TEST_F(LibraryScreenTest, NameMatchIgnoresCaseOnly) {
  // "@#P7 " keeps its trailing blank, so "p7" finds no section: only case is ignored when
  // matching.
  Library({"@#Pic12", "found", "@#P7 ", "trailing blank"});
  Show("PIC12");
  EXPECT_EQ(Row(1), "found");

  ConsoleWorld w;
  ShowLibraryScreen(w.con, fs, "p7", "PLGRAPH.DAT", false);
  EXPECT_EQ(w.Row(1), "  Cannot find p7 inside of PLGRAPH.DAT!");
  EXPECT_EQ(w.Row(2), "");
}

TEST_F(LibraryScreenTest, EmptySectionShowsNothing) {
  // A header followed at once by the next header is an empty section: nothing written, cursor
  // unmoved.
  Library({"@#A", "@#B", "b"});
  Show("a");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Cursor(), (std::pair{1, 1}));
}

TEST_F(LibraryScreenTest, MissingLibraryIsOneMessage) {
  // The message quotes the path exactly as passed.
  ShowLibraryScreen(con, fs, "P1", dir.Dir() + "PLGRAPH.DAT", false);
  EXPECT_EQ(Row(1), "File " + dir.Dir() + "PLGRAPH.DAT missing - please inform sysop!");
}

TEST_F(LibraryScreenTest, PausesAfterEvery22Lines) {
  std::vector<std::string> lines{"@#long"};
  for (int i = 1; i <= 50; ++i) lines.push_back(std::string("L").append(std::to_string(i)));
  Library(lines);
  // The two keys are read only at the pauses.
  machine.keyWaitingEnabled = false;  // the keys are for the pauses only
  std::vector<std::string> before;
  // The row above the cursor at each read is the last line shown before that pause.
  machine.onRead = [&] { before.push_back(Row(screen.CursorY() - 1)); };
  machine.Type("xx");
  Show("LONG");
  // 50 lines pause after 22 and 44; row 24 holding L50 shows the screen scrolled.
  EXPECT_EQ(before, (std::vector<std::string>{"L22", "L44"}));
  EXPECT_EQ(Row(24), "L50");
}

TEST_F(LibraryScreenTest, KeysDuringANonInterruptibleShowAreLost) {
  Library({"@#s", "1", "2", "3", "4"});
  // Every key typed during a non-interruptible show is read and discarded; all four lines still
  // appear.
  machine.Type("  x");
  Show("S");
  EXPECT_EQ(machine.KeysLeft(), 0u);
  EXPECT_EQ(Rows(1, 4), (std::vector<std::string>{"1", "2", "3", "4"}));
  // An extended key is taken whole: its scan code (80, "P") does not reach
  // the next reader.
  Library({"@#one", "1"});
  machine.Type(kDown);
  Show("ONE");
  EXPECT_EQ(machine.KeysLeft(), 0u);
}

TEST_F(LibraryScreenTest, BlankOrCtrlCStopsAnInterruptibleShow) {
  Library({"@#s", "1", "2", "3", "4"});
  for (const std::string stop : {" ", "\x03"}) {
    ConsoleWorld w;
    w.machine.Type("x" + stop);  // x is dropped before line 1, the stop comes before line 2
    ShowLibraryScreen(w.con, fs, "s", "PLGRAPH.DAT", true);
    EXPECT_EQ(w.Row(1), "1");
    EXPECT_EQ(w.Row(2), "");
    EXPECT_EQ(w.Cursor(), (std::pair{1, 3}));  // one line end after the stop
  }
}

TEST_F(LibraryScreenTest, OverlongLinesAreCutAt255) {
  // 255 characters wrap at 80 per row onto rows 1 to 4, so "after" lands on row 5.
  Library({"@#w", std::string(300, 'x'), "after"});
  Show("w");
  int xs = 0;
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) xs += CharAt(x, y) == 'x';
  EXPECT_EQ(xs, 255);
  EXPECT_EQ(Row(5), "after");  // 255 characters fill rows 1 to 4
}

}  // namespace
}  // namespace vosk
