// The node setup screen: one node's set-up file at a time, shown in words
// and changed through small menus and toggles; moving between nodes makes a
// missing file from node 1's (or from the defaults), and the files of another
// game of the family can be copied in whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "console/file_helpers.hpp"
#include "console/input_field.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/node_file.hpp"
#include "fileio/shared_text.hpp"
#include "platform/dos_path.hpp"

namespace vosk {
namespace {

// Colours of every input field on the node screens.
constexpr int kFieldBackground = 1;   // blue
constexpr int kFieldForeground = 15;  // white
// The first option line is row 5, where the choosers on these screens start.
constexpr int kFirstOptionRow = 5;
constexpr std::string_view kDefaultCopyPath = "C:\\GRYTH\\";
constexpr std::string_view kProbeFile = "HOTMAMA.TMP";

// The text of a line from its n-th character on (empty when it is shorter).
std::string From(const std::string& line, size_t n) { return line.size() >= n ? line.substr(n - 1) : std::string(); }

// rfind from position 0 only matches at the start; an empty prefix always matches.
bool StartsWith(const std::string& line, std::string_view prefix) { return line.rfind(prefix, 0) == 0; }

// Keyword lines are kept to kNodeLineLength characters, whatever the typed text added.
std::string Cut50(std::string s) {
  if (s.size() > kNodeLineLength) s.resize(kNodeLineLength);
  return s;
}

// Holds the lines of the current node's file, indexed by line number: 1 header, 2 BBSNAME, 3
// BBSTYPE, 4 comport, 5 fossil, 6 LOCKBAUD, 10 ANSI, 11 direct writes, 12 DORINFO, 13 BBSDROP, 14
// open and 15 reset command. The node number lives in the App, so it stays where it was between
// runs of the editor.
struct NodeEditor {
  App& app;
  Console& con;
  NodeLines lines;
  // The last directory given for a copy, offered again the next time in this run.
  std::string copyPath;

  explicit NodeEditor(App& a) : app(a), con(a.con), copyPath(kDefaultCopyPath) {}

  int16_t& Node() { return app.currentNode; }
  FileState& Files() { return app.game.files; }
  const std::string& Dir() const { return app.game.programDir; }

  // Writes all lines to the current node's file.
  void Write() { WriteNodeFile(Files(), Dir(), Node(), lines); }

  // The node's own file, or a new one made from node 1's or the defaults.
  void Load() {
    // An existing file is read as it stands and nothing is written.
    if (FileExists(Files(), Dir() + NodeFileName(Node()))) {
      ReadNodeFile(Files(), Dir(), Node(), lines);
      return;
    }
    // A missing file is made from node 1's file when that exists, else from the defaults.
    if (FileExists(Files(), Dir() + NodeFileName(1)))
      ReadNodeFile(Files(), Dir(), 1, lines);
    else
      SetNodeDefaults(lines);
    // The message only tells of a copy; node 1 itself is made from the defaults without one.
    if (Node() != 1) {
      ColorWriteLn(con, "`c  ** Creating Node " + LongToStr(Node()) + "'s data with Node 1's attributes **");
      ColorWriteLn(con);
      PauseMore(con);
    }
    // The header is replaced so the new file names its own node, not node 1.
    lines[1] = NodeHeader(Node());
    // The new file is written at once, so the node has a file even if the sysop changes nothing.
    Write();
  }

  std::string FossilLabel() const {
    const std::string& l = lines[5];
    if (l == ";FOSSIL") return "Internal Com Routines";
    if (l == "XFOSSIL") return "Using Wacky Fossil Driver    ";
    if (l == "FOSSIL") return "Using Regular Fossil Driver  ";
    return l;  // a hand-edited line is shown as it stands
  }

  // A line starting with C shows from its ninth character, so "COMPORT 2" shows as 2; a line such
  // as "PORT1 03F8 4" is shown whole.
  std::string ComportLabel() const {
    const std::string& l = lines[4];
    if (l == ";COMPORT 0") return "Read From Drop File";
    return StartsWith(l, "C") ? From(l, 9) : l;
  }

