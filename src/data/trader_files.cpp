/*
 * Reads and counts TRADER.DAT players into the Game, and queues player and NPC changes on
 * TRADER.DAT and ENEMIES.DAT under game.InDir. Reads and counts open the bare file name with
 * ReadDenyWrite. A failure ends the program in one of three ways: a run-time error carrying the
 * DOS code, a ProgramStop raised by Halt after two console lines, or IoRetryStep giving up.
 */
#include "data/trader_files.hpp"

#include "console/error_log.hpp"
#include "console/screen_writer.hpp"
#include "data/record_file.hpp"
#include "fileio/retry.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr int32_t kCountTimeout = 300;  // hundredths of a second

// Shows both lines, then ends the program through ProgramStop with the given exit code; it never
// returns.
[[noreturn]] void Halt(Console& con, std::string_view what, std::string_view halting, int code) {
  ColorWriteLn(con, what);
  ColorWriteLn(con, halting);
  throw ProgramStop{code};
}

}  // namespace

void ReadPlayerRecord(Console& con, Game& game, int n) {
  SetShareMode(game.files, ShareMode::ReadDenyWrite);
  dos::File f;
  const int rc = RetryWhileLocked(game.files, kTraderDat, [&] { return OpenRecordFile(game.files, kTraderDat, f); });
  // A sharing conflict still left after the retries becomes a run-time error with its DOS code,
  // not the halt below.
  if (rc == dos::kAccessDenied) throw RunError{rc};  // still held when the sysop stopped waiting
  if (rc != dos::kOk) Halt(con, "TRADER.DAT not found!", "Halting!", 1);

  PlayerRecord::Image image;
  // Player 0 or below reads before the first record: that is a failed read,
  // as a player past the last one is.
  int read = dos::kReadFault;
  // For n < 1 the seek is skipped and kReadFault stands. Otherwise n = 0 would seek to byte -689.
  if (n >= 1) {
    // A seek failure here is a run-time error, not the halt.
    CheckDosResult(dos::SeekRecord(f, int64_t{n} - 1, PlayerRecord::kSize));
    read = RetryWhileLocked(game.files, kTraderDat, [&] { return dos::ReadRecord(f, image.data(), image.size()); });
  }
  if (read != dos::kOk) {
    // The file is closed before Halt because Halt throws.
    dos::Close(f);
    Halt(con, "An error occurred reading TRADER.DAT!", "Halting!!!", 0);
  }
  dos::Close(f);
  // currentPlayer changes only after a whole record has been read.
  game.currentPlayer.Bytes() = image;
}

void CountPlayerRecords(Console& con, Game& game) {
  SetShareMode(game.files, ShareMode::ReadDenyWrite);
  dos::File f;
  int64_t count = 0;
  IoRetryStep(con, game.files, kCountTimeout, kTraderDat, [&] { return OpenRecordFile(game.files, kTraderDat, f); });
  IoRetryStep(con, game.files, kCountTimeout, kTraderDat,
              [&] { return dos::RecordCount(f, PlayerRecord::kSize, count); });
  dos::Close(f);
  game.playerCount = static_cast<int>(count);
}

void AppendNpcRecord(Game& game) {
  WriteTransaction tx(game.files, game.programDir);
  QueueNpcAppend(tx, game, game.currentNpc);
  CommitOrThrow(tx);
}

void QueuePlayerRecord(WriteTransaction& tx, const Game& game, int n, const PlayerRecord& record) {
  // n counts from 1 and becomes index n - 1. The int64 widening keeps that subtraction from
  // overflowing int.
  QueueRecordWrite(tx, game.InDir(kTraderDat), int64_t{n} - 1, RecordBytes(record));
}

void QueuePlayerMerge(WriteTransaction& tx, const Game& game, int n, const PlayerRecord& base,
                      const PlayerRecord& mine) {
  QueueRecordMerge(tx, game.InDir(kTraderDat), int64_t{n} - 1, base, mine);
}

void QueueNpcRecord(WriteTransaction& tx, const Game& game, int n, const NpcRecord& record) {
  QueueRecordWrite(tx, game.InDir(kEnemiesDat), int64_t{n} - 1, RecordBytes(record));
}

void QueueNpcMerge(WriteTransaction& tx, const Game& game, int n, const NpcRecord& base, const NpcRecord& mine) {
  QueueRecordMerge(tx, game.InDir(kEnemiesDat), int64_t{n} - 1, base, mine);
}

void QueueNpcAppend(WriteTransaction& tx, const Game& game, const NpcRecord& record) {
  QueueRecordAppend(tx, game.InDir(kEnemiesDat), RecordBytes(record));
}

}  // namespace vosk
