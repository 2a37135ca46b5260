/*
 * Opens, counts, reads and writes PLANETS.DAT records of PlanetRecord::kSize bytes, and turns
 * planet-file failures into fixed messages followed by a program stop. A read works on an open
 * dos::File: OpenPlanetFile, then CountPlanetRecords, then ReadPlanetAt, which loads
 * game.currentPlanet. Writes close that file and go through a WriteTransaction, which opens the
 * file itself. Planet numbers start at 1 and record indexes at 0. Appends and resets set
 * game.planetCount once they succeed.
 */
#include "data/planet_file.hpp"

#include "console/file_helpers.hpp"
#include "console/screen_writer.hpp"
#include "data/record_file.hpp"
#include "fileio/retry.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr int kFileNotOpen = 103;
constexpr size_t kRecordSize = PlanetRecord::kSize;


// Record operations on a file that was never opened, or has already been closed, become run-time
// error 103.
void RequireOpen(const dos::File& file) {
  if (!file.IsOpen()) throw RunError{kFileNotOpen};
}

void SeekPlanet(dos::File& file, int n) {
  RequireOpen(file);
  // Planet n is record n - 1, widened to 64 bits before the subtraction; planet 1 starts at byte 0
  // and planet 2 at byte kRecordSize.
  CheckDosResult(dos::SeekRecord(file, int64_t{n} - 1, kRecordSize));
}

}  // namespace

void StopOnPlanetFailure(Console& con, PlanetFailure failure) {
  switch (failure) {
    case PlanetFailure::Open:
      ColorWriteLn(con, "Planets.dat not found!  Re unzip VOSK200.ZIP!  This file is in it.");
      ColorWriteLn(con, "Halting!");
      break;
    case PlanetFailure::Read:
      ColorWriteLn(con, "An error occurred reading Planet.dat!");
      ColorWriteLn(con, "Halting!!!");
      break;
    case PlanetFailure::WriteForward:
      ColorWriteLn(con, "An error occurred reading Planets.dat!");
      ColorWriteLn(con, "Halting!!!");
      break;
    case PlanetFailure::TableOpen:
      ColorWriteLn(con, "PLANETS.DAT not found!");
      ColorWriteLn(con, "Halting!");
      break;
    case PlanetFailure::TableRead:
      ColorWriteLn(con, "An error occurred reading PLANETS.DAT!");
      ColorWriteLn(con, "Halting!!!");
      break;
  }
  // Once the message lines are written, the program always stops with code 0, so callers never
  // continue past this call.
  throw ProgramStop{0};
}

int OpenPlanetFile(Console& con, Game& game, std::string_view path, ShareMode kind, dos::File& file,
                   PlanetFailure onError) {
  const int rc = RetryWhileLocked(game.files, kPlanetsDat, [&] {
    // The share mode is set inside the lambda, so every retried attempt opens with kind.
    SetShareMode(game.files, kind);
    return OpenRecordFile(game.files, path, file);
  });
  // Still held when the sysop stopped waiting: the program ends here, before
  // anything is done with a file that is not open.
  if (rc == dos::kAccessDenied) throw RunError{rc};
  if (rc != dos::kOk) StopOnPlanetFailure(con, onError);
  // Only dos::kOk gets here, since every other code has already thrown.
  return rc;
}

int CountPlanetRecords(const dos::File& file) {
  RequireOpen(file);
  int64_t count = 0;
  CheckDosResult(dos::RecordCount(file, kRecordSize, count));
  return static_cast<int>(count);
}

void ReadPlanetAt(Console& con, Game& game, dos::File& file, int n, PlanetFailure onError) {
  SeekPlanet(file, n);
  PlanetRecord::Image image;
  const int rc =
      RetryWhileLocked(game.files, kPlanetsDat, [&] { return dos::ReadRecord(file, image.data(), image.size()); });
  if (rc != dos::kOk) {
    // The file is closed before the stop because StopOnPlanetFailure throws and never returns to
    // the caller.
    dos::Close(file);
    StopOnPlanetFailure(con, onError);
  }
  // game.currentPlanet changes only after a successful read.
  game.currentPlanet.Bytes() = image;
}

void WritePlanetAt(Console& con, Game& game, dos::File& file, int n, PlanetFailure onError) {
  RequireOpen(file);
  SeekPlanet(file, n);
  // The path is saved before the close because the transaction reopens the file by path; the seek
  // above only confirms that record n can be positioned.
  const std::string path = file.Path();
  dos::Close(file);
  WriteTransaction tx(game.files, game.programDir);
  QueueRecordWrite(tx, path, int64_t{n} - 1, RecordBytes(game.currentPlanet));
  const int rc = tx.Commit();
  // Access denied becomes WriteFailed, carrying the transaction's failing file and reason. Any
  // other failure shows the onError message instead.
  if (rc == dos::kAccessDenied) throw WriteFailed{{rc}, tx.FailedFile(), tx.FailedReason()};
  if (rc != dos::kOk) StopOnPlanetFailure(con, onError);
}

void ReadPlanetRecord(Console& con, Game& game, int n) {
  dos::File file;
  OpenPlanetFile(con, game, kPlanetsDat, ShareMode::ReadDenyWrite, file, PlanetFailure::Open);
  game.planetCount = CountPlanetRecords(file);
  ReadPlanetAt(con, game, file, n, PlanetFailure::Read);
  // A failed close here is a run-time error, not one of the planet messages.
  CheckDosResult(dos::Close(file));
}

void AppendPlanetRecord(Game& game) {
  const auto& bytes = game.currentPlanet.Bytes();
  // The value AppendRecordBytes returns becomes the planet count.
  game.planetCount = static_cast<int>(
      AppendRecordBytes(game.files, game.programDir, game.InDir(kPlanetsDat), bytes.data(), bytes.size()));
}

void ResetPlanetFile(Game& game) {
  WriteTransaction tx(game.files, game.programDir);
  QueuePlanetReset(tx, game, game.currentPlanet);
  CommitOrThrow(tx);
  // This is set only after the commit succeeds, because CommitOrThrow throws otherwise.
  game.planetCount = 1;
}

void QueuePlanetRecord(WriteTransaction& tx, const Game& game, int n, const PlanetRecord& record) {
  QueueRecordWrite(tx, game.InDir(kPlanetsDat), int64_t{n} - 1, RecordBytes(record));
}

void QueuePlanetMerge(WriteTransaction& tx, const Game& game, int n, const PlanetRecord& base,
                      const PlanetRecord& mine) {
  QueueRecordMerge(tx, game.InDir(kPlanetsDat), int64_t{n} - 1, base, mine);
}

void QueuePlanetAppend(WriteTransaction& tx, const Game& game, const PlanetRecord& record) {
  QueueRecordAppend(tx, game.InDir(kPlanetsDat), RecordBytes(record));
}

void QueuePlanetReset(WriteTransaction& tx, const Game& game, const PlanetRecord& first) {
  tx.Replace(game.InDir(kPlanetsDat), RecordBytes(first));
}

}  // namespace vosk
