// SHIP.DAT on disk: count, read, write and append ship models.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "data/game.hpp"
#include "fileio/write_path.hpp"

namespace vosk {

inline constexpr const char* kShipDat = "SHIP.DAT";

// ShipCount := the number of whole records, opened with whatever open mode
// the last SetShareMode left; a file held by a game is waited for as every
// open is.  A failure ends the program as a run-time error.
void CountShipRecords(Game& game);
// Reads ship n into CurrentShip; each step retried for 3 seconds, then shown,
// logged to ERROR.LOG and the program ends (code 0).
void ReadShipRecord(Console& con, Game& game, int n);
// Writes CurrentShip as ship n (the file must exist), in place, as one
// transaction.  A failure ends the program (WriteFailed, a run-time error).
void WriteShipRecord(Game& game, int n);
// Writes CurrentShip as a new last record (the file is created when missing);
// ShipCount goes up by one.  A failure ends the program (WriteFailed).
void AppendShipRecord(Game& game);

// The same steps queued into a caller's transaction, so that a change of
// several records (a swap of two ships) is all or nothing.
void QueueShipRecord(WriteTransaction& tx, const Game& game, int n, const ShipRecord& record);
void QueueShipAppend(WriteTransaction& tx, const Game& game, const ShipRecord& record);

// The start-up step: when there is no ship database, say so and make one with
// the default model.
void MakeDefaultShipDatabase(Console& con, Game& game);

}  // namespace vosk
