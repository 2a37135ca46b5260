// The IGM control: planet by planet, the in-game modules listed in the
// planets' MAIL\IGMn.DAT files, with adding, editing, listing mode, copy,
// move and removal.  Every action but Escape reads the planet's file again,
// so the screen always shows what the file holds.  A copy or a move is one
// transaction of the write path: it lands whole or not at all, and a step
// that fails is shown with the file's name and the reason.
#include <algorithm>
#include <string>
#include <vector>

#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/pop_box.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/igm_file.hpp"
#include "data/planet_file.hpp"
#include "fileio/retry.hpp"
#include "fileio/write_path.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr std::string_view kSlotKeys = "12345678[]Q";
constexpr size_t kTablePlanetNameMax = 30;
constexpr int kFieldBackground = 7;
constexpr int kFieldForeground = 15;
constexpr int kNumberBackground = 1;

struct PlanetEntry {
  std::string name;  // cut to 30 characters
  bool deleted = false;
};

// `PlanetTable` and `PlanetCount` from PLANETS.DAT.  The table grows with the
// file, so every planet has its entry however many there are.  Each record
// is read into a scratch record; the editors' CurrentPlanet is not touched.
std::vector<PlanetEntry> ReadPlanetTable(Console& con, Game& game) {
  dos::File file;
  OpenPlanetFile(con, game, game.InDir(kPlanetsDat), ShareMode::ReadDenyWrite, file, PlanetFailure::TableOpen);
  game.planetCount = CountPlanetRecords(file);
  std::vector<PlanetEntry> table;
  table.reserve(static_cast<size_t>(game.planetCount));
  // At least one record is read: a file without a whole planet is a read
  // error like any other.
  for (int n = 1;; ++n) {
    CheckDosResult(dos::SeekRecord(file, int64_t{n} - 1, PlanetRecord::kSize));
    PlanetRecord scratch;
    auto& bytes = scratch.Bytes();
    const int rc = RetryWhileLocked(game.files, kPlanetsDat, [&] { return dos::ReadRecord(file, bytes.data(), bytes.size()); });
    if (rc != dos::kOk) {
      dos::Close(file);
      StopOnPlanetFailure(con, PlanetFailure::TableRead);
    }
    std::string name = scratch.Get(planet::Name);
    if (name.size() > kTablePlanetNameMax) name.resize(kTablePlanetNameMax);
    table.push_back({std::move(name), scratch.Get(planet::Deleted)});
    if (n >= game.planetCount) break;
  }
  CheckDosResult(dos::Close(file));
  return table;
}

class IgmScreen {
 public:
  explicit IgmScreen(App& app) : app_(app), con_(app.con), game_(app.game) {}

  void Run() {
    ColorWriteLn(con_, "`c  `%Reading IGM data...");
    table_ = ReadPlanetTable(con_, game_);
    // The start counts decide which planets show the "none installed" lines;
    // copies, moves and removals during the run do not change them.
    lineCounts_.clear();
    for (int n = 1; n <= PlanetCount(); ++n) lineCounts_.push_back(CountIgmLines(game_.files, IgmFileName(n)));
    p_ = 1;

    Build();
    for (;;) {
      uint8_t action = 0;
      const uint8_t key = ChooseWithActions(con_, kSlotKeys, 1, 8, app_.igmSlotItem, "CM", action);
      const int s = StrToLong(std::string(1, static_cast<char>(key)));
      const bool filled = s >= 1 && s <= kIgmSlotCount && !Slot(s).IsEmpty();
      if (action == 'C') {
        if (filled)
          CopyOrMove(s, false);
        else
          Message("`0Why the hell would you want to copy nothing?");
      } else if (action == 'M') {
        if (filled)
          CopyOrMove(s, true);
        else
          Message("`0Um sure.  We'll just move an empty slot...");
      } else if (con_.hotkeyDeleted) {
        if (filled)
          Remove(s);
        else
          Message("`0It's pretty much as deleted as it's gonna get.");
      } else if (s >= 1 && s <= kIgmSlotCount) {
        Edit(s);
      } else if (key == ']') {
        if (p_ < PlanetCount()) ++p_;
        Build();
      } else if (key == '[') {
        if (p_ > 1) --p_;
        Build();
      } else if (key == 'Q') {
        return;
      }
      // Escape: choose again on the screen as it stands.
    }
  }