  void Draw() {
    ResetAnsiState(con);
    // The keyword lines are rewritten with their keyword in front, whatever
    // their first characters were.
    lines[2] = Cut50("BBSNAME " + From(lines[2], 9));
    lines[3] = Cut50("BBSTYPE " + From(lines[3], 9));
    lines[13] = Cut50("BBSDROP " + From(lines[13], 9));
    // LOCKBAUD and its space are nine characters, so the value starts at the tenth; "LOCKBAUD 0"
    // is kept as the unlocked form.
    if (lines[6] != "LOCKBAUD 0") lines[6] = Cut50("LOCKBAUD " + From(lines[6], 10));

    // One option line: the key in brackets, the label, then the value in the highlight colour that
    // ends the label.
    auto option = [&](char key, std::string_view label, const std::string& value) {
      ColorWriteLn(con, std::string("  `2(`0") + key + "`2) `0" + std::string(label) + value);
    };
    ColorWriteLn(con, "`c               `r1`%              EDITTING NODE SETUP                ");
    ColorWriteLn(con, "`r0");
    option('1', "Node Number      : `%", LongToStr(Node()));
    option('2', "BBS Name         : `%", From(lines[2], 9));
    option('3', "BBS Software     : `%", From(lines[3], 9));
    option('4', "Path To Drop File: `%", From(lines[13], 9));
    option('5', "Fossil/Internal  : `%", FossilLabel());
    option('6', "Locked Port Speed: `%", lines[6] == "LOCKBAUD 0" ? "Port Not Locked" : From(lines[6], 10));
    option('7', "Comport          : `%", ComportLabel());
    option('8', "Send Open Comports Command?  : `%", StartsWith(lines[14], "N") ? "No!" : "Yes!");
    option('9', "Send Reset Comports Command? : `%", StartsWith(lines[15], "N") ? "No!" : "Yes!");
    option('A', "Use Special ANSI Settings?   : `%", StartsWith(lines[10], ";") ? "No!" : "Yes!");
    option('B', "Use direct screen writes?    : `%", StartsWith(lines[11], ";") ? "Yes!" : "No!");
    option('C', "Copy setup from another QX game.  (GRYTH & MOXIVE)", "");
    option('[', "Go back a node", "");
    option(']', "Go forward a node", "");
    option('Q', "Quit To Main", "");
  }

  void DorinfoChoice() {
    ColorWriteLn(con, "`c               `r1`%              DORINFO CHOICE                     ");
    ColorWriteLn(con, "`r0");
    ColorWriteLn(con, "  `2When using DORINFO1.DEF, some systems write DORINFO2.DEF for node 2,");
    ColorWriteLn(con, "  (and so on) and some systems don't.  Choose which suits your BBS.");
    ColorWriteLn(con);
    ColorWriteLn(con, "               (Choice will not affect single node systems)");
    ColorWriteLn(con);
    ColorWriteLn(con, "  `2(`01`2) `0Read Dorinfo1.def for all nodes.");
    ColorWriteLn(con, "  `2(`02`2) `0Read DorinfoX.def, X being the node number.");
    // Only 1 gives ALLNODES; 2 or any other key, Escape among them, gives ";UNUSED".
    lines[12] = ChooseHotkey(con, "12", 1, 10, 1) == '1' ? "ALLNODES" : ";UNUSED";
  }

  void PickBbsType() {
    ColorWriteLn(con, "`c               `r1`%              PICK A BBS TYPE                    ");
    ColorWriteLn(con, "`r0");
    std::string keys;
    for (const BbsType& t : BbsTypes) {
      keys.push_back(t.key);
      if (t.dropFile == "N/A")
        ColorWriteLn(con, std::string("  `2(`0") + t.key + "`2) `0" + std::string(t.name) +
                              " `2(`0Does not use drop file`2)");
      else
        ColorWriteLn(con, std::string("  `2(`0") + t.key + "`2) `0" + std::string(t.name) + " `2(`0Using " +
                              std::string(t.dropFile) + "`2)");
    }
    // The keys are taken from BbsTypes in table order, so the menu lines and the chooser's keys
    // match.
    const uint8_t key = ChooseHotkey(con, keys, 1, kFirstOptionRow, 1);
    for (const BbsType& t : BbsTypes)
      if (t.key == key) lines[3] = t.name;
    // The DORINFO question is asked only for these two types, and is compared against the bare
    // name before the keyword is added.
    if (lines[3] == "QBBS" || lines[3] == "RBBS16+") DorinfoChoice();
    // The mark returns to item 3, the BBS Software line, for the node screen.
    ChooseHotkey(con, "", 0, 0, 3);
    // A freshly picked bare name gets the BBSTYPE keyword; a line kept through Escape already
    // starts with BBS and is left alone.
    if (!StartsWith(lines[3], "BBS")) lines[3] = "BBSTYPE " + lines[3];
  }

