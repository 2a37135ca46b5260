// SHIP.DAT on disk: count, read, write and append ship models.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "data/game.hpp"

namespace vosk {

inline constexpr const char* kShipDat = "SHIP.DAT";

// ShipCount := the number of whole records, opened with whatever open mode
// the last SetShareMode left; a file another program holds is waited for.  A
// failure ends the program as a run-time error.
void CountShipRecords(Game& game);
// Reads ship n into CurrentShip; each step retried for 3 seconds, then shown,
// logged to ERROR.LOG and the program ends (code 0).
void ReadShipRecord(Console& con, Game& game, int n);
// Writes CurrentShip as ship n (the file must exist).  Run-time error on any
// failure.
void WriteShipRecord(Game& game, int n);
// Writes CurrentShip as a new last record (the file is created when missing);
// ShipCount goes up by one.  Run-time error on any failure.
void AppendShipRecord(Game& game);

// The start-up step: when there is no ship database, say so and make one with
// the default model.
void MakeDefaultShipDatabase(Console& con, Game& game);

}  // namespace vosk
