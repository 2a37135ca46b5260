// The ship database editor over a small SHIP.DAT made here: the screen, every
// field's place and storage, paging to the ends, append and swap, and the
// bytes written back.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "config/editors.hpp"
#include "planet_fixture.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

// A model with known values over a background of noise: reserved bytes and
// the bytes after each text are random, so a write-back that drops or moves
// one shows in the file.
ShipRecord TestShip(int k) {
  std::mt19937 rng(static_cast<uint32_t>(100 + k));
  ShipRecord s;
  for (uint8_t& b : s.Bytes()) b = static_cast<uint8_t>(rng());
  using namespace ship;
  s.Set(Model, "Model " + std::to_string(k));
  s.Set(AnsiName, "ANSI" + std::to_string(k));
  s.Set(Looks, "-=>" + std::to_string(k));
  s.Set(Odds, int16_t{40});
  s.Set(Availability, int16_t{0});
  s.Set(Price, 1234567 * k);
  s.Set(MaxReactors, 5);
  s.Set(MaxFighters, 1000 * k);
  s.Set(MaxCargoSpaces, 2500);
  s.Set(MaxShields, 12000);
  s.Set(MaxTorpedoes, 2000);
  s.Set(StartFighters, 20);
  s.Set(StartShields, 30);
  s.Set(JumpsPerDay, 8);
  s.Set(CargoBoughtWith, 10);
  return s;
}

class ShipEditorTest : public PlanetWorld {
 protected:
  const ShipRecord s1 = TestShip(1), s2 = TestShip(2), s3 = TestShip(3), s4 = TestShip(4), s5 = TestShip(5);

  void WriteShips(std::initializer_list<ShipRecord> ships, const std::string& tail = "") {
    WriteRecords("SHIP.DAT", ships, tail);
  }
  static std::string Ships() { return TempGameDir::ReadFile("SHIP.DAT"); }
  void Edit(const std::string& keys) {
    machine.Type(keys);
    ShipEditor(app);
    EXPECT_EQ(machine.KeysLeft(), 0u);
  }
  std::string ShipLine() const { return Row(7).substr(6); }
};

TEST_F(ShipEditorTest, DrawsTheModel) {
  WriteShips({s1, s2});
  AtRead(1, [&] {
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(2), std::string(21, ' ') + "   VOSK SHIP EDITOR");
    EXPECT_EQ(AttrAt(22, 2), 0x17);  // blue from the 22nd column on
    EXPECT_EQ(AttrAt(25, 2), 0x1F);  // white on blue
    EXPECT_EQ(AttrAt(21, 2), 0x07);
    EXPECT_EQ(Row(3), "");
    const std::vector<std::string> rows = {
        "\xFB (]) Move forward an account",
        "  ([) Move backward an account)",
        "  (1) Add an account to data base",
        "  (2) Currently editting ship # 1 of 2",
        "  (I) Switch places with another ship",
        "  (3) Ship model is Model 1",
        "  (4) Name of ansi file in SHIPTEXT.DAT: ANSI1",
        "  (5) Ship Odds are 40",
        "  (6) Ship looks like -=>1",
        "  (7) Max Reactors 5",
        "  (8) Max Fighters 1,000",
        "  (9) Max Shields 12,000",
        "  (A) Max Torpedoes 2,000",
        "  (B) If \"startout\" with how many fighters? 20",
        "  (C) If \"startout\" with how many shields? 30",
        "  (D) Jumps Per Day 8",
        "  (E) Max Cargo Spaces 2,500",
        "  (F) Price is 1,234,567",
        "  (G) Cargo Spaces bought with 10",
        "  (H) Ship Availablity (0,1,2) is Normal",
        "  (Q) Quit To Main",
    };
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Row(static_cast<int>(i) + 4), rows[i]) << "row " << i + 4;
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(AttrAt(3, 4), 9);    // "("
    EXPECT_EQ(AttrAt(4, 4), 10);   // the key
    EXPECT_EQ(AttrAt(6, 4), 9);    // the text
    EXPECT_EQ(AttrAt(33, 7), 15);  // the ship number
    EXPECT_EQ(AttrAt(38, 7), 15);  // the count
    EXPECT_EQ(AttrAt(21, 9), 11);  // a value
    EXPECT_EQ(AttrAt(35, 23), 4);  // "Normal"
    EXPECT_EQ(AttrAt(4, 24), 10);  // Q
  });
  Edit("Q");
  EXPECT_EQ(Ships(), BytesOf(s1) + BytesOf(s2));
}

TEST_F(ShipEditorTest, AvailabilityTexts) {
  const struct {
    int16_t value;
    const char* text;
    uint8_t attr;
  } cases[] = {{0, "Normal", 4}, {1, "Alliance Members Only", 15}, {2, "Maraken Only", 4},
               {3, "Unknown", 11}, {-1, "Unknown", 11}};
  for (const auto& c : cases) {
    ShipRecord s = s1;
    s.Set(ship::Availability, c.value);
    WriteShips({s});
    machine.reads = 0;
    machine.onRead = nullptr;
    AtRead(1, [&] {
      EXPECT_EQ(Row(23), std::string("  (H) Ship Availablity (0,1,2) is ") + c.text) << c.value;
      EXPECT_EQ(AttrAt(35, 23), c.attr) << c.value;
    });
    Edit("Q");
  }
}

