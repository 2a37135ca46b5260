// The planet editor: pages through PLANETS.DAT one planet at a time and edits
// the planet's texts, picture number, trade rates and attributes.  Leaving a
// planet (], [, Q) merges the fields the sysop changed into the planet as the
// file holds it then, so what the game wrote meanwhile (an owner, a trade
// rate) stays; a planet left unchanged is not written.
#include <string>

#include "config/editors.hpp"
#include "config/item_grid.hpp"
#include "config/planet_attributes.hpp"
#include "config/write_back.hpp"
#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/library_screen.hpp"
#include "console/pop_box.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/planet_file.hpp"
#include "fileio/write_path.hpp"

namespace vosk {
namespace {

constexpr std::string_view kKeys = "ABCDEFGIJ][Q";
constexpr int kFieldColumn = 30;
constexpr int kFieldBackground = 1, kFieldForeground = 15;
constexpr int kSplitAt = 79;        // a description line shows as 79 + the rest
constexpr int kSecondPartMax = 21;  // so 100 characters can be typed per line

struct PlanetEditor {
  App& app;
  Console& con;
  Game& game;
  PlanetRecord& planet;
  std::string path;
  dos::File file;
  PlanetRecord base;  // the planet on screen as read
  int current = 1;
  int count = 0;

  explicit PlanetEditor(App& a)
      : app(a), con(a.con), game(a.game), planet(a.game.currentPlanet), path(a.game.InDir(kPlanetsDat)) {}

  void Load() {
    OpenPlanetFile(con, game, path, ShareMode::ReadDenyNone, file, PlanetFailure::Open);
    count = CountPlanetRecords(file);
    ReadPlanetAt(con, game, file, current, PlanetFailure::Read);
    base = planet;
  }

  // One transaction: the sysop's changes merged into the planet as the file
  // holds it now.  A file that has gone is the not-found stop; one held
  // until the sysop stopped waiting, or that may not be written, ends the
  // program naming it; any other failure is named, then `onWriteError`.
  void Save(PlanetFailure onWriteError) {
    dos::Close(file);
    WriteTransaction tx(game.files, game.programDir);
    QueuePlanetMerge(tx, game, current, base, planet);
    const int rc = tx.Commit();
    if (rc == dos::kOk) {
      base = planet;
      return;
    }
    if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) StopOnPlanetFailure(con, PlanetFailure::Open);
    if (rc == dos::kAccessDenied) throw WriteFailed{{rc}, tx.FailedFile(), tx.FailedReason()};
    ColorWriteLn(con, WriteFailureText(tx.FailedFile(), tx.FailedReason()));
    StopOnPlanetFailure(con, onWriteError);
  }

  void Draw() {
    using namespace planet;
    TextScreen& scr = con.screen;
    scr.ClrScr();
    ColorWriteLn(con, "                         `r1`%  EDITTING PLANET " + LongToStr(current) + " OF " +
                          LongToStr(count) + "  `r0");
    ColorWriteLn(con);
    ColorWriteLn(con, "  `1(`%A`1) `9Planet Name          `1: `%" + planet.Get(Name) + "  " +
                          (planet.Get(Deleted) ? "`4Planet is `bdeleted`4" : ""));
    ColorWriteLn(con, "  `1(`%B`1) `9Planet Description");
    ColorWriteLn(con, "  `1(`%C`1) `9Trading Center Name  `1: `%" + planet.Get(TradeCenterName));
    ColorWriteLn(con, "  `1(`%D`1) `9Trader Center Description");
    ColorWriteLn(con, "  `1(`%E`1) `9Trader's Looks       `1: `%" + planet.Get(TraderLooks));
    ColorWriteLn(con, "  `1(`%F`1) `9Trader's Name        `1: `%" + planet.Get(TraderName));
    ColorWriteLn(con, "  `1(`%G`1) `9Going Trade Rates");
    ColorWriteLn(con, "  `1(`%I`1) `9Planet Attributes");
    ColorWriteLn(con, "  `1(`%J`1) `9# of graphic file in PLGRAPH.DAT `1: `%" + LongToStr(planet.Get(GraphicNumber)));
    ColorWriteLn(con, "  `1(`%]`1) `9Move forward a planet");
    ColorWriteLn(con, "  `1(`%[`1) `9Move backwards a planet");
    ColorWriteLn(con, "  `1(`4Q`1)`4uit");
    // The planet's own texts start on rows of their own, whatever the ones
    // above did to the cursor.
    for (int i = 1; i <= TradeCenterDescription.count; ++i) {
      scr.GotoXY(1, 14 + i);
      ColorWriteLn(con, planet.Get(TradeCenterDescription, i));
    }
    for (int i = 1; i <= Description.count; ++i) {
      scr.GotoXY(1, 17 + i);
      ColorWriteLn(con, planet.Get(Description, i));
    }
  }