 private:
  int PlanetCount() const { return game_.planetCount; }
  IgmSlot& Slot(int k) { return slots_[static_cast<size_t>(k - 1)]; }
  std::string FileOf(int planet) const { return IgmFileName(planet); }

  void Build() {
    ReadIgmSlots(game_.files, FileOf(p_), slots_);
    const PlanetEntry& entry = table_[static_cast<size_t>(p_ - 1)];
    ColorWriteLn(con_, "`r0`c                         `r1`%  EDITTING PLANET " + LongToStr(p_) + " OF " +
                           LongToStr(PlanetCount()) + "  `r0");
    ColorWrite(con_, "  `9Planet Name `!: " + entry.name);
    if (entry.deleted) ColorWrite(con_, "  `b[`6DELETED`b]`9");
    ColorWriteLn(con_);
    ColorWriteLn(con_);
    ColorWriteLn(con_, "   `%#  Name              Path                                 Special`\\");
    for (int k = 1; k <= kIgmSlotCount; ++k) {
      const IgmSlot& slot = Slot(k);
      const bool empty = slot.IsEmpty();
      ColorWriteLn(con_, "  `9(`!" + LongToStr(k) + "`9) " + FitToWidth(empty ? "`4EMPTY" : slot.Name, 17) +
                             " `9`!" + FitToWidth(empty ? "" : slot.Path, 35) + "  `9`!" +
                             FitToWidth(empty ? "" : slot.Special, 10));
    }
    ColorWriteLn(con_, "  `9(`![`9) Back");
    ColorWriteLn(con_, "  `9(`!]`9) Forward");
    ColorWriteLn(con_, "  `9(`!Q`9) Quit");
    if (lineCounts_[static_cast<size_t>(p_ - 1)] == 0) {
      ColorWriteLn(con_, "`\\  No IGM's currently installed on this planet.  Use the config program");
      ColorWriteLn(con_, "  included with the IGM to install. ");
    }
    con_.screen.GotoXY(7, 23);
    ColorWrite(con_, "`9Press `%DELETE`9 to remove, `%C`9 to copy and`% M`9 to move an IGM.");
  }

  void OpenSmallBox(std::string_view title) {
    OpenBox(con_, 15, 10, 4, 50, kBoxForeground, kBoxBackground, title);
    con_.screen.GotoXY(15, 11);
  }

  void Message(std::string_view text) {
    OpenSmallBox("Huh?");
    ColorWrite(con_, CenterText(text, 50));
    // An extended key is taken whole, so its second byte (77 for the Right
    // arrow) does not reach the slot chooser as a key of its own.
    if (ReadKey(con_) == 0) ReadKey(con_);
    CloseBox(con_);
    Build();
  }

  // The copy or the move is one change: the line appended to the target's
  // file and, for a move, the source's file rewritten without it, both or
  // neither.  When either cannot be written the sysop is told which file
  // and why, and the IGM stays where it was.
  void CopyOrMove(int s, bool move) {
    OpenSmallBox(move ? "Move IGM" : "Copy IGM");
    ColorWrite(con_, CenterText(move ? "`0Move to planet # : `%" : "`0Copy to planet # : `%", 50));
    // Two digits as long as the planets fit in them; more planets get the
    // digits they need, so every planet can be a target.
    const int digits = std::max(2, static_cast<int>(LongToStr(PlanetCount()).size()));
    const int32_t n = InputNumber(con_, 50, 11, digits, kNumberBackground, kFieldForeground, 0);
    if (n >= 1 && n <= PlanetCount() && !(move && n == p_)) {
      WriteTransaction tx(game_.files, game_.programDir);
      QueueIgmAppend(tx, FileOf(n), Slot(s));
      if (move) {
        IgmSlots rest = slots_;
        rest[static_cast<size_t>(s - 1)] = IgmSlot{};
        QueueIgmRewrite(tx, FileOf(p_), rest);
      }
      if (tx.Commit() != dos::kOk) {
        CloseBox(con_);
        NotWritten(tx, move);
        return;
      }
    }
    CloseBox(con_);
    Build();
  }

  // The change was not made: which file could not be written, and why.
  void NotWritten(const WriteTransaction& tx, bool move) {
    OpenBox(con_, 15, 10, 4, 50, kBoxForeground, kBoxBackground, move ? "IGM NOT MOVED" : "IGM NOT COPIED");
    con_.screen.GotoXY(15, 10);
    ColorWrite(con_, CenterText("`%" + tx.FailedFile() + " `0could not be written:", 50));
    con_.screen.GotoXY(15, 11);
    ColorWrite(con_, CenterText("`%" + tx.FailedReason(), 50));
    con_.screen.GotoXY(15, 12);
    ColorWrite(con_, CenterText(move ? "`0Nothing was moved." : "`0Nothing was copied.", 50));
    if (ReadKey(con_) == 0) ReadKey(con_);
    CloseBox(con_);
    Build();
  }