  void LockedSpeedMenu() {
    // Entry 0 is the unlocked speed; menu key n picks kSpeeds[n - 1].
    static constexpr std::string_view kSpeeds[] = {"0",     "2400",  "9600",  "14400", "19200",
                                                   "38400", "57600", "64000", "115200"};
    ColorWriteLn(con, "`c             `r1`%             SELECTED LOCKED PORT SPEED           ");
    ColorWriteLn(con, "`r0");
    ColorWriteLn(con, "  `0(`21`0) Port Not Locked");
    for (int i = 1; i < 9; ++i)
      ColorWriteLn(con, "  `0(`2" + std::to_string(i + 1) + "`0) " + std::string(kSpeeds[i]));
    const uint8_t key = ChooseHotkey(con, "123456789", 1, kFirstOptionRow, 1);
    // Example: key 1 writes "LOCKBAUD 0", shown as Port Not Locked, and key 4 writes "LOCKBAUD
    // 14400".
    if (key >= '1' && key <= '9') lines[6] = "LOCKBAUD " + std::string(kSpeeds[key - '1']);
    // The mark returns to item 6, the Locked Port Speed line.
    ChooseHotkey(con, "", 0, 0, 6);
  }

  void ComportOptions() {
    ColorWriteLn(con, "`c             `r1`%             Comport Options                      ");
    ColorWriteLn(con, "`r0");
    ColorWriteLn(con, "  `0(`21`0) Set Com Port Number");
    ColorWriteLn(con, "  `0(`22`0) Nonstandard Comport (lets you set port, irq and hex address)");
    ColorWriteLn(con, "  `0(`23`0) Read Standard Com Port From The Drop File (`bDefault`0)");
    // The mark starts on 3, the default of reading the port from the drop file.
    switch (ChooseHotkey(con, "123", 1, kFirstOptionRow, 3)) {
      case '3':
        lines[4] = ";COMPORT 0";
        break;
      case '1': {
        con.screen.GotoXY(1, 10);
        ColorWrite(con, "What com port would you like to force this node to use? ");
        const int32_t port = InputNumber(con, 0, 0, 2, kFieldBackground, kFieldForeground, 1);
        lines[4] = "COMPORT " + LongToStr(port);
        break;
      }
      case '2':
        con.screen.GotoXY(1, 10);
        ColorWrite(con, "Enter info in format shown : ");
        // A line not already in the PORT form is replaced by a template of the right shape as the
        // field's starting text.
        if (!StartsWith(lines[4], "P")) lines[4] = "PORT1 03F8 4";
        lines[4] = Cut50(InputLine(con, 0, 0, 13, kFieldBackground, kFieldForeground, lines[4]));
        break;
      default:
        break;  // Escape
    }
  }

  // A directory the probe file can be made in, asked for until one is given;
  // false when the sysop gives none.
  bool AskCopyDirectory() {
    for (;;) {
      // The field starts from the last path given, so a repeated copy needs only Enter.
      copyPath = InputLine(con, 17, 5, 40, kFieldBackground, kFieldForeground, copyPath);
      if (copyPath.empty()) return false;
      // The program spells directories the DOS way and adds a backslash;
      // a Linux path already ending in a slash is a directory as it stands.
      if (copyPath.back() != '/' && copyPath.back() != '\\') copyPath.push_back('\\');
      SharedText probe;
      AssignShared(probe, copyPath + std::string(kProbeFile));
      // Creating and closing the probe file tests that the directory exists and can be written;
      // both must succeed, otherwise the terminal chirps and the path is asked for again.
      const bool made = Create(Files(), probe) == 0;
      const bool closed = Close(Files(), probe) == 0;
      if (made && closed) return true;
      Chirp(con.screen);
    }
  }

  void CopyNodeSetup() {
    ColorWriteLn(con, "`c  `%-= `0Copy setup info from another QX Game, including GRYTH 3+ `%=-");
    ColorWriteLn(con);
    ColorWrite(con, "  PATH TO DIR: ");
    if (!AskCopyDirectory()) return;
    // The probe file is removed once it has served its purpose.
    DeleteIfExists(Files(), copyPath + std::string(kProbeFile));
    ColorWriteLn(con);
    ColorWriteLn(con);
    const std::vector<std::string> found = ListDosFiles(copyPath, "node*.dat");
    for (const std::string& name : found) {
      ColorWriteLn(con, "  `0COPYING `%" + name);
      // A file that fails to copy is passed over; the copy never leaves a
      // half-written file in the game directory.
      CopyFileBytes(Files(), copyPath + name, Dir() + name);
    }
    // The warning is shown only when the pattern matched no file at all.
    if (found.empty()) ColorWriteLn(con, "  `4WARNING: `9No `%node?.dat `9files exist in that dir.");
    PauseMore(con);
  }

