/*
 * Loads and stores GAME.DAT and reads the day counter in TIME.DAT. A read puts the same image into
 * both game.settings and game.settingsOnDisk. A save then merges only the spans where the two
 * differ into the file. After a successful commit or create, settingsOnDisk is set equal to
 * settings, so the next save compares against what is now on disk. TIME.DAT's first line is parsed
 * by hand as a signed 32-bit number.
 */
#include "data/game_settings_file.hpp"

#include <string>

#include "console/file_helpers.hpp"
#include "data/record_file.hpp"
#include "fileio/replace_file.hpp"
#include "fileio/retry.hpp"
#include "fileio/shared_text.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr int kInvalidNumericFormat = 106;

// Views the settings image as raw characters without copying it. The view is valid only while
// game.settings keeps the same buffer.
std::string_view SettingsBytes(const Game& game) {
  const auto& bytes = game.settings.Bytes();
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A new GAME.DAT is a create, never a replace: it is linked in whole only
// where no file of that name exists.
int CreateSettingsFile(Game& game) {
  SetShareMode(game.files, ShareMode::WriteExclusive);
  return RetryWhileLocked(game.files, kGameDat, [&] {
    return ReplaceFile(game.InDir(kGameDat), SettingsBytes(game), ReplaceMode::CreateOnly);
  });
}

}  // namespace

void ReadGameSettings(Game& game) {
  SetShareMode(game.files, ShareMode::ReadDenyNone);
  dos::File f;
  CheckDosResult(
      RetryWhileLocked(game.files, kGameDat, [&] { return OpenRecordFile(game.files, game.InDir(kGameDat), f); }));
  GameSettings::Image image;
  CheckDosResult(dos::ReadRecord(f, image.data(), image.size()));
  // Both copies get the same image, so a save made straight after reading finds no differing span
  // and writes nothing.
  game.settings.Bytes() = image;
  game.settingsOnDisk.Bytes() = image;
}

void QueueGameSettings(WriteTransaction& tx, const Game& game) {
  // The merge starts at offset 0 because the whole file is the one settings record. settingsOnDisk
  // is the base, settings is the new image, and MergeSpans gives the units they are compared in.
  tx.Merge(game.InDir(kGameDat), 0, RecordBytes(game.settingsOnDisk), RecordBytes(game.settings),
           MergeSpans(game.settings));
}

void SaveGameSettings(Game& game) {
  WriteTransaction tx(game.files, game.programDir);
  QueueGameSettings(tx, game);
  CommitOrThrow(tx);
  // This runs only once CommitOrThrow has returned. A failed commit throws first, which leaves the
  // old base in place for a later save.
  game.settingsOnDisk = game.settings;
}

bool CreateGameSettings(Game& game) {
  const int rc = CreateSettingsFile(game);
  // An existing GAME.DAT is the one failure handed back to the caller as false. Every other
  // nonzero code ends the program through CheckDosResult.
  if (rc == kFileExists) return false;
  CheckDosResult(rc);
  game.settingsOnDisk = game.settings;
  return true;
}

int32_t ReadTimeDat(Game& game) {
  if (!FileExists(game.files, kTimeDat)) return 0;
  SharedText t;
  AssignShared(t, kTimeDat);
  CheckDosResult(RetryWhileLocked(game.files, kTimeDat, [&] { return OpenRead(game.files, t); }));
  const std::string line = ReadLine(t);
  Close(game.files, t);

  // The day counter is one whole number on the first line, blanks around it
  // allowed; anything else on that line is not a day counter.
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i == line.size()) return 0;
  bool negative = false;
  if (line[i] == '-' || line[i] == '+') negative = line[i++] == '-';
  int64_t v = 0;
  size_t digits = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
    v = v * 10 + (line[i] - '0');
    // The check runs after each digit, so v can never overflow int64. INT32_MAX + 1 is still let
    // through here because its negative, INT32_MIN, fits: "-2147483648" returns INT32_MIN, while
    // "2147483648" is caught at the final check.
    if (v > int64_t{INT32_MAX} + 1) throw RunError{kInvalidNumericFormat};
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // A lone sign with no digits, or text left after the trailing blanks such as "12 a", is error
  // 106.
  if (digits == 0 || i < line.size()) throw RunError{kInvalidNumericFormat};
  if (negative) v = -v;
  if (v > INT32_MAX) throw RunError{kInvalidNumericFormat};
  return static_cast<int32_t>(v);
}

}  // namespace vosk
