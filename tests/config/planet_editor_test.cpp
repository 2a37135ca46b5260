// The planet editor end to end over a small PLANETS.DAT made here: drawing,
// paging both ways, every field, the sub-screens and the bytes written back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <vector>

#include "config/editors.hpp"
#include "planet_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// Edit runs the whole editor on app and requires every typed key to be read. MarkRow looks in
// column 1 of the menu rows 3 to 14 for the 0xFB mark and returns 0 when there is none.
class PlanetEditorTest : public PlanetWorld {
 protected:
  // Three baselines. Each expected file is built from their bytes, so any byte written outside an
  // edited field fails the test.
  const PlanetRecord p1 = TestPlanet(1), p2 = TestPlanet(2), p3 = TestPlanet(3);

  void Edit(const std::string& keys) {
    machine.Type(keys);
    EditPlanets(app);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
  int MarkRow() const {
    for (int y = 3; y <= 14; ++y)
      if (CharAt(1, y) == 0xFB) return y;
    return 0;
  }
};

TEST_F(PlanetEditorTest, DrawsThePlanet) {
  PlanetRecord deleted = p1;
  deleted.Set(planet::Deleted, true);
  deleted.Set(planet::Description, 3, "`4Red line");
  WritePlanets({deleted, p2, p3});
  AtRead(1, [&] {
    EXPECT_EQ(Row(1), std::string(27, ' ') + "EDITTING PLANET 1 OF 3");
    EXPECT_EQ(AttrAt(28, 1), 0x1F);
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "\xFB (A) Planet Name          : Planet 1  Planet is deleted");
    EXPECT_EQ(AttrAt(50, 3), 0x84);  // "deleted" blinks red
    EXPECT_EQ(Row(4), "  (B) Planet Description");
    EXPECT_EQ(Row(5), "  (C) Trading Center Name  : Center 1");
    EXPECT_EQ(Row(6), "  (D) Trader Center Description");
    EXPECT_EQ(Row(7), "  (E) Trader's Looks       : Looks 1");
    EXPECT_EQ(Row(8), "  (F) Trader's Name        : Trader 1");
    EXPECT_EQ(Row(9), "  (G) Going Trade Rates");
    EXPECT_EQ(Row(10), "  (I) Planet Attributes");
    EXPECT_EQ(Row(11), "  (J) # of graphic file in PLGRAPH.DAT : 1");
    EXPECT_EQ(Row(12), "  (]) Move forward a planet");
    EXPECT_EQ(Row(13), "  ([) Move backwards a planet");
    EXPECT_EQ(Row(14), "  (Q)uit");
    EXPECT_EQ(AttrAt(4, 14), 4);
    EXPECT_EQ(Row(15), "Center text 1 one");
    EXPECT_EQ(Row(16), "Center text 1 two");
    EXPECT_EQ(Row(17), "");
    EXPECT_EQ(Row(18), "Description 1 line 1");
    EXPECT_EQ(Row(20), "Red line");
    EXPECT_EQ(AttrAt(1, 20), 4);
    EXPECT_EQ(Row(22), "Description 1 line 5");
  });
  Edit("Q");
}

