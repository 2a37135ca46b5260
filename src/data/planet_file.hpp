// PLANETS.DAT on disk: the record count, reading and writing one planet in
// place, appending one, and the planet-file messages.
//
// Every open, read and write that a running game may block goes through
// RetryWhileLocked (a sharing conflict is tried again every 500 ms for 10
// seconds).  Each record transfer moves one whole 2269-byte record in one
// system call.  The reserved stretches travel with the record untouched.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "data/game.hpp"
#include "fileio/write_path.hpp"
#include "platform/dos_file.hpp"

namespace vosk {

inline constexpr const char* kPlanetsDat = "PLANETS.DAT";

// Which of the planet-file failures to report; each has its own words.
enum class PlanetFailure {
  Open,          // "Planets.dat not found!  Re unzip VOSK200.ZIP!  This file is in it.", "Halting!"
  Read,          // "An error occurred reading Planet.dat!", "Halting!!!"  (also a write-back on [ and Q)
  WriteForward,  // "An error occurred reading Planets.dat!", "Halting!!!" (write-back on ])
  TableOpen,     // "PLANETS.DAT not found!", "Halting!"       (the IGM planet table)
  TableRead,     // "An error occurred reading PLANETS.DAT!", "Halting!!!"
};

// Writes the failure's two lines through the screen writer and ends the
// program with code 0.
[[noreturn]] void StopOnPlanetFailure(Console& con, PlanetFailure failure);

// Opens the planet file at `path` with `kind` under RetryWhileLocked.
// Returns 0.  A file still held when the sysop stops waiting ends the
// program as run-time error 5; any other error reports `onError` and stops.
int OpenPlanetFile(Console& con, Game& game, std::string_view path, ShareMode kind, dos::File& file,
                   PlanetFailure onError);

// The number of whole records in the open file.  A file that is not open is
// run-time error 103; a failed length query its DOS error.
int CountPlanetRecords(const dos::File& file);

// Seeks to planet n (record n - 1) and reads it into game.currentPlanet, the
// read retried while locked.  A failed read closes the file, reports
// `onError` and stops; a failed seek is a run-time error.
void ReadPlanetAt(Console& con, Game& game, dos::File& file, int n, PlanetFailure onError);

// Writes game.currentPlanet as planet n of the file `file` was opened on, in
// place, as one transaction (which opens the file itself: `file` is closed
// first and stays closed).  A hold the sysop stopped waiting for, or a file
// that may not be written, ends the program (WriteFailed, run-time error 5);
// any other failure reports `onError` and stops.
void WritePlanetAt(Console& con, Game& game, dos::File& file, int n, PlanetFailure onError);

// Reads planet n of PLANETS.DAT (current directory, ReadDenyWrite) into
// game.currentPlanet and sets game.planetCount from the file length.
void ReadPlanetRecord(Console& con, Game& game, int n);

// Writes game.currentPlanet as a new last record of ProgramDir + PLANETS.DAT
// (the file is created when missing) over any partial record at the end.
// game.planetCount becomes the new number of planets.  A failure ends the
// program (WriteFailed).
void AppendPlanetRecord(Game& game);

// Makes game.currentPlanet the one planet of PLANETS.DAT: the file is
// rewritten in place and cut after it, as one transaction (so a game that
// has it open keeps the same file).  game.planetCount becomes 1.  A failure
// ends the program (WriteFailed) with every planet still there.
void ResetPlanetFile(Game& game);

// The same steps queued into a caller's transaction.  QueuePlanetMerge writes
// back only the merge units in which `mine` differs from `base` (planet n as
// it was read).
void QueuePlanetRecord(WriteTransaction& tx, const Game& game, int n, const PlanetRecord& record);
void QueuePlanetMerge(WriteTransaction& tx, const Game& game, int n, const PlanetRecord& base,
                      const PlanetRecord& mine);
void QueuePlanetAppend(WriteTransaction& tx, const Game& game, const PlanetRecord& record);
void QueuePlanetReset(WriteTransaction& tx, const Game& game, const PlanetRecord& first);

}  // namespace vosk
