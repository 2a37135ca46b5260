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

// Seeks to planet n and writes game.currentPlanet there, retried while
// locked.  A failed write closes the file, reports `onError` and stops.
void WritePlanetAt(Console& con, Game& game, dos::File& file, int n, PlanetFailure onError);

// Reads planet n of PLANETS.DAT (current directory, ReadDenyWrite) into
// game.currentPlanet and sets game.planetCount from the file length.
void ReadPlanetRecord(Console& con, Game& game, int n);

// Writes game.currentPlanet as a new last record of ProgramDir + PLANETS.DAT
// (WriteExclusive; the file is created when missing) over any partial record
// at the end.  game.planetCount becomes the new number of planets.  No retry:
// any failure ends the program as a run-time error.
void AppendPlanetRecord(Game& game);

}  // namespace vosk
