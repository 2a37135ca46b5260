// Each data file, as random bytes: read it the way the programs read it,
// write it back the way they write it, read it again.
//
// Record files (PLANETS.DAT, SHIP.DAT, TRADER.DAT, ENEMIES.DAT): every whole
// record read and written back leaves the file byte for byte as it was,
// partial record at the end included; an append (where the programs append)
// puts one whole record after the whole ones, over the partial one.
// GAME.DAT: read, saved, read again: the first 2020 bytes stay, the file is
// exactly one record.  NODEn.DAT and MAIL\IGMn.DAT: read, rewritten, read
// again gives the same lines, and a second rewrite the same bytes.
// TIME.DAT: the day counter, where it is a number, is read as that number.
//
// Built once per file (VOSK_RECORD_<kind>); the input is the file's bytes.
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "config/app.hpp"
#include "data/game_settings_file.hpp"
#include "data/igm_file.hpp"
#include "data/node_file.hpp"
#include "data/planet_file.hpp"
#include "data/ship_file.hpp"
#include "data/trader_files.hpp"
#include "fileio/file_state.hpp"
#include "harness.hpp"
#include "platform/dos_file.hpp"

using namespace vosk;
using namespace vosk::fuzz;

namespace {

constexpr int kMaxRecords = 4;  // records read and written back per run

struct Run {
  GameDir gameDir;
  std::string dir = gameDir.Path();
  World w;
  App app{w.con, dir};
  Game& game = app.game;
};

// Writes a record image through its own exclusive open, as the editors'
// write-backs do.
template <class R>
void WriteRecordBack(Game& game, const char* name, int n, const R& record) {
  SetShareMode(game.files, ShareMode::WriteExclusive);
  dos::File f;
  CheckDosResult(OpenRecordFile(game.files, game.InDir(name), f));
  CheckDosResult(dos::SeekRecord(f, n - 1, R::kSize));
  CheckDosResult(dos::WriteRecord(f, record.Bytes().data(), R::kSize));
  CheckDosResult(dos::Close(f));
}

// Reads an NPC record as the NPC editor does.
[[maybe_unused]] void ReadNpc(Game& game, int n) {
  SetShareMode(game.files, ShareMode::ReadDenyNone);
  dos::File f;
  CheckDosResult(OpenRecordFile(game.files, game.InDir(kEnemiesDat), f));
  CheckDosResult(dos::SeekRecord(f, n - 1, NpcRecord::kSize));
  CheckDosResult(dos::ReadRecord(f, game.currentNpc.Bytes().data(), NpcRecord::kSize));
  CheckDosResult(dos::Close(f));
}

// The record-file round trip; `read`, `write` and `append` work on record n
// (append: after the whole records) through the programs' own functions.
template <class R, class Read, class Write, class Append>
void RecordRoundTrip(const std::string& bytes, const char* name, R& current, Read read, Write write, Append append) {
  Run run;
  WriteFile(name, bytes);
  const int whole = static_cast<int>(bytes.size() / R::kSize);
  RunChecks checks;
  for (int n = 1; n <= std::min(whole, kMaxRecords); ++n) {
    const auto at = static_cast<size_t>(n - 1) * R::kSize;
    FUZZ_CHECK(Guarded([&] { read(run, n); }) == Ended::Returned, "reading record " + std::to_string(n));
    FUZZ_CHECK(std::memcmp(current.Bytes().data(), bytes.data() + at, R::kSize) == 0,
               "record " + std::to_string(n) + " read differently from the file");
    FUZZ_CHECK(Guarded([&] { write(run, n); }) == Ended::Returned, "writing record " + std::to_string(n));
  }
  FUZZ_CHECK(ReadFile(name) == bytes, "writing the records back changed the file");
  if (whole >= 1) {
    FUZZ_CHECK(Guarded([&] { read(run, 1); }) == Ended::Returned, "reading record 1 again");
    bool appended = false;
    FUZZ_CHECK(Guarded([&] { appended = append(run); }) == Ended::Returned, "appending");
    if (appended) {
      const std::string after = ReadFile(name).value_or("");
      const size_t wholeBytes = static_cast<size_t>(whole) * R::kSize;
      FUZZ_CHECK(after.size() == wholeBytes + R::kSize, "the append is one record after the whole ones");
      FUZZ_CHECK(after.compare(0, wholeBytes, bytes, 0, wholeBytes) == 0, "the append changed a whole record");
      FUZZ_CHECK(after.compare(wholeBytes, R::kSize, bytes, 0, R::kSize) == 0, "the appended record is not record 1");
    }
  } else {
    // Too short for one record: reading record 1 fails without a crash.
    Guarded([&] { read(run, 1); });
    FUZZ_CHECK(ReadFile(name) == bytes, "a failed read changed the file");
  }
  checks.Finish();
}

// What a file's contents mean: the node lines as they are; the IGM slots
// with a name, in order (a line without a name takes a slot when read but
// is not written).
[[maybe_unused]] const NodeLines& Normal(const NodeLines& lines) { return lines; }
[[maybe_unused]] std::vector<IgmSlot> Normal(const IgmSlots& slots) {
  std::vector<IgmSlot> named;
  for (const IgmSlot& s : slots)
    if (!s.IsEmpty()) named.push_back(s);
  return named;
}

// Text files read, rewritten and read again.
template <class T, class Read, class Write>
void TextRoundTrip(const std::string& bytes, const std::string& name, Read read, Write write) {
  Run run;
  WriteFile(name, bytes);
  RunChecks checks;
  T first{}, second{};
  if (Guarded([&] { read(run, first); }) != Ended::Returned) {
    checks.Finish();
    return;
  }
  FUZZ_CHECK(Guarded([&] { write(run, first); }) == Ended::Returned, "rewriting " + name);
  const auto written = ReadFile(name);
  FUZZ_CHECK(Guarded([&] { read(run, second); }) == Ended::Returned, "reading " + name + " again");
  FUZZ_CHECK(Normal(first) == Normal(second), "what was written reads back differently");
  FUZZ_CHECK(Guarded([&] { write(run, second); }) == Ended::Returned, "rewriting " + name + " again");
  FUZZ_CHECK(ReadFile(name) == written, "a second rewrite gives other bytes");
  checks.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
#if defined(VOSK_RECORD_planets)
  PlanetRecord seen;
  RecordRoundTrip(
      bytes, kPlanetsDat, seen,
      [&](Run& r, int n) {
        ReadPlanetRecord(r.w.con, r.game, n);
        seen = r.game.currentPlanet;
      },
      [](Run& r, int n) {
        dos::File f;
        if (OpenPlanetFile(r.w.con, r.game, r.game.InDir(kPlanetsDat), ShareMode::WriteExclusive, f,
                           PlanetFailure::Open) != 0)
          Fail("PLANETS.DAT held");
        WritePlanetAt(r.w.con, r.game, f, n, PlanetFailure::Read);  // closes f, writes through its own open
      },
      [](Run& r) {
        AppendPlanetRecord(r.game);
        return true;
      });
#elif defined(VOSK_RECORD_ship)
  ShipRecord seen;
  RecordRoundTrip(
      bytes, kShipDat, seen,
      [&](Run& r, int n) {
        ReadShipRecord(r.w.con, r.game, n);
        seen = r.game.currentShip;
      },
      [](Run& r, int n) { WriteShipRecord(r.game, n); },
      [](Run& r) {
        CountShipRecords(r.game);
        AppendShipRecord(r.game);
        return true;
      });
#elif defined(VOSK_RECORD_trader)
  PlayerRecord seen;
  RecordRoundTrip(
      bytes, kTraderDat, seen,
      [&](Run& r, int n) {
        CountPlayerRecords(r.w.con, r.game);
        FUZZ_CHECK(r.game.playerCount == static_cast<int>(bytes.size() / PlayerRecord::kSize), "player count");
        ReadPlayerRecord(r.w.con, r.game, n);
        seen = r.game.currentPlayer;
      },
      [](Run& r, int n) { WriteRecordBack(r.game, kTraderDat, n, r.game.currentPlayer); },
      [](Run&) { return false; });  // players are never appended here
#elif defined(VOSK_RECORD_enemies)
  NpcRecord seen;
  RecordRoundTrip(
      bytes, kEnemiesDat, seen,
      [&](Run& r, int n) {
        ReadNpc(r.game, n);
        seen = r.game.currentNpc;
      },
      [](Run& r, int n) { WriteRecordBack(r.game, kEnemiesDat, n, r.game.currentNpc); },
      [](Run& r) {
        AppendNpcRecord(r.game);
        return true;
      });
#elif defined(VOSK_RECORD_game)
  Run run;
  WriteFile(kGameDat, bytes);
  RunChecks checks;
  if (Guarded([&] { ReadGameSettings(run.game); }) == Ended::Returned) {
    FUZZ_CHECK(bytes.size() >= GameSettings::kSize, "a short GAME.DAT was read");
    FUZZ_CHECK(Guarded([&] { SaveGameSettings(run.game); }) == Ended::Returned, "saving GAME.DAT");
    // Nothing was changed, so nothing is written: bytes past the settings
    // included, the file stays as it was.
    FUZZ_CHECK(ReadFile(kGameDat) == bytes, "saving an unchanged GAME.DAT changed the file");
    const GameSettings first = run.game.settings;
    FUZZ_CHECK(Guarded([&] { ReadGameSettings(run.game); }) == Ended::Returned, "reading GAME.DAT again");
    FUZZ_CHECK(run.game.settings == first, "GAME.DAT read back differently");
  } else {
    FUZZ_CHECK(bytes.size() < GameSettings::kSize, "a whole GAME.DAT was refused");
    FUZZ_CHECK(ReadFile(kGameDat) == bytes, "a refused GAME.DAT was changed");
  }
  checks.Finish();
#elif defined(VOSK_RECORD_node)
  TextRoundTrip<NodeLines>(
      bytes, NodeFileName(1), [](Run& r, NodeLines& l) { ReadNodeFile(r.game.files, r.dir, 1, l); },
      [](Run& r, const NodeLines& l) {
        WriteNodeFile(r.game.files, r.dir, 1, l);
        const std::string text = ReadFile(NodeFileName(1)).value_or("");
        size_t lines = 0;
        for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
          FUZZ_CHECK(end - at <= kNodeLineLength, "a node line longer than 50");
        FUZZ_CHECK(lines == kNodeLineCount, "a node file of " + std::to_string(lines) + " lines");
      });
#elif defined(VOSK_RECORD_igm)
  TextRoundTrip<IgmSlots>(
      bytes, "MAIL/IGM1.DAT", [](Run& r, IgmSlots& s) { ReadIgmSlots(r.game.files, IgmFileName(1), s); },
      [](Run& r, const IgmSlots& s) {
        // A list that filled no slot is deleted by the reader; the rewrite
        // needs the MAIL directory, which belongs to the installation.
        RewriteIgmFile(r.game.files, IgmFileName(1), s);
        for (const IgmSlot& slot : s) {
          FUZZ_CHECK(slot.Name.size() <= kIgmNameMax && slot.Path.size() <= kIgmPathMax &&
                         slot.Special.size() <= kIgmSpecialMax,
                     "an IGM field too long");
        }
      });
#elif defined(VOSK_RECORD_time)
  Run run;
  WriteFile(kTimeDat, bytes);
  RunChecks checks;
  int32_t value = 0;
  const Ended ended = Guarded([&] { value = ReadTimeDat(run.game); });
  // A first line that is nothing but an optional minus and digits within
  // 32 bits is that number.
  std::string line = bytes.substr(0, bytes.find_first_of("\r\n\x1a"));
  int32_t expected = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), expected);
  if (!line.empty() && ec == std::errc() && end == line.data() + line.size()) {
    FUZZ_CHECK(ended == Ended::Returned && value == expected, "TIME.DAT " + line + " read as " + std::to_string(value));
    // The game writes the counter back as a line of its own; it reads back.
    WriteFile(kTimeDat, std::to_string(value) + "\r\n");
    int32_t again = 0;
    FUZZ_CHECK(Guarded([&] { again = ReadTimeDat(run.game); }) == Ended::Returned && again == value, "TIME.DAT again");
  }
  checks.Finish();
#else
#error "VOSK_RECORD_<kind> names the file"
#endif
  return 0;
}