// ]]] goes 1, 2, 3 and wraps to 1. [[ wraps back to 3, then to 2. Escape at the menu redraws
// planet 2 without leaving. The file, including its trailing partial record, must come back byte
// for byte.
TEST_F(PlanetEditorTest, PagesBothWaysWithWrapAroundAndWritesBackUnchanged) {
  WritePlanets({p1, p2, p3}, "partial record");
  const std::string before = FileBytes();
  std::vector<std::string> headers;
  machine.onRead = [&] { headers.push_back(Row(1).substr(27)); };
  Edit("]]][[" + kEsc + "Q");
  EXPECT_EQ(headers, (std::vector<std::string>{"EDITTING PLANET 1 OF 3", "EDITTING PLANET 2 OF 3",
                                                "EDITTING PLANET 3 OF 3", "EDITTING PLANET 1 OF 3",
                                                "EDITTING PLANET 3 OF 3", "EDITTING PLANET 2 OF 3",
                                                "EDITTING PLANET 2 OF 3"}));
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(PlanetEditorTest, AnEditSurvivesMovingOnAndShowsAgainOnTheWayBack) {
  WritePlanets({p1, p2});
  std::string shownAgain;
  // onRead overwrites the value at every read, so after Edit it holds the row drawn for the final
  // Q.
  machine.onRead = [&] { shownAgain = Row(3); };  // at the last read: planet 1 after ] and [
  Edit("AChanged\r][Q");
  // substr(1) skips the mark column.
  EXPECT_EQ(shownAgain.substr(1), " (A) Planet Name          : Changed");
  PlanetRecord expected = p1;
  expected.Set(planet::Name, "Changed");
  EXPECT_EQ(FileBytes(), BytesOf(expected) + BytesOf(p2));
}

// With one planet, ] and [ both stay on planet 1. Lowercase a works like A, and the second rename
// wins.
TEST_F(PlanetEditorTest, ASinglePlanetStaysAndIsStillWritten) {
  WritePlanets({p1});
  std::vector<std::string> headers;
  machine.onRead = [&] { headers.push_back(Row(1).substr(27)); };
  Edit("aOne\r]" "aTwo\r[Q");
  EXPECT_EQ(headers.back(), "EDITTING PLANET 1 OF 1");
  PlanetRecord expected = p1;
  expected.Set(planet::Name, "Two");
  EXPECT_EQ(FileBytes(), BytesOf(expected));
}

// Planet 2 is edited after ]. Trading centre and trader names keep 40 of the 48 typed characters,
// and planet 1 stays untouched in the file.
TEST_F(PlanetEditorTest, TextFieldsKeepTheirLimits) {
  WritePlanets({p1, p2});
  const std::string typed48 = std::string(40, 'c') + "12345678";
  Edit("]" "ANew name\r" "C" + typed48 + "\r" "ETall and grey\r" "F" + typed48 + "\rQ");
  PlanetRecord expected = p2;
  expected.Set(planet::Name, "New name");
  expected.Set(planet::TradeCenterName, std::string(40, 'c'));
  expected.Set(planet::TraderLooks, "Tall and grey");
  expected.Set(planet::TraderName, std::string(40, 'c'));
  EXPECT_EQ(FileBytes(), BytesOf(p1) + BytesOf(expected));
}

// Texts longer than their fields, as the game or an installer may write them,
// survive being paged through with Enter.
TEST_F(PlanetEditorTest, TextsLeftAsTheyWereKeepEveryByte) {
  // Name at 50 and looks at 120 are both longer than their fields. Enter without typing must write
  // them back unchanged.
  PlanetRecord p = p1;
  p.Set(planet::Name, "The Outer Reaches of the Long Dark, Station Ninety");  // 50
  p.Set(planet::TraderLooks, "A tall grey figure, " + std::string(85, '*') + " with scarred hands");  // 120
  ASSERT_EQ(p.Get(planet::Name).size(), 50u);
  ASSERT_EQ(p.Get(planet::TraderLooks).size(), 120u);
  WritePlanets({p});
  Edit("A\r" "E\r" "Q");
  EXPECT_EQ(FileBytes(), BytesOf(p));
}

TEST_F(PlanetEditorTest, PlanetDescriptionInTwoRowsPerLine) {
  PlanetRecord p = p1;
  p.Set(planet::Description, 1, "`4Red line");
  p.Set(planet::Description, 2, std::string(79, 'a') + std::string(41, 'b'));  // 120
  p.Set(planet::Description, 3, std::string(79, 'c'));
  // 78 d's plus a blank fill the 79-character first row, so the first part ends in a blank.
  p.Set(planet::Description, 4, std::string(78, 'd') + " e");  // a blank ends the first part
  // 130, a blank ending the first part and the line
  p.Set(planet::Description, 5, std::string(78, 'f') + " " + std::string(50, 'g') + " ");
  ASSERT_EQ(p.Get(planet::Description, 5).size(), 130u);
  WritePlanets({p});
  AtRead(2, [&] {
    EXPECT_EQ(Row(3), "  Editting Planet description.  100 chars allowed for each line of");
    EXPECT_EQ(Row(4), "  actual text.  (In case you use a lot of color codes)");
    EXPECT_EQ(Row(6), "`4Red line");  // the parts show their codes
    EXPECT_EQ(Row(8), std::string(79, 'a'));
    EXPECT_EQ(Row(9), std::string(41, 'b'));
    EXPECT_EQ(Row(10), std::string(79, 'c'));
    EXPECT_EQ(Row(11), "");
    EXPECT_EQ(Row(18), "Red line");  // the reference lines show their colours
    EXPECT_EQ(AttrAt(1, 18), 4);
  });
  // Line 1 kept; line 2's second part, typed at its end, is cut to its 21;
  // line 3 gets a second part; line 4's first part keeps its closing blank
  // while its second part is replaced; line 5 kept byte for byte.
  Edit("B" "\r\r" "\r" + kEnd + "!\r" "\rZ\r" "\rE\r" "\r\r" "Q");
  PlanetRecord expected = p;
  expected.Set(planet::Description, 2, std::string(79, 'a') + std::string(20, 'b') + "!");
  expected.Set(planet::Description, 3, std::string(79, 'c') + "Z");
  expected.Set(planet::Description, 4, std::string(78, 'd') + " E");
  EXPECT_EQ(FileBytes(), BytesOf(expected));

  // Enter through both parts of every line gives each line back as it was.
  WritePlanets({p});
  Edit("B" "\r\r" "\r\r" "\r\r" "\r\r" "\r\r" "Q");
  EXPECT_EQ(FileBytes(), BytesOf(p));
}

TEST_F(PlanetEditorTest, TradeCenterDescriptionHoldsAHundred) {
  PlanetRecord p = p1;
  p.Set(planet::TradeCenterDescription, 1, std::string(79, 'x'));
  WritePlanets({p});
  AtRead(2, [&] {
    EXPECT_EQ(Row(3), "  Editting Trade Center description.  100 chars allowed for each line of");
  });
  Edit("D" "\r" + std::string(25, 'y') + "\r" "New second\r\r" "Q");
  PlanetRecord expected = p;
  expected.Set(planet::TradeCenterDescription, 1, std::string(79, 'x') + std::string(21, 'y'));
  expected.Set(planet::TradeCenterDescription, 2, "New second");
  EXPECT_EQ(FileBytes(), BytesOf(expected));
}

// Each Q in the trade-rate boxes moves to the next box, and Q in the third box returns to the
// editor. At the read of the final Q, every cell outside column 1 must match the image saved at
// the first draw.
TEST_F(PlanetEditorTest, TradeRatesThroughThreeBoxes) {
  WritePlanets({p1});
  TextScreen::Image editor{};
  AtRead(1, [&] { editor = screen.SaveImage(); });
  // Slice 1: A is item 1; slice 3: C is item 30.
  const std::string keys = "G" "A150\rQ" "Q" "C77\rQ" "Q";
  AtRead(static_cast<int>(keys.size()), [&] {
    EXPECT_EQ(MarkRow(), 9);  // on the G line
    // The editor screen is back, apart from the mark's column.
    for (int y = 1; y <= 25; ++y)
      for (int x = 2; x <= 80; ++x) ASSERT_EQ(screen.At(x, y), (Cell{editor[((y - 1) * 80 + x - 1) * 2],
                                                                   editor[((y - 1) * 80 + x - 1) * 2 + 1]}))
          << x << "," << y;
  });
  Edit(keys);
  PlanetRecord expected = p1;
  expected.Set(planet::TradeRates, 1, int16_t{150});
  expected.Set(planet::TradeRates, 30, int16_t{77});
  EXPECT_EQ(FileBytes(), BytesOf(expected));
}

TEST_F(PlanetEditorTest, AttributesInTheirBox) {
  WritePlanets({p1});
  AtRead(2, [&] { EXPECT_EQ(Row(3).substr(23, 24), " Options On Planet Menu "); });
  AtRead(4, [&] { EXPECT_EQ(MarkRow(), 10); });  // on the I line
  Edit("I" "3Q" "Q");
  PlanetRecord expected = p1;
  expected.Set(planet::Deleted, true);
  EXPECT_EQ(FileBytes(), BytesOf(expected));
}

TEST_F(PlanetEditorTest, PictureNumberLoopsUntilConfirmed) {
  WritePlanets({p1});
  // Each picture starts at a line "@#P" followed by its number.
  TempGameDir::WriteFile("PLGRAPH.DAT", "@#P1\r\npicture one\r\n@#P5\r\n`4picture five\r\n");
  machine.keyWaitingEnabled = false;  // typed ahead, the keys would be lost to the picture
  // The prompt starts at the current number 1. Typing 5 and Enter shows picture 5 with its colour
  // code applied. The next Enter confirms 5 and returns, and read 5 shows it on the J line.
  AtRead(2, [&] {
    EXPECT_EQ(Row(3), std::string(27, ' ') + "PLANET GRAPHIC");
    EXPECT_EQ(Row(8), " picture one");
    EXPECT_EQ(Row(14), " New # : 1");
  });
  AtRead(4, [&] {
    EXPECT_EQ(Row(8), " picture five");
    EXPECT_EQ(AttrAt(2, 8), 4);
    EXPECT_EQ(Row(14), " New # : 5");
  });
  AtRead(5, [&] { EXPECT_EQ(Row(11), "  (J) # of graphic file in PLGRAPH.DAT : 5"); });
  Edit("J" "5\r" "\r" "Q");
  PlanetRecord expected = p1;
  expected.Set(planet::GraphicNumber, 5);
  EXPECT_EQ(FileBytes(), BytesOf(expected));
}

// Picture 9 has no section in the file, so the error text names P9 and the full path, and Enter
// keeps 9. After the file is removed, a missing-file message is shown instead. In both cases the
// planet bytes stay the same.
TEST_F(PlanetEditorTest, PictureWithoutSectionOrLibraryIsOnlyReported) {
  PlanetRecord p = p1;
  p.Set(planet::GraphicNumber, 9);
  WritePlanets({p});
  machine.keyWaitingEnabled = false;
  AtRead(2, [&] { EXPECT_EQ(Row(8), "   Cannot find P9 inside of " + dir.Dir() + "PLGRAPH.DAT!"); });
  TempGameDir::WriteFile("PLGRAPH.DAT", "@#P1\r\none\r\n");
  Edit("J\rQ");

  std::filesystem::remove("PLGRAPH.DAT");
  // Resetting reads and clearing the first check makes the next AtRead count from the second Edit
  // only.
  machine.reads = 0;
  machine.onRead = nullptr;
  AtRead(2, [&] { EXPECT_EQ(Row(8), " File " + dir.Dir() + "PLGRAPH.DAT missing - please inform sysop!"); });
  Edit("J\rQ");
  EXPECT_EQ(FileBytes(), BytesOf(p));
}

TEST_F(PlanetEditorTest, APlanetAddedMeanwhileShowsAfterTheNextMove) {
  WritePlanets({p1, p2});
  // The file grows to three planets while the editor waits for its first key. The header after ]
  // shows 3, so the planet count is read again on the move.
  AtRead(1, [&] { WritePlanets({p1, p2, p3}); });
  std::vector<std::string> headers;
  AtRead(2, [&] { headers.push_back(Row(1).substr(27)); });
  Edit("]Q");
  EXPECT_EQ(headers, (std::vector<std::string>{"EDITTING PLANET 2 OF 3"}));
}

// Colour codes and terminal sequences, including an unfinished one and 120 backquotes, are drawn
// on the way through both planets and back. The file must still be unchanged.
TEST_F(PlanetEditorTest, CodesAndSequencesInPlanetTextsTouchNothingElse) {
  PlanetRecord wild = p1;
  wild.Set(planet::Name, "`r4`c\x1b[2J\x1b[5;5HX\x1b[s\x1b[99A`");
  wild.Set(planet::Description, 1, "\x1b[1;33m\x1b[");  // an unfinished sequence
  wild.Set(planet::TraderLooks, std::string(120, '`'));
  wild.Set(planet::TradeCenterDescription, 2, "\x1b[10;10f\x1b[K\x0c\t\x07");
  WritePlanets({wild, p2});
  const std::string before = FileBytes();
  Edit("][]" "Q");
  EXPECT_EQ(FileBytes(), before);
}

// With no PLANETS.DAT, and then with an empty one, the editor writes its message and stops instead
// of running.
TEST_F(PlanetEditorTest, AnEmptyOrMissingFileStops) {
  ExpectStop([&] { Edit(""); });
  EXPECT_TRUE(Wrote(*this, "Planets.dat not found!  Re unzip VOSK200.ZIP!  This file is in it.\nHalting!\n"));
  TempGameDir::WriteFile("PLANETS.DAT", "");
  ExpectStop([&] { Edit(""); });
  EXPECT_TRUE(Wrote(*this, "An error occurred reading Planet.dat!\nHalting!!!\n"));
}

// Each case changes the name and then presses the key that writes the planet back. That key is the
// last one, and full space is set up while it is read, so the write fails. The messages differ
// between ] and the other two keys. The program stops with code 0 and the file keeps its old
// bytes.
TEST_F(PlanetEditorTest, AFailedWriteBackNamesTheFileByDirection) {
  const std::pair<std::string, std::string> cases[] = {
      {"]", "An error occurred reading Planets.dat!\nHalting!!!\n"},
      {"[", "An error occurred reading Planet.dat!\nHalting!!!\n"},
      {"Q", "An error occurred reading Planet.dat!\nHalting!!!\n"},
  };
  for (const auto& [key, words] : cases) {
    ConsoleWorld w;
    App a{w.con, dir.Dir()};
    WritePlanets({p1, p2});
    const std::string before = FileBytes();
    w.machine.Type(std::string("A").append(10, 'x') + "\r" + key);
    try {
      // full lives inside the try block, so it is destroyed while the stop unwinds, before
      // FileBytes reads the file.
      std::unique_ptr<NoFileSpace> full;
      w.machine.onRead = [&] {
        if (w.machine.KeysLeft() == 1) full = std::make_unique<NoFileSpace>();
      };
      EditPlanets(a);
      // Reached only if EditPlanets returns instead of stopping.
      ADD_FAILURE() << key;
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.code, 0);
    }
    EXPECT_TRUE(Wrote(w, words)) << key;
    EXPECT_EQ(FileBytes(), before) << key;
  }
}

TEST_F(PlanetEditorTest, MenuKeyPRunsTheEditor) {
  WritePlanets({p1});
  std::vector<std::string> rows;
  machine.onRead = [&] { rows.push_back(Row(1)); };
  // The last Q leaves the main menu, after the first Q has left the editor.
  machine.Type(" " "P" "ARenamed\r" "Q" "Q");  // the MORE after GAME.DAT is made, then the editor
  EXPECT_EQ(RunVoskset(app), 0);
  // The third read is the editor's first draw, after the MORE and the main menu.
  EXPECT_EQ(rows.at(2), std::string(27, ' ') + "EDITTING PLANET 1 OF 1");
  EXPECT_EQ(PlanetInFile(1).Get(planet::Name), "Renamed");
}

}  // namespace
}  // namespace vosk
