// The NPC editor in a real terminal: open the NPCs, rewrite the first one's
// Boast text, leave, and find the new text in ENEMIES.DAT with every other
// byte as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/game_dir.hpp"
#include "tmux.hpp"

namespace vosk {
namespace {

using e2e::Tmux;
using testing::TempGameDir;

constexpr size_t kNpcSize = 1309;
constexpr size_t kNameAt = 0, kBoastAt = 62;

constexpr size_t kOtherTextsAt[] = {223, 464, 625, 786};  // Friend, UnderFire, Run, Running

// An NPC record by hand: noise everywhere, a name (string[30] at 0), a
// Boast text (string[160] at 62) and the other four texts empty.
std::string Npc(char noise, const std::string& name, const std::string& boast) {
  std::string r(kNpcSize, noise);
  for (size_t at : kOtherTextsAt) r[at] = 0;
  r[kNameAt] = static_cast<char>(name.size());
  r.replace(kNameAt + 1, name.size(), name);
  r[kBoastAt] = static_cast<char>(boast.size());
  r.replace(kBoastAt + 1, boast.size(), boast);
  return r;
}

TEST(NpcEditInTmux, RewritesABoastText) {
  VOSK_REQUIRE_TMUX();
  TempGameDir dir;
  const std::string boast = "I have flown further than you have dreamt, and I have the scars to show it, pilot!!!";  // 84
  ASSERT_EQ(boast.size(), 84u);
  const std::string n1 = Npc('\x11', "Captain Vex", boast), n2 = Npc('\x22', "Mother Oru", "Hm.");
  TempGameDir::WriteFile(dir.Path() / "ENEMIES.DAT", n1 + n2);
  TempGameDir::WriteFile(dir.Path() / "PLANETS.DAT", "");

  Tmux t({e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir.Dir()));
  ASSERT_TRUE(e2e::PastFirstRunToMenu(t));
  t.SendText("n");
  ASSERT_TRUE(t.WaitForText("EDITTING NPC 1 OF 2"));
  EXPECT_EQ(t.Row(14), boast.substr(0, 80));
  EXPECT_EQ(t.Row(15), boast.substr(80));

  // H: the Boast's first half is retyped, its second half kept, and Enter
  // through the other four texts.
  t.SendText("h");
  ASSERT_TRUE(t.WaitForRow(14, boast.substr(0, 80)));
  t.SendText("Fear the Vex");
  t.SendKey("Enter");
  for (int i = 0; i < 9; ++i) t.SendKey("Enter");
  t.SendText("q");
  ASSERT_TRUE(t.WaitForRow(10, "√ (N)PC Editor"));
  t.SendText("q");
  ASSERT_EQ(t.WaitExit(), 0);

  const std::string written = TempGameDir::ReadFile(dir.Path() / "ENEMIES.DAT");
  ASSERT_EQ(written.size(), 2 * kNpcSize);
  const std::string newBoast = "Fear the Vex" + std::string(68, ' ') + boast.substr(80);
  EXPECT_EQ(written.substr(kBoastAt + 1, static_cast<size_t>(static_cast<uint8_t>(written[kBoastAt]))), newBoast);
  std::string expected = n1;
  expected[kBoastAt] = static_cast<char>(newBoast.size());
  expected.replace(kBoastAt + 1, newBoast.size(), newBoast);
  // The other four texts are empty and come back as 80 blanks each.
  for (size_t at : kOtherTextsAt) {
    expected[at] = 80;
    expected.replace(at + 1, 80, std::string(80, ' '));
  }
  EXPECT_EQ(written, expected + n2);
}

}  // namespace
}  // namespace vosk
