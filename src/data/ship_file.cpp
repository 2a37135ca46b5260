/*
 * Counts, reads, writes and appends SHIP.DAT models through the shared record layer, moving data
 * through game.currentShip. Each write or append commits its own WriteTransaction under
 * game.programDir. shipCount is set by CountShipRecords and raised by one on each
 * AppendShipRecord. MakeDefaultShipDatabase seeds a missing database through that same append.
 */
#include "data/ship_file.hpp"

#include "console/error_log.hpp"
#include "console/file_helpers.hpp"
#include "console/screen_writer.hpp"
#include "data/record_file.hpp"
#include "fileio/retry.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr int32_t kReadTimeout = 300;  // hundredths of a second

// Repeats one step until it succeeds or the timed retry gives up.
template <class Step>
void Retried(Console& con, Game& game, Step step) {
  // kReadTimeout is in hundredths of a second, so 300 gives each step 3 seconds before IoRetryStep
  // gives up.
  IoRetryStep(con, game.files, kReadTimeout, kShipDat, step);
}

}  // namespace

void CountShipRecords(Game& game) {
  dos::File f;
  CheckDosResult(
      RetryWhileLocked(game.files, kShipDat, [&] { return OpenRecordFile(game.files, game.InDir(kShipDat), f); }));
  int64_t count = 0;
  CheckDosResult(dos::RecordCount(f, ShipRecord::kSize, count));
  game.shipCount = static_cast<int32_t>(count);
  CheckDosResult(dos::Close(f));
}

void ReadShipRecord(Console& con, Game& game, int n) {
  // The mode stays set after return, and CountShipRecords opens with whatever mode was set last.
  SetShareMode(game.files, ShareMode::ReadDenyWrite);
  dos::File f;
  ShipRecord::Image image;
  Retried(con, game, [&] { return OpenRecordFile(game.files, game.InDir(kShipDat), f); });
  // Ship 0 or a negative number is a read past the records, as a ship past
  // the last one is.
  Retried(con, game, [&] { return n < 1 ? dos::kReadFault : dos::SeekRecord(f, n - 1, ShipRecord::kSize); });
  Retried(con, game, [&] { return dos::ReadRecord(f, image.data(), image.size()); });
  dos::Close(f);
  // currentShip changes only once the open, seek and read have all succeeded.
  game.currentShip.Bytes() = image;
}

void QueueShipRecord(WriteTransaction& tx, const Game& game, int n, const ShipRecord& record) {
  // n counts from 1. n = 0 becomes index -1, which QueueRecordWrite refuses. The int64 widening
  // keeps n - 1 from overflowing int.
  QueueRecordWrite(tx, game.InDir(kShipDat), int64_t{n} - 1, RecordBytes(record));
}

void QueueShipAppend(WriteTransaction& tx, const Game& game, const ShipRecord& record) {
  QueueRecordAppend(tx, game.InDir(kShipDat), RecordBytes(record));
}

void WriteShipRecord(Game& game, int n) {
  WriteTransaction tx(game.files, game.programDir);
  QueueShipRecord(tx, game, n, game.currentShip);
  CommitOrThrow(tx);
}

void AppendShipRecord(Game& game) {
  WriteTransaction tx(game.files, game.programDir);
  QueueShipAppend(tx, game, game.currentShip);
  CommitOrThrow(tx);
  // Raised only after the commit; a failed commit throws before the count moves.
  ++game.shipCount;
}

void MakeDefaultShipDatabase(Console& con, Game& game) {
  // An existing file is left as it is, even when it holds no records.
  if (FileExists(game.files, "ship.dat")) return;
  ColorWriteLn(con, "ship dat does not exist!");
  SetDefaultShipModel(game.currentShip);
  AppendShipRecord(game);
}

}  // namespace vosk
