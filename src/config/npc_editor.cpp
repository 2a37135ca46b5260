// The NPC editor: pages through ENEMIES.DAT one computer trader at a time and
// edits its names, sex, experience, money and the five texts it says in the
// game, with sub-screens for its stats and ship and for its cargo.  Leaving
// an NPC merges the fields the sysop changed into the record as the file
// holds it then (record_pager.hpp); an NPC left unchanged is not written.
#include <algorithm>
#include <string>
#include <utility>

#include "config/editors.hpp"
#include "config/item_grid.hpp"
#include "config/npc_stats_screen.hpp"
#include "config/record_pager.hpp"
#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/trader_files.hpp"
#include "fileio/retry.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr std::string_view kKeys = "ABCDEFGH][Q";
constexpr int kFieldBackground = 1, kFieldForeground = 15;

// The five texts, each shown on two rows of its own from row 14 on, in its
// colour, and edited in fields of its own foreground on blue.
struct NpcText {
  npc::Kind::String field;
  std::string_view color;
  int fieldForeground;
};
constexpr NpcText kTexts[] = {
    {npc::BoastText, "`9", 9},     {npc::FriendText, "`!", 11}, {npc::UnderFireText, "`9", 9},
    {npc::RunText, "`!", 11},      {npc::RunningText, "`9", 9},
};
constexpr int kTextsRow = 14;
constexpr int kRowWidth = 80;

// A text is edited as two halves cut at one raw index, after its 80th
// character, colour codes counted like any other, so that the halves joined
// give the text back byte for byte.  A field shows its whole half: 79
// characters, as a row takes with the field's closing blank, unless the half
// holds an 80th that is not a blank (a blank there comes back through the
// padding to 80 or the keeping of trailing blanks below).
constexpr size_t kHalf = kRowWidth;
constexpr int kNarrowField = kRowWidth - 1;

std::pair<std::string, std::string> Halves(const std::string& text) {
  if (text.size() <= kHalf) return {text, std::string()};
  return {text.substr(0, kHalf), text.substr(kHalf)};
}

// The field gives back its text without trailing blanks and control
// characters; a half that comes back as it went in, short only of those, is
// kept whole.
std::string EditHalf(Console& con, int row, int foreground, const std::string& half) {
  const std::string trimmed = TrimmedRight(half);
  const int width = half.size() >= kHalf && half[kHalf - 1] != ' ' ? static_cast<int>(kHalf) : kNarrowField;
  std::string typed = InputLine(con, 1, row, width, kFieldBackground, foreground, half);
  if (typed == trimmed) return half;
  return typed;
}

class NpcScreen {
 public:
  explicit NpcScreen(App& a)
      : con_(a.con), app_(a), game_(a.game), npc_(a.game.currentNpc),
        file_(a.con, a.game, a.game.InDir(kEnemiesDat), a.game.currentNpc, Failures()) {}

  void Run() {
    ChooseHotkey(con_, "", 0, 0, 1);
    if (!Load()) return;
    Draw();
    for (;;) {
      const uint8_t key = ChooseHotkey(con_, kKeys, 1, 3, 0);
      switch (key) {
        case 'A': npc_.Set(npc::NpcName, Line(3, npc_.Get(npc::NpcName))); break;
        case 'B': npc_.Set(npc::ShipName, Line(4, npc_.Get(npc::ShipName))); break;
        case 'C':
          npc_.Set(npc::Male, static_cast<uint8_t>(npc_.Get(npc::Male) == 0 ? 1 : 0));
          Draw();
          break;
        case 'D': npc_.Set(npc::Experience, Number(6, npc_.Get(npc::Experience))); break;
        case 'E':
          file_.Close();
          NpcStatsScreen(app_);
          ChooseHotkey(con_, "", 0, 0, 5);
          // The record is not read again: the stats screen's changes stay in
          // memory until the next write-back.
          if (!file_.OpenForReading()) return;
          Draw();
          break;
        case 'F': npc_.Set(npc::SpaceBucks, Number(8, npc_.Get(npc::SpaceBucks))); break;
        case 'G': Cargo(); break;
        case 'H': EditTexts(); break;
        case ']':
        case '[':
          if (!file_.Step(current_, key == ']' ? 1 : -1)) return;
          Draw();
          break;
        case 'Q':
          WriteBack();
          return;
        default: break;  // Escape
      }
    }
  }

 private:
  // ---- ENEMIES.DAT ----------------------------------------------------------

  void NotFound(std::string_view line1, std::string_view line2) {
    ColorWriteLn(con_, "`c  `%** `bERROR! `%**");
    ColorWriteLn(con_, line1);
    ColorWriteLn(con_, line2);
    ColorWriteLn(con_);
    PauseMore(con_);
  }