// Each edit key on model 2 of 3, then Q: the file holds model 2 with exactly
// the field's bytes changed.  While the field is open it stands at its
// column and row, light cyan on blue, maxLen + 1 columns wide.
TEST_F(ShipEditorTest, EachFieldAtItsPlaceWithItsStorage) {
  const std::string model35 = "Imperial Dreadnought of the Far Rim";  // 35 characters
  const struct {
    std::string keys;  // after the edit key, up to Enter
    char key;
    int column, row, width;
    size_t offset;
    std::string bytes;  // what the field's bytes become
  } cases[] = {
      {model35, '3', 21, 9, 40, 29, std::string(1, '\x1e') + model35.substr(0, 30)},
      {"NEWPIC", '4', 42, 10, 8, 85, "\x06NEWPIC"},
      {"77", '5', 21, 11, 2, 0, std::string("\x4d\x00", 2)},
      {"<o>", '6', 23, 12, 8, 60, "\x03<o>"},
      {"9999", '7', 20, 13, 4, 94, std::string("\x0f\x27\x00\x00", 4)},
      {"1234567890", '8', 20, 14, 10, 98, "\xd2\x02\x96\x49"},
      {"2147483647", '9', 19, 15, 10, 106, "\xff\xff\xff\x7f"},
      {"250", 'a', 21, 16, 3, 110, std::string("\xfa\x00\x00\x00", 4)},
      {"70000", 'b', 45, 17, 10, 114, std::string("\x70\x11\x01\x00", 4)},
      {"65536", 'C', 44, 18, 10, 118, std::string("\x00\x00\x01\x00", 4)},
      {"999", 'd', 21, 19, 3, 122, std::string("\xe7\x03\x00\x00", 4)},
      {"300", 'E', 24, 20, 10, 102, std::string("\x2c\x01\x00\x00", 4)},
      {"4000000", 'f', 16, 21, 10, 81, std::string("\x00\x09\x3d\x00", 4)},
      {"16777216", 'G', 32, 22, 10, 142, std::string("\x00\x00\x00\x01", 4)},
      {"12", 'h', 35, 23, 2, 11, std::string("\x0c\x00", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("key ") + c.key);
    WriteShips({s1, s2, s3});
    machine.reads = 0;
    machine.onRead = nullptr;
    AtRead(3, [&] {  // "]", the key, then the field waits for its first key
      EXPECT_EQ(Cursor(), std::make_pair(c.column, c.row));
      EXPECT_EQ(AttrAt(c.column, c.row), 0x1B);
      EXPECT_EQ(AttrAt(c.column + c.width, c.row), 0x1B);
      EXPECT_NE(AttrAt(c.column + c.width + 1, c.row), 0x1B);
    });
    Edit(std::string("]") + c.key + c.keys + "\rQ");
    std::string expected = BytesOf(s2);
    expected.replace(c.offset, c.bytes.size(), c.bytes);
    EXPECT_EQ(Ships(), BytesOf(s1) + expected + BytesOf(s3));
  }
}

TEST_F(ShipEditorTest, AFieldKeepsWhatWasTypedOnScreenUntilTheNextDrawing) {
  WriteShips({s1});
  AtRead(7, [&] { EXPECT_EQ(Row(21), "  (F) Price is 5555"); });  // F does not redraw
  AtRead(10, [&] {                                                 // H does
    EXPECT_EQ(Row(21), "  (F) Price is 5,555");
    EXPECT_EQ(Row(23), "  (H) Ship Availablity (0,1,2) is Alliance Members Only");
  });
  AtRead(11, [&] { EXPECT_EQ(Row(21), "  (F) Price is 5,555"); });
  Edit("F5555\r" "H1\r" "2" "Q");
}

TEST_F(ShipEditorTest, EscapeAndTwoOnlyRedraw) {
  WriteShips({s1, s2}, "tail");
  const std::string before = Ships();
  TextScreen::Image drawn{};
  const auto scribble = [&] {
    screen.GotoXY(40, 12);
    screen.Write('X');  // a stray mark that only a redraw removes
  };
  AtRead(1, scribble);
  AtRead(2, [&] {  // after 2
    EXPECT_EQ(Row(12), "  (6) Ship looks like -=>1");
    drawn = screen.SaveImage();
    scribble();
  });
  AtRead(3, [&] { EXPECT_EQ(screen.SaveImage(), drawn); });  // after Escape
  Edit("2" + kEsc + "Q");
  EXPECT_EQ(Ships(), before);
}

TEST_F(ShipEditorTest, PagesToTheEndsWithoutWrapAroundAndStillWrites) {
  WriteShips({s1, s2, s3}, "partial");
  std::vector<std::string> lines;
  machine.onRead = [&] { lines.push_back(ShipLine() + " " + Row(9).substr(20)); };
  // [ on model 1 stays; ] ] ] to the last and past it; a change on the last
  // model is written by ] and shown again from the file.
  Edit("[" "]]]" "F42\r]" "[Q");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Currently editting ship # 1 of 3 Model 1", "Currently editting ship # 1 of 3 Model 1",
                       "Currently editting ship # 2 of 3 Model 2", "Currently editting ship # 3 of 3 Model 3",
                       "Currently editting ship # 3 of 3 Model 3", "Currently editting ship # 3 of 3 Model 3",
                       "Currently editting ship # 3 of 3 Model 3", "Currently editting ship # 3 of 3 Model 3",
                       "Currently editting ship # 3 of 3 Model 3", "Currently editting ship # 3 of 3 Model 3",
                       "Currently editting ship # 2 of 3 Model 2"}));
  EXPECT_EQ(Row(21), "  (F) Price is 2,469,134");  // model 2 shown after [
  ShipRecord changed = s3;
  changed.Set(ship::Price, 42);
  EXPECT_EQ(Ships(), BytesOf(s1) + BytesOf(s2) + BytesOf(changed) + "partial");
}

