/*
 * Produces the program's screens by running its own code against a scripted keyboard.
 * ScratchGameDir seeds a temporary game directory and makes it current. Run wires a TextScreen, a
 * ScriptMachine, a Console and an App together and runs voskset until the script is used up.
 * Callers then pick frames from the snapshots taken at each key wait. FullScreenPicture skips the
 * app and draws one library screen straight onto a cleared screen.
 */
#include "bench/real_screens.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "config/app.hpp"
#include "console/console.hpp"
#include "console/library_screen.hpp"
#include "data/game_settings.hpp"
#include "data/planet_record.hpp"
#include "platform/cp437.hpp"
#include "platform/machine.hpp"

namespace vosk::bench {
namespace {

namespace fs = std::filesystem;

// Thrown by ReadKey when the script is used up, to unwind out of RunVoskset; Run catches it.
struct Done {};

// A keyboard that types a script and keeps a copy of the screen each time
// the program waits for a key (not for the second byte of an extended key).
class ScriptMachine : public Machine {
 public:
  ScriptMachine(const TextScreen& screen, std::string keys) : screen_(screen), keys_(std::move(keys)) {}
  uint8_t ReadKey() override {
    // The snapshot is taken before a key is handed out, so frame 0 is the screen at the first
    // wait; the second byte of an extended key adds no frame.
    if (!secondByte_) frames.push_back(screen_);
    if (next_ >= keys_.size()) throw Done{};
    const auto k = static_cast<uint8_t>(keys_[next_++]);
    secondByte_ = k == 0;
    return k;
  }
  bool KeyWaiting() override { return false; }
  // Time is a counter that Delay advances, so waits take no real time.
  void Delay(int ms) override { now_ += ms; }
  int64_t MonotonicMs() override { return now_; }
  TimeOfDay Now() override { return TimeOfDay{12, 0, 0, 0, 2026, 6, 21}; }

  std::vector<TextScreen> frames;

 private:
  const TextScreen& screen_;
  std::string keys_;
  size_t next_ = 0;
  bool secondByte_ = false;
  int64_t now_ = 0;
};

std::vector<TextScreen> Run(ScratchGameDir& dir, const std::string& keys, TextScreen* last = nullptr) {
  TextScreen screen;
  ScriptMachine machine(screen, keys);
  Console con(screen, machine);
  App app(con, dir.Dir());
  try {
    RunVoskset(app);
  } catch (const Done&) {
  }
  if (last) *last = screen;
  return machine.frames;
}

// UTF-8 text to CP437 bytes (characters without one become '?').
std::string ToCp437(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // The length comes from the lead byte, and each continuation byte adds six bits, stopping at
    // the end of the string; é (C3 A9) gives 0x03 << 6 | 0x29 = 0xE9.
    const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
    i += len;
    out += static_cast<char>(UnicodeToCp437(cp).value_or('?'));
  }
  return out;
}

}  // namespace

ScratchGameDir::ScratchGameDir() {
  old_ = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "vosk-bench-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  // Stays current until the destructor, which goes back to old_ and deletes the directory,
  // ignoring errors.
  fs::current_path(dir_);
  GameSettings s;
  SetGameDefaults(s);
  Write("GAME.DAT", std::string(s.Bytes().begin(), s.Bytes().end()));
  Write("SHIP.DAT", std::string(146, '\0'));
  Write("PLANETS.DAT", "");
  Write("ENEMIES.DAT", "");
}

ScratchGameDir::~ScratchGameDir() {
  std::error_code ec;
  fs::current_path(old_, ec);
  fs::remove_all(dir_, ec);
}

void ScratchGameDir::Write(const std::string& name, const std::string& bytes) {
  std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
}

MainMenuRun RunMainMenu() {
  ScratchGameDir dir;
  MainMenuRun run;
  // A std::string of length 3 keeps the leading zero: an extended key as two bytes, then Q. Frame
  // 0 is the menu, frame 1 is the wait after the extended key, and run.leaving is the screen left
  // when the script ran out.
  auto frames = Run(dir, std::string("\0\x50Q", 3), &run.leaving);
  if (frames.size() < 2) throw std::runtime_error("the main menu was not shown");
  run.menu = frames[0];
  run.moved = frames[1];
  return run;
}

TextScreen PlanetEditorFirstFrame() {
  ScratchGameDir dir;
  std::string planets;
  for (int n = 1; n <= 3; ++n) {
    PlanetRecord p;
    using namespace planet;
    p.Set(Name, "Haven's Rest " + std::to_string(n));
    for (int i = 1; i <= 5; ++i) p.Set(Description, i, "A quiet world of terraces and rain, line " + std::to_string(i));
    p.Set(TradeCenterName, "Port Meridian");
    p.Set(TraderLooks, "a tall woman in a grey coat");
    p.Set(TraderName, "Ilsa Varro");
    for (int i = 1; i <= 40; ++i) p.Set(TradeRates, i, static_cast<int16_t>(90 + i));
    p.Set(Population, 125000 * n);
    p.Set(Army, 800 * n);
    p.Set(GraphicNumber, n);
    planets.append(p.Bytes().begin(), p.Bytes().end());
  }
  dir.Write("PLANETS.DAT", planets);
  // frames[1] is the screen at the wait after P.
  auto frames = Run(dir, "P");
  if (frames.size() < 2) throw std::runtime_error("the planet editor was not shown");
  return frames[1];
}

TextScreen FullScreenPicture() {
  ScratchGameDir dir;
  std::string lines;
  int count = 0;
  for (int n = 1; n <= 12 && count < 22; ++n) {
    std::ifstream in(std::string(VOSK_SOURCE_DIR "/demo/universe/pictures/P") + std::to_string(n) + ".txt");
    // Collects up to 22 lines across P1.txt to P12.txt, each turned into CP437 and ended with CR
    // LF; a missing file just adds nothing.
    for (std::string line; count < 22 && std::getline(in, line); ++count) lines += ToCp437(line) + "\r\n";
  }
  if (count < 22) throw std::runtime_error("the demo pictures were not found");
  dir.Write("PLGRAPH.DAT", "@#P1\r\n" + lines + "@#\r\n");
  TextScreen screen;
  ScriptMachine machine(screen, "");
  Console con(screen, machine);
  Game game(machine, dir.Dir());
  screen.SetAttr(0x07);
  screen.ClrScr();
  ShowLibraryScreen(con, game.files, "P1", game.InDir("PLGRAPH.DAT"), false);
  return screen;
}

}  // namespace vosk::bench
