// TIME.DAT's day counter: one whole number on the first line, blanks around
// it allowed; anything else is run-time error 106.
#include <gtest/gtest.h>

#include "data/game_settings_file.hpp"
#include "platform/program_end.hpp"
#include "support/fake_machine.hpp"
#include "support/game_dir.hpp"

namespace vosk {
namespace {

using namespace vosk::testing;

TEST(TimeDat, OneWholeNumberOrRunTimeError106) {
  // -1 only marks the failing cases; no valid case expects -1, so the marker is never mistaken for
  // a value.
  constexpr int kBad = -1;
  // Only the first line is read, so the 7 in the second case is ignored. Blanks and tabs around
  // the number are allowed, and an empty line counts as 0. 2147483648 is one past the int32
  // maximum.
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"42\r\n", 42},          {"  42  \r\n7\r\n", 42}, {"\t-7\t\r\n", -7},  {"+5", 5},
      {"\r\n", 0},             {"2147483647", 2147483647}, {"-2147483648", -2147483648LL},
      {"12x\r\n", kBad},       {"12 x\r\n", kBad},     {"x12\r\n", kBad},   {"1 2\r\n", kBad},
      {"-\r\n", kBad},         {"soon\r\n", kBad},     {"2147483648", kBad},
  };
  for (const auto& c : cases) {
    // Each case gets its own directory and Game, so no case's TIME.DAT is seen by the next.
    TempGameDir dir;
    FakeMachine machine;
    Game game(machine, dir.Dir());
    TempGameDir::WriteFile("TIME.DAT", c.text);
    if (c.value == kBad) {
      try {
        ReadTimeDat(game);
        ADD_FAILURE() << c.text;
      } catch (const RunError& e) {
        EXPECT_EQ(e.number, 106) << c.text;
      }
    } else {
      EXPECT_EQ(ReadTimeDat(game), c.value) << c.text;
    }
  }
}

TEST(TimeDat, MissingIsDayZero) {
  TempGameDir dir;
  FakeMachine machine;
  Game game(machine, dir.Dir());
  // With no TIME.DAT present, the count is 0 and no run-time error is raised.
  EXPECT_EQ(ReadTimeDat(game), 0);
}

}  // namespace
}  // namespace vosk