  void Run() {
    // The mark starts on item 1, the Node Number line.
    ChooseHotkey(con, "", 0, 0, 1);
    Load();
    for (;;) {
      Draw();
      bool reload = false;
      // The inner loop chooses again without redrawing while waiting is set; any handled key ends
      // it and the screen is drawn anew.
      for (bool waiting = true; waiting;) {
        waiting = false;
        switch (ChooseHotkey(con, "123456789ABC[]Q", 1, kFirstOptionRow, 0)) {
          case '1': {
            // The current node's lines are written before the number changes, so the edits are not
            // lost when another node is loaded.
            Write();
            const int32_t node =
                InputNumber(con, 26, 5, 3, kFieldBackground, kFieldForeground, Node());
            Node() = static_cast<int16_t>(node);
            reload = true;
            break;
          }
          case '[':
            // Node 0 is the lowest; Back on it only chooses again.
            if (Node() <= 0) {
              waiting = true;  // node 0 is the first
              break;
            }
            Write();
            --Node();
            reload = true;
            break;
          case ']':
            // Node numbers are 16-bit, so Forward stops at INT16_MAX instead of wrapping.
            if (Node() == INT16_MAX) {
              waiting = true;  // the last node number there can be
              break;
            }
            Write();
            ++Node();
            reload = true;
            break;
          case '2':
            lines[2] = Cut50("BBSNAME " + InputLine(con, 26, 6, 40, kFieldBackground, kFieldForeground,
                                                    From(lines[2], 9)));
            break;
          case '3':
            PickBbsType();
            break;
          case '4':
            lines[13] = Cut50("BBSDROP " + InputLine(con, 26, 8, 40, kFieldBackground, kFieldForeground,
                                                     From(lines[13], 9)));
            break;
          case '5': {
            std::string& fossil = lines[5];
            std::string_view shown;
            // The fossil line cycles XFOSSIL to FOSSIL to ";FOSSIL" and back to XFOSSIL; any
            // hand-edited line becomes XFOSSIL.
            if (fossil == "XFOSSIL") {
              fossil = "FOSSIL";
              shown = "`%Using Regular Fossil Routines     ";
            } else if (fossil == "FOSSIL") {
              fossil = ";FOSSIL";
              shown = "`%Using Internal Com Routines     ";
            } else {
              fossil = "XFOSSIL";
              shown = "`%Using Extended Fossil Driver     ";
            }
            con.screen.GotoXY(26, 9);
            ColorWrite(con, shown);
            break;
          }
          case '6':
            LockedSpeedMenu();
            break;
          case '7':
            ComportOptions();
            break;
          case '8':
            // A commented line becomes NOOPEN, shown as No!; any other becomes ";UNUSED", shown as
            // Yes!.
            lines[14] = StartsWith(lines[14], ";") ? "NOOPEN" : ";UNUSED";
            break;
          case '9':
            lines[15] = StartsWith(lines[15], ";") ? "NORESET" : ";UNUSED";
            break;
          case 'A':
            // A commented line becomes COLOR1, shown as Yes!; any other becomes ";NODE1", shown as
            // No!.
            lines[10] = StartsWith(lines[10], ";") ? "COLOR1" : ";NODE1";
            break;
          case 'B':
            // Here the commented form means direct writes are used: a commented line becomes
            // NODIRECT, shown as No!, and any other becomes ";NODIRECT", shown as Yes!.
            lines[11] = StartsWith(lines[11], ";") ? "NODIRECT" : ";NODIRECT";
            break;
          case 'C':
            CopyNodeSetup();
            // The copy may have replaced the current node's file, so it is read again.
            reload = true;
            break;
          case 'Q':
            // Quitting writes the current node's lines before going back to the main menu.
            Write();
            return;
          default:
            waiting = true;  // Escape: back to the choice, nothing drawn
            break;
        }
      }
      // After a node change or a copy, the current node is loaded, or made, before the next draw.
      if (reload) Load();
    }
  }
};

}  // namespace

void NodeSetupEditor(App& app) { NodeEditor(app).Run(); }

}  // namespace vosk