  void EditText(int row, int maxLen, planet::Kind::String field) {
    planet.Set(field, InputLine(con, kFieldColumn, row, maxLen, kFieldBackground, kFieldForeground, planet.Get(field)));
  }

  // Each line shows as two rows, its first 79 characters and the rest; the
  // sysop edits both parts and the line becomes the two joined.  A part left
  // as it was goes back byte for byte: a first part ending in a blank keeps
  // it, so the words on either side of the split stay apart, and a line
  // nobody touched is stored exactly as it was read.
  void EditLines(planet::Kind::StringList lines, std::string_view title) {
    TextScreen& scr = con.screen;
    ColorWriteLn(con, title);
    ColorWriteLn(con, "  actual text.  (In case you use a lot of color codes)");
    for (int i = 1; i <= lines.count; ++i) {
      scr.GotoXY(1, 17 + i);
      ColorWrite(con, planet.Get(lines, i));
    }
    auto split = [&](int i) {
      const std::string line = planet.Get(lines, i);
      if (line.size() > kSplitAt) return std::pair{line.substr(0, kSplitAt), line.substr(kSplitAt)};
      return std::pair{line, std::string()};
    };
    for (int i = 1; i <= lines.count; ++i) {
      const auto [head, tail] = split(i);
      scr.GotoXY(1, 4 + 2 * i);
      PlainWrite(con, head);
      scr.GotoXY(1, 5 + 2 * i);
      PlainWrite(con, tail);
    }
    for (int i = 1; i <= lines.count; ++i) {
      const auto [head, tail] = split(i);
      // Each part has its own row; a text that moves the cursor cannot carry
      // the next field elsewhere.
      bool headKept = false, tailKept = false;
      const std::string first =
          InputLine(con, 1, 4 + 2 * i, kSplitAt, kFieldBackground, kFieldForeground, head, headKept);
      const std::string second =
          InputLine(con, 1, 5 + 2 * i, kSecondPartMax, kFieldBackground, kFieldForeground, tail, tailKept);
      planet.Set(lines, i, (headKept ? head : first) + (tailKept ? tail : second));
    }
  }

  void TradeRates() {
    RunItemGridSlices(con, kTradeRateTitles,
                      [&](int first, int last) { EditTradeRates(con, game.settings, planet, first, last); });
    ColorWrite(con, "`r0");
    ChooseHotkey(con, "", 0, 0, 7);
    ColorWrite(con, "`r0");
  }

  void Attributes() {
    OpenBox(con, 4, 4, 18, 65, kBoxForeground, kBoxBackground, "Options On Planet Menu");
    EditPlanetAttributes(con, planet);
    CloseBox(con);
    ChooseHotkey(con, "", 0, 0, 8);
  }

  void Picture() {
    TextScreen& scr = con.screen;
    for (;;) {
      const int32_t shown = planet.Get(planet::GraphicNumber);
      ColorWriteLn(con, "`c                           `%PLANET GRAPHIC");
      scr.GotoXY(2, 8);
      ShowLibraryScreen(con, game.files, std::string("P").append(LongToStr(shown)), game.InDir("PLGRAPH.DAT"), false);
      scr.GotoXY(2, 14);
      ColorWrite(con, "`%New # : ");
      const int32_t typed = InputNumber(con, 0, 0, 6, kFieldBackground, kFieldForeground, shown);
      planet.Set(planet::GraphicNumber, typed);
      if (typed == shown) return;
    }
  }

  void Run() {
    ChooseHotkey(con, "", 0, 0, 1);
    Load();
    Draw();
    for (;;) {
      switch (ChooseHotkey(con, kKeys, 1, 3, 0)) {
        case 'A': EditText(3, 45, planet::Name); break;
        case 'B':
          EditLines(planet::Description, "`c  `0Editting Planet description.  100 chars allowed for each line of");
          Draw();
          break;
        case 'C': EditText(5, 48, planet::TradeCenterName); break;
        case 'D':
          EditLines(planet::TradeCenterDescription,
                    "`c  `0Editting Trade Center description.  100 chars allowed for each line of");
          Draw();
          break;
        case 'E': EditText(7, 48, planet::TraderLooks); break;
        case 'F': EditText(8, 48, planet::TraderName); break;
        case 'G': TradeRates(); break;
        case 'I': Attributes(); break;
        case 'J':
          Picture();
          Draw();
          break;
        case ']':
          Save(PlanetFailure::WriteForward);
          current = current >= count ? 1 : current + 1;
          Load();
          Draw();
          break;
        case '[':
          Save(PlanetFailure::Read);
          current = current <= 1 ? count : current - 1;
          Load();
          Draw();
          break;
        case 'Q':
          Save(PlanetFailure::Read);
          return;
        default: break;  // Escape
      }
    }
  }
};

}  // namespace

void EditPlanets(App& app) { PlanetEditor(app).Run(); }

}  // namespace vosk