  RecordPager<NpcRecord>::Failures Failures() {
    return {
        [this] {
          NotFound("  ENEMIES.DAT not found!  This file should exist.  I know that is not", "  very helpfull but..");
        },
        [this] {
          NotFound("  ENEMIES.DAT not found!  This file will be created after the game is",
                   "  played for the first time.");
        },
        "An error occurred reading ENEMIES.DAT!",
    };
  }
  bool Load() { return file_.Load(current_); }
  bool WriteBack() { return file_.WriteBack(current_); }

  // ---- The screen -----------------------------------------------------------

  void Draw() {
    using namespace npc;
    TextScreen& scr = con_.screen;
    // Every line starts on its own row, whatever the one before did to the
    // cursor: a line that fills the row (fighters in the millions) or a text
    // long in colour codes but short on the screen would otherwise move every
    // later line off the row that the chooser marks or the text fields use.
    auto lineAt = [&](int row, const std::string& text) {
      scr.GotoXY(1, row);
      ColorWriteLn(con_, text);
    };
    scr.ClrScr();
    ColorWriteLn(con_, "                         `r1`%  EDITTING NPC " + LongToStr(current_) + " OF " +
                           LongToStr(file_.Count()) + "  `r0");
    ColorWriteLn(con_);
    lineAt(3, "  `1(`%A`1) `9NPC Name             `1: `%" + FitToWidth(npc_.Get(NpcName), 30) + " `9(`!" +
                  FormatThousands(npc_.Get(Fighters)) + "`9 fighters)");
    lineAt(4, "  `1(`%B`1) `9Ship Name            `1: `%" + FitToWidth(npc_.Get(ShipName), 30) + " `9(`!" +
                  FormatThousands(npc_.Get(Shields)) + "`9 shields)");
    lineAt(5, std::string("  `1(`%C`1) `9NPC is `%") + (IsMale(npc_) ? "`@Male" : "`#Female"));
    scr.GotoXY(1, 6);
    ColorWrite(con_, "  `1(`%D`1) `9Experience     : `%" + FormatThousands(npc_.Get(Experience)));
    ColorWriteLn(con_, npc_.Get(BlownUp) ? "           `bBlown up" : "");
    lineAt(7, "  `1(`%E`1) `9Edit Stats (including ship)");
    lineAt(8, "  `1(`%F`1) `9Space Bucks    : `%" + FormatThousands(npc_.Get(SpaceBucks)));
    lineAt(9, "  `1(`%G`1) `9Edit cargo, fighters, shields");
    lineAt(10, "  `1(`%H`1) `9NPC Text (Boast, Friend, UnderFire, Run, Running)");
    lineAt(11, "  `1(`%]`1) `9Move forward a player");
    lineAt(12, "  `1(`%[`1) `9Move backwards a player");
    lineAt(13, "  `1(`%Q`1)`9uit");
    // The texts, two rows each from row 14 on; a text shorter than a row is
    // followed by an empty line.
    for (size_t k = 0; k < std::size(kTexts); ++k) {
      const std::string text = npc_.Get(kTexts[k].field);
      lineAt(kTextsRow + 2 * static_cast<int>(k), std::string(kTexts[k].color) + text);
      if (k + 1 < std::size(kTexts) && text.size() < kHalf) ColorWriteLn(con_);
    }
  }

  std::string Line(int row, std::string_view initial) {
    return InputLine(con_, 30, row, 30, kFieldBackground, kFieldForeground, initial);
  }
  int32_t Number(int row, int32_t value) {
    return InputNumber(con_, 24, row, 10, kFieldBackground, kFieldForeground, value);
  }

  void Cargo() {
    RunItemGridSlices(con_, kCargoTitles,
                      [&](int first, int last) { EditNpcCargo(con_, game_.settings, npc_, first, last); });
    ColorWrite(con_, "`r0");
    ChooseHotkey(con_, "", 0, 0, 7);
    ColorWrite(con_, "`r0");
  }

  // All five texts in turn, each as its two halves on its two rows.  A text
  // shorter than a row comes back padded with blanks to 80, so the game's
  // two-row display starts its second half on the second row.
  void EditTexts() {
    for (size_t k = 0; k < std::size(kTexts); ++k) {
      const NpcText& t = kTexts[k];
      const int row = kTextsRow + 2 * static_cast<int>(k);
      const auto [first, rest] = Halves(npc_.Get(t.field));
      const std::string newFirst = EditHalf(con_, row, t.fieldForeground, first);
      const std::string newRest = EditHalf(con_, row + 1, t.fieldForeground, rest);
      npc_.Set(t.field, PadRight(newFirst, kRowWidth) + newRest);  // cut to 160 by the field
    }
  }

  Console& con_;
  App& app_;
  Game& game_;
  NpcRecord& npc_;
  RecordPager<NpcRecord> file_;
  int current_ = 1;
};

}  // namespace

void NpcEditor(App& app) { NpcScreen(app).Run(); }

}  // namespace vosk
