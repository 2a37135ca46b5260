/*
 * Exercises the node setup editor, which loads NODE<n>.DAT for app.currentNode, makes it from
 * NODE1.DAT or from built-in defaults when it is missing, shows its lines as a lettered menu and
 * writes the file back. NodeText and Joined build expected file images: a header line, then the
 * fifteen-line tail, each line ending in CR LF. Run queues keys, runs the editor once and fails
 * unless every key was used; Line reads a single line back from disk. Beyond first visits and new
 * nodes the tests cover moving with brackets, the toggles, the BBS type, locked speed and com port
 * menus, and copying node files from another directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/app.hpp"
#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "support/console_fixture.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;
namespace fs = std::filesystem;

const std::vector<std::string> kDefaultTail = {
    "BBSNAME A Pretty Cool BBS", "BBSTYPE QBBS", ";COMPORT 0", ";FOSSIL", "LOCKBAUD 0",
    "STATUS ON", "STATFORE 3", "STATBACK 7", ";COLOR1", ";NODIRECT", ";UNUSED",
    "BBSDROP C:\\BBS", ";UNUSED", ";UNUSED", ";UNUSED",
};

std::string Header(int node) { return "**Morrow's Node Data System, for node " + std::to_string(node); }

// Takes the tail by value so inserting the header leaves kDefaultTail untouched.
std::vector<std::string> NodeText(int node, std::vector<std::string> tail = kDefaultTail) {
  tail.insert(tail.begin(), Header(node));
  return tail;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

class NodeSetupTest : public ConsoleTest {
 protected:
  // The KeysLeft check fails a test whose editor returned before reading all the queued keys.
  void Run(const std::string& keys) {
    machine.Type(keys);
    NodeSetupEditor(app);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
  std::string File(const std::string& name) const { return TempGameDir::ReadFile(dir.Path() / name); }
  void Put(const std::string& name, const std::vector<std::string>& lines) const {
    TempGameDir::WriteFile(dir.Path() / name, Joined(lines));
  }
  // Line n (from 1) of a node file.
  std::string Line(const std::string& name, int n) const {
    const std::string text = File(name);
    size_t at = 0;
    // Skips n-1 CR LF pairs: for the text H, CR LF, BBSNAME X, CR LF and n = 2, at becomes 3 and
    // the substring up to the next CR LF is BBSNAME X.
    for (int i = 1; i < n; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) - at);
  }
  // Returns the row whose first column holds the check mark of the current menu item, or 0 when no
  // row has one.
  int MarkRow() const {
    for (int y = 1; y <= 25; ++y)
      if (CharAt(1, y) == kCheckMark) return y;
    return 0;
  }

  // Declared before app so it is built first: members are initialised in declaration order and app
  // takes dir.Dir().
  TempGameDir dir;
  App app{con, dir.Dir()};
};

TEST_F(NodeSetupTest, FirstVisitMakesNodeOneFromTheDefaultsAndShowsIt) {
  // A current item of 7 before entry makes the row-5 check show that entering resets it.
  con.hotkeyItem = 7;
  machine.onRead = [&] { EXPECT_EQ(MarkRow(), 5); };  // the entry makes item 1 current
  Run("Q");
  EXPECT_EQ(File("NODE1.DAT"), Joined(NodeText(1)));
  EXPECT_EQ(Row(3), std::string(29, ' ') + "EDITTING NODE SETUP");
  EXPECT_EQ(AttrAt(30, 3), 0x1F);
  const std::vector<std::string> rows = {
      "  (1) Node Number      : 1",
      "  (2) BBS Name         : A Pretty Cool BBS",
      "  (3) BBS Software     : QBBS",
      "  (4) Path To Drop File: C:\\BBS",
      "  (5) Fossil/Internal  : Internal Com Routines",
      "  (6) Locked Port Speed: Port Not Locked",
      "  (7) Comport          : Read From Drop File",
      "  (8) Send Open Comports Command?  : Yes!",
      "  (9) Send Reset Comports Command? : Yes!",
      "  (A) Use Special ANSI Settings?   : No!",
      "  (B) Use direct screen writes?    : Yes!",
      "  (C) Copy setup from another QX game.  (GRYTH & MOXIVE)",
      "  ([) Go back a node",
      "  (]) Go forward a node",
      "  (Q) Quit To Main",
  };
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Row(5 + static_cast<int>(i)), rows[i]) << i;
  // Colours of row 5: the bracket at column 3, the key at 4 and the value at 26.
  EXPECT_EQ(AttrAt(3, 5), 2);
  EXPECT_EQ(AttrAt(4, 5), 10);
  EXPECT_EQ(AttrAt(26, 5), 15);
}

TEST_F(NodeSetupTest, ANewNodeIsMadeFromNodeOneWithItsOwnHeader) {
  std::vector<std::string> node1 = NodeText(1);
  // Changing BBSNAME and the fossil line lets the comparison tell a copy of node 1 from the
  // defaults.
  node1[1] = "BBSNAME Node One's Board";
  node1[4] = "FOSSIL";
  Put("NODE1.DAT", node1);
  app.currentNode = 3;
  bool paused = false;
  machine.onRead = [&] {
    if (machine.reads != 1) return;
    paused = true;
    EXPECT_EQ(Row(3), "  ** Creating Node 3's data with Node 1's attributes **");
    EXPECT_EQ(Row(5), "  [MORE]");
  };
  // The space answers the [MORE] pause after the creation message.
  Run(" Q");
  EXPECT_TRUE(paused);
  std::vector<std::string> node3 = node1;
  node3[0] = Header(3);
  EXPECT_EQ(File("NODE3.DAT"), Joined(node3));
  EXPECT_EQ(File("NODE1.DAT"), Joined(node1));
  EXPECT_EQ(app.currentNode, 3);  // kept for the next visit

  machine.onRead = nullptr;
  Run("Q");  // node 3 exists now: no message, no pause
  EXPECT_EQ(Row(5), "  (1) Node Number      : 3");
}

TEST_F(NodeSetupTest, WithoutNodeOneANewNodeGetsTheDefaultsAndTheMessage) {
  app.currentNode = 4;
  machine.onRead = [&] {
    if (machine.reads == 1) {
      EXPECT_EQ(Row(3), "  ** Creating Node 4's data with Node 1's attributes **");
    }
  };
  Run(" Q");
  EXPECT_EQ(File("NODE4.DAT"), Joined(NodeText(4)));
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "NODE1.DAT"));
}

TEST_F(NodeSetupTest, BracketsMoveBetweenNodesAndWriteTheNodeLeft) {
  // Node 1 gets a new name, then ] writes it before node 2 is made from it.
  Run("2Moved\r] Q");
  EXPECT_EQ(app.currentNode, 2);
  EXPECT_EQ(Line("NODE1.DAT", 2), "BBSNAME Moved");
  EXPECT_EQ(Line("NODE2.DAT", 1), Header(2));
  EXPECT_EQ(Line("NODE2.DAT", 2), "BBSNAME Moved");

  // [ twice from node 1: node 0 is made, and the second [ does nothing, so
  // the toggle made on node 0 is neither dropped by a reload nor written
  // until Q.
  app.currentNode = 1;
  Run("[ 8[Q");
  EXPECT_EQ(app.currentNode, 0);
  EXPECT_EQ(Line("NODE0.DAT", 1), Header(0));
  EXPECT_EQ(Line("NODE0.DAT", 14), "NOOPEN");
  EXPECT_EQ(Row(5), "  (1) Node Number      : 0");
}

TEST_F(NodeSetupTest, KeyOneTypesTheNodeNumber) {
  // 1 opens the number field, 12 and Enter set it, and the space answers the pause of creating
  // NODE12.DAT.
  Run("1" "12\r" " " "Q");
  EXPECT_EQ(app.currentNode, 12);
  EXPECT_EQ(Line("NODE12.DAT", 1), Header(12));
  Run("1x\rQ");  // not a number: the node stays
  EXPECT_EQ(app.currentNode, 12);
}

struct ToggleCase {
  std::string keys;
  int line;
  std::string value;
  int row;
  std::string shown;
};

TEST_F(NodeSetupTest, TogglesCycleTheirLines) {
  // A cycles through COLOR1 and ;NODE1 and never returns to the default ;COLOR1; the fossil line
  // goes XFOSSIL, FOSSIL, then back to ;FOSSIL.
  const std::vector<ToggleCase> cases = {
      {"5", 5, "XFOSSIL", 9, "  (5) Fossil/Internal  : Using Wacky Fossil Driver"},
      {"55", 5, "FOSSIL", 9, "  (5) Fossil/Internal  : Using Regular Fossil Driver"},
      {"555", 5, ";FOSSIL", 9, "  (5) Fossil/Internal  : Internal Com Routines"},
      {"8", 14, "NOOPEN", 12, "  (8) Send Open Comports Command?  : No!"},
      {"88", 14, ";UNUSED", 12, "  (8) Send Open Comports Command?  : Yes!"},
      {"9", 15, "NORESET", 13, "  (9) Send Reset Comports Command? : No!"},
      {"99", 15, ";UNUSED", 13, "  (9) Send Reset Comports Command? : Yes!"},
      {"A", 10, "COLOR1", 14, "  (A) Use Special ANSI Settings?   : Yes!"},
      {"AA", 10, ";NODE1", 14, "  (A) Use Special ANSI Settings?   : No!"},
      {"AAA", 10, "COLOR1", 14, "  (A) Use Special ANSI Settings?   : Yes!"},
      {"B", 11, "NODIRECT", 15, "  (B) Use direct screen writes?    : No!"},
      {"BB", 11, ";NODIRECT", 15, "  (B) Use direct screen writes?    : Yes!"},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // Removing NODE1.DAT makes each case start from the defaults, so the key count alone fixes the
    // expected state.
    fs::remove(dir.Path() / "NODE1.DAT");
    Run(c.keys + "Q");
    EXPECT_EQ(Line("NODE1.DAT", c.line), c.value);
    EXPECT_EQ(Row(c.row), c.shown);
  }
}

TEST_F(NodeSetupTest, NameAndDropDirectoryAreEditedInPlace) {
  bool sawField = false;
  machine.onRead = [&] {
    // The second read is the first key inside the name field.
    if (machine.reads != 2) return;
    sawField = true;
    EXPECT_EQ(Cursor(), (std::pair{26, 6}));
    EXPECT_EQ(AttrAt(26, 6), 0x1F);
    EXPECT_EQ(AttrAt(66, 6), 0x1F);  // 40 characters and the blank after them
    EXPECT_NE(AttrAt(67, 6), 0x1F);
  };
  // End lets the typed text extend the old name; field 4, typed without it, ends up holding only
  // the new path.
  Run("2" + kEnd + " Two\r" "4D:\\DROP\rQ");
  EXPECT_TRUE(sawField);
  EXPECT_EQ(Line("NODE1.DAT", 2), "BBSNAME A Pretty Cool BBS Two");
  EXPECT_EQ(Line("NODE1.DAT", 13), "BBSDROP D:\\DROP");
  EXPECT_EQ(Row(8), "  (4) Path To Drop File: D:\\DROP");
}

TEST_F(NodeSetupTest, DrawingPutsTheKeywordsBackInFront) {
  std::vector<std::string> node1 = NodeText(1);
  // Lower-case and foreign keyword spellings on hand-edited lines; the checks below show each
  // rewritten with the standard keyword on the next write.
  node1[1] = "bbsname My Board";
  node1[2] = "Type:   WWIV";
  node1[5] = "lockbaud 19200";
  node1[12] = "DROPDIR:D:\\X";
  node1[4] = "WEIRD";
  Put("NODE1.DAT", node1);
  Run("Q");
  EXPECT_EQ(Line("NODE1.DAT", 2), "BBSNAME My Board");
  EXPECT_EQ(Line("NODE1.DAT", 3), "BBSTYPE WWIV");
  EXPECT_EQ(Line("NODE1.DAT", 6), "LOCKBAUD 19200");
  EXPECT_EQ(Line("NODE1.DAT", 13), "BBSDROP D:\\X");
  EXPECT_EQ(Row(9), "  (5) Fossil/Internal  : WEIRD");  // a hand-edited line shows itself
  EXPECT_EQ(Row(10), "  (6) Locked Port Speed: 19200");
}

TEST_F(NodeSetupTest, PickBbsTypeListsTheTypesAndAsksTheDorinfoQuestionForTwo) {
  std::vector<int> marks;
  machine.onRead = [&] {
    // Reads 2 and 3 are the type list and the DORINFO question that choice 5 brings; read 4 is
    // back on the node screen.
    if (machine.reads == 2) {
      EXPECT_EQ(Row(3), std::string(29, ' ') + "PICK A BBS TYPE");
      EXPECT_EQ(Row(5), "\xFB (1) QBBS (Using DORINFOx.DEF)");
      EXPECT_EQ(Row(14), "  (A) Spitfire (Using SFDOORS.DAT)");
      EXPECT_EQ(Row(17), "  (D) Local (Does not use drop file)");
    }
    if (machine.reads == 3) {
      EXPECT_EQ(Row(3), std::string(29, ' ') + "DORINFO CHOICE");
      EXPECT_EQ(Row(10), "\xFB (1) Read Dorinfo1.def for all nodes.");
      EXPECT_EQ(Row(11), "  (2) Read DorinfoX.def, X being the node number.");
    }
    if (machine.reads == 4) marks.push_back(MarkRow());
  };
  Run("351Q");
  EXPECT_EQ(marks, std::vector<int>{7});  // back on option 3
  EXPECT_EQ(Line("NODE1.DAT", 3), "BBSTYPE RBBS16+");
  EXPECT_EQ(Line("NODE1.DAT", 12), "ALLNODES");
  EXPECT_EQ(Row(7), "  (3) BBS Software     : RBBS16+");

  machine.onRead = nullptr;
  Run("33Q");  // WWIV: no question, line 12 keeps its value
  EXPECT_EQ(Line("NODE1.DAT", 3), "BBSTYPE WWIV");
  EXPECT_EQ(Line("NODE1.DAT", 12), "ALLNODES");

  Run("3" + kEsc + "Q");  // Escape keeps the type
  EXPECT_EQ(Line("NODE1.DAT", 3), "BBSTYPE WWIV");

  Run("31" + kEsc + "Q");  // QBBS; Escape at the question reads DORINFOx.DEF
  EXPECT_EQ(Line("NODE1.DAT", 3), "BBSTYPE QBBS");
  EXPECT_EQ(Line("NODE1.DAT", 12), ";UNUSED");

  // A lower-case letter picks an item too.
  Run("3dQ");
  EXPECT_EQ(Line("NODE1.DAT", 3), "BBSTYPE Local");
}

TEST_F(NodeSetupTest, LockedSpeedMenuSetsLineSix) {
  machine.onRead = [&] {
    if (machine.reads == 2) {
      EXPECT_EQ(Row(3), std::string(26, ' ') + "SELECTED LOCKED PORT SPEED");
      EXPECT_EQ(Row(5), "\xFB (1) Port Not Locked");
      EXPECT_EQ(Row(13), "  (9) 115200");
    }
    if (machine.reads == 3) {
      EXPECT_EQ(MarkRow(), 10);  // back on option 6
    }
  };
  // 6 opens the speed list and 9 picks 115200; later runs show Escape keeps the value and 1 writes
  // LOCKBAUD 0.
  Run("69Q");
  EXPECT_EQ(Line("NODE1.DAT", 6), "LOCKBAUD 115200");
  EXPECT_EQ(Row(10), "  (6) Locked Port Speed: 115200");
  machine.onRead = nullptr;
  Run("6" + kEsc + "Q");
  EXPECT_EQ(Line("NODE1.DAT", 6), "LOCKBAUD 115200");
  Run("64Q");
  EXPECT_EQ(Line("NODE1.DAT", 6), "LOCKBAUD 14400");
  Run("61Q");
  EXPECT_EQ(Line("NODE1.DAT", 6), "LOCKBAUD 0");
  EXPECT_EQ(Row(10), "  (6) Locked Port Speed: Port Not Locked");
}

TEST_F(NodeSetupTest, ComportOptionsSetLineFour) {
  machine.onRead = [&] {
    if (machine.reads == 2) {
      EXPECT_EQ(MarkRow(), 7);  // the default choice, 3
    }
    if (machine.reads == 3) {
      EXPECT_EQ(Row(10), "What com port would you like to force this node to use? 1");
      EXPECT_EQ(Cursor(), (std::pair{57, 10}));
    }
  };
  // 7 opens the com port choice, 1 forces a port and the prompt offers 1, which the typed 2
  // replaces.
  Run("71" "2\rQ");
  EXPECT_EQ(Line("NODE1.DAT", 4), "COMPORT 2");
  EXPECT_EQ(Row(11), "  (7) Comport          : 2");

  machine.onRead = [&] {
    if (machine.reads == 3) {
      EXPECT_EQ(Row(10), "Enter info in format shown : PORT1 03F8 4");
    }
  };
  // Resets the read count so reads == 3 again means the prompt of this second run.
  machine.reads = 0;
  // Option 2 offers PORT1 03F8 4; End and Backspace change only the last digit.
  Run("72" + kEnd + kBackspace + "5\rQ");
  EXPECT_EQ(Line("NODE1.DAT", 4), "PORT1 03F8 5");
  EXPECT_EQ(Row(11), "  (7) Comport          : PORT1 03F8 5");

  machine.onRead = nullptr;
  Run("72\rQ");  // a line that begins with P is offered as it is
  EXPECT_EQ(Line("NODE1.DAT", 4), "PORT1 03F8 5");
  Run("7" + kEsc + "Q");
  EXPECT_EQ(Line("NODE1.DAT", 4), "PORT1 03F8 5");
  Run("73Q");
  EXPECT_EQ(Line("NODE1.DAT", 4), ";COMPORT 0");
}

TEST_F(NodeSetupTest, EscapeAtTheNodeScreenDoesNothing) {
  // Escape on the node screen neither leaves nor undoes: the 8 toggle is still written on Q.
  Run("8" + kEsc + "Q");
  EXPECT_EQ(Line("NODE1.DAT", 14), "NOOPEN");
}

class NodeCopyTest : public NodeSetupTest {
 protected:
  // The other directory holds a lower-case node1.dat, an upper-case NODE2.DAT and a file that must
  // not be copied.
  NodeCopyTest() {
    fs::create_directory(other);
    std::vector<std::string> theirs = NodeText(1);
    theirs[1] = "BBSNAME Their Board";
    TempGameDir::WriteFile(other / "node1.dat", Joined(theirs));
    TempGameDir::WriteFile(other / "NODE2.DAT", "two\r\n");
    TempGameDir::WriteFile(other / "readme.txt", "not a node file");
  }
  // Typed as a path relative to the game directory, which keeps it short.
  fs::path other = dir.Path() / "elsewhere";
};

TEST_F(NodeCopyTest, CopiesEveryNodeFileAndRereadsTheCurrentNode) {
  bool paused = false;
  machine.onRead = [&] {
    // With the space and Q still queued, the copy report is on screen.
    if (machine.KeysLeft() != 2) return;  // at the pause
    paused = true;
    EXPECT_EQ(Row(3), "  -= Copy setup info from another QX Game, including GRYTH 3+ =-");
    EXPECT_EQ(Row(5), "  PATH TO DIR:  elsewhere");
    EXPECT_EQ(Row(7), "  COPYING NODE2.DAT");
    EXPECT_EQ(Row(8), "  COPYING node1.dat");
    EXPECT_EQ(Row(9), "  [MORE]");
  };
  // An unsaved change to node 1 is dropped by the reread after the copy.
  Run("2Mine\r" "Celsewhere\r" " " "Q");
  EXPECT_TRUE(paused);
  EXPECT_EQ(Line("NODE1.DAT", 2), "BBSNAME Their Board");
  EXPECT_EQ(Row(6), "  (2) BBS Name         : Their Board");
  EXPECT_EQ(File("NODE2.DAT"), "two\r\n");
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "node1.dat"));  // copied over NODE1.DAT
  EXPECT_FALSE(TempGameDir::Exists(dir.Path() / "readme.txt"));
  EXPECT_FALSE(TempGameDir::Exists(other / "HOTMAMA.TMP"));
  EXPECT_EQ(screen.Bells(), 0u);
}

TEST_F(NodeCopyTest, AnUnusableDirectoryChirpsAndAsksAgain) {
  std::vector<std::string> asked;
  machine.onRead = [&] {
    // Row 5 is recorded whenever the cursor sits at the path field's start, column 17.
    if (Cursor() == std::pair{17, 5}) asked.push_back(Row(5));
  };
  // The default C:\GRYTH\ does not exist here; then a missing directory
  // with a separator added; then an empty answer gives up at once.
  Run("C\r/no/such/dir\r\b\rQ");
  // One bell each for the default directory and the missing one; the empty answer gives up without
  // a bell.
  EXPECT_EQ(screen.Bells(), 2u);
  // Read at the field's start: the first key of each of the three fields,
  // and the Enter after the Backspace that emptied the last one.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0], "  PATH TO DIR:  C:\\GRYTH\\");
  EXPECT_EQ(asked[1], "  PATH TO DIR:  C:\\GRYTH\\");
  // The added separator is a backslash, as the program spells directories.
  EXPECT_EQ(asked[2], "  PATH TO DIR:  /no/such/dir\\");
  // Giving up leaves node 1 as it was.
  EXPECT_EQ(Line("NODE1.DAT", 2), "BBSNAME A Pretty Cool BBS");
}

TEST_F(NodeCopyTest, ADirectoryWithoutNodeFilesIsReported) {
  fs::create_directory(dir.Path() / "empty");
  machine.onRead = [&] {
    // KeysLeft of 2 is the pause, with the space and Q still queued.
    if (machine.KeysLeft() == 2) {
      EXPECT_EQ(Row(7), "  WARNING: No node?.dat files exist in that dir.");
    }
  };
  Run("C" + (dir.Path() / "empty").string() + "/\r" " " "Q");  // a full path, its own separator
  EXPECT_EQ(screen.Bells(), 0u);
}

}  // namespace
}  // namespace vosk