  void Remove(int s) {
    TextScreen& scr = con_.screen;
    OpenSmallBox("Remove IGM");
    ColorWrite(con_, CenterText("`0Delete `%" + Slot(s).Name + "?", 50));
    bool yes = false;
    for (;;) {
      scr.GotoXY(40, 13);
      ColorWrite(con_, yes ? "`r3`%`0-=`4YES`0=-" : "`r1`%  YES  ");
      scr.GotoXY(33, 13);
      ColorWrite(con_, yes ? "`r1`%  NO  " : "`r3`0-=`%NO`0=-");
      const uint8_t k = ReadKey(con_);
      if (k == 'M' || k == '6' || k == 'K' || k == '4') yes = !yes;
      if (k == 27) {
        CloseBox(con_);
        Build();
        return;
      }
      if (k == 13) break;
    }
    CloseBox(con_);
    if (yes) {
      Slot(s) = IgmSlot{};
      RewriteIgmFile(game_.files, FileOf(p_), slots_);
    }
    Build();
  }

  void Edit(int s) {
    TextScreen& scr = con_.screen;
    IgmSlot& slot = Slot(s);
    OpenBox(con_, 9, 7, 3, 70, kBoxForeground, kBoxBackground, "EDITTING IGM SETTINGS");
    scr.GotoXY(8, 7);
    ColorWrite(con_, " `%Name    " + slot.Name);
    scr.GotoXY(8, 8);
    ColorWrite(con_, " `%Path    " + slot.Path);
    scr.GotoXY(8, 9);
    ColorWrite(con_, " `%Special " + slot.Special);

    slot.Name = InputLine(con_, 17, 7, kIgmNameMax, kFieldBackground, kFieldForeground, slot.Name);
    if (slot.Name.size() > kIgmNameMax) slot.Name.resize(kIgmNameMax);
    scr.GotoXY(8, 7);
    ColorWrite(con_, "`r1 `%Name    " + FitToWidth(slot.Name, 41));
    if (slot.Name.empty()) {
      // Nothing is written: reading the file again brings the entry back.
      CloseBox(con_);
      Build();
      return;
    }

    slot.Path = InputLine(con_, 17, 8, kIgmPathMax, kFieldBackground, kFieldForeground, slot.Path);
    if (slot.Path.size() > kIgmPathMax) slot.Path.resize(kIgmPathMax);
    scr.GotoXY(8, 8);
    ColorWrite(con_, "`r1 `%Path    " + FitToWidth(slot.Path, 51));

    OpenBox(con_, 35, 10, 3, 40, kBoxForeground, kBoxBackground, "HOW IS IT LISTED IN GAME STATS?");
    scr.GotoXY(37, 10);
    ColorWrite(con_, "`r1Normal");
    scr.GotoXY(37, 11);
    ColorWriteLn(con_, "Shows name, but not location");
    scr.GotoXY(37, 12);
    ColorWriteLn(con_, "Doesn't list it at all");
    // A listing mode that only an IGM's installer knows has no item of its
    // own: the mark starts on Normal, and the value stays unless the sysop
    // picks one of the three (Escape keeps it).
    const int start = slot.Special == kIgmNoLocation ? 2 : slot.Special == kIgmNoShow ? 3 : 1;
    switch (ChooseHotkey(con_, "123", 35, 10, start)) {
      case '1': slot.Special.clear(); break;
      case '2': slot.Special = kIgmNoLocation; break;
      case '3': slot.Special = kIgmNoShow; break;
      default: break;  // Escape
    }
    CloseBox(con_);
    RewriteIgmFile(game_.files, FileOf(p_), slots_);
    CloseBox(con_);
    Build();
  }

  App& app_;
  Console& con_;
  Game& game_;
  std::vector<PlanetEntry> table_;
  std::vector<int> lineCounts_;  // per planet, taken when the control started
  int p_ = 1;
  IgmSlots slots_;
};

}  // namespace

void IgmControl(App& app) { IgmScreen(app).Run(); }

}  // namespace vosk