TEST_F(ShipEditorTest, AppendFromTheMiddleTakesTheUnsavedModel) {
  WriteShips({s1, s2, s3, s4, s5});
  ShipRecord changed = s3;
  changed.Set(ship::Price, 999);
  AtRead(9, [&] {  // after 1
    EXPECT_EQ(ShipLine(), "Currently editting ship # 3 of 6");
    EXPECT_EQ(Row(21), "  (F) Price is 999");
    EXPECT_EQ(Ships(), BytesOf(s1) + BytesOf(s2) + BytesOf(s3) + BytesOf(s4) + BytesOf(s5) + BytesOf(changed));
  });
  Edit("]]F999\r1Q");
  EXPECT_EQ(Ships(), BytesOf(s1) + BytesOf(s2) + BytesOf(changed) + BytesOf(s4) + BytesOf(s5) + BytesOf(changed));
  EXPECT_EQ(app.game.shipCount, 6);
}

TEST_F(ShipEditorTest, AppendOverATrailingPartialRecord) {
  WriteShips({s1}, "partial");
  Edit("1]Q");
  EXPECT_EQ(Ships(), BytesOf(s1) + BytesOf(s1));
}

TEST_F(ShipEditorTest, SwapTakesTheUnsavedModel) {
  WriteShips({s1, s2, s3, s4, s5});
  ShipRecord changed = s2;
  changed.Set(ship::Price, 4242);
  AtRead(11, [&] {  // after the swap
    EXPECT_EQ(ShipLine(), "Currently editting ship # 2 of 5");
    EXPECT_EQ(Row(9), "  (3) Ship model is Model 4");
    EXPECT_EQ(Ships(), BytesOf(s1) + BytesOf(s4) + BytesOf(s3) + BytesOf(changed) + BytesOf(s5));
  });
  Edit("]F4242\rI4\rQ");
  EXPECT_EQ(Ships(), BytesOf(s1) + BytesOf(s4) + BytesOf(s3) + BytesOf(changed) + BytesOf(s5));
}

TEST_F(ShipEditorTest, SwapWithNothingOrWithItself) {
  WriteShips({s1, s2, s3});
  std::vector<std::string> models;
  machine.onRead = [&] { models.push_back(Row(9).substr(20)); };
  // 0 and Escape at the prompt change nothing (the unsaved price stays
  // unsaved); the model's own number writes it with its changes.
  Edit("]F7\r" "I0\r" "I" + kEsc + "F8\r" "I2\r" "[Q");
  ShipRecord changed = s2;
  changed.Set(ship::Price, 8);
  EXPECT_EQ(Ships(), BytesOf(s1) + BytesOf(changed) + BytesOf(s3));
  EXPECT_EQ(models.back(), "Model 1");
}

TEST_F(ShipEditorTest, ANumberPastTheLastModelStopsBeforeAnythingIsWritten) {
  WriteShips({s1, s2, s3});
  const std::string before = Ships();
  const int64_t start = machine.MonotonicMs();
  machine.Type("]F5\rI9\r");
  ExpectStop([&] { ShipEditor(app); });
  EXPECT_GE(machine.MonotonicMs() - start, 3000);
  EXPECT_EQ(Ships(), before);
  EXPECT_NE(transcript.find("  ERROR 100 with file SHIP.DAT Disk read error\n"), std::string::npos);
  EXPECT_EQ(TempGameDir::ReadFile("ERROR.LOG"), "3:07 PM ON 06-21    ERROR 100 with file SHIP.DAT Disk read error\r\n");
}

TEST_F(ShipEditorTest, AnEmptyDatabaseStopsAtTheFirstRead) {
  WriteShips({});
  ExpectStop([&] { ShipEditor(app); });
  EXPECT_EQ(Ships(), "");
  EXPECT_NE(transcript.find("ERROR 100 with file SHIP.DAT"), std::string::npos);
}

}  // namespace
}  // namespace vosk
