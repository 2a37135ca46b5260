// TRADER.DAT and ENEMIES.DAT on disk: reading one player, counting the
// players, appending an NPC.  Each record transfer moves one whole record in
// one system call; the reserved stretches travel with it untouched.
#pragma once

#include "console/console.hpp"
#include "data/game.hpp"

namespace vosk {

inline constexpr const char* kTraderDat = "TRADER.DAT";
inline constexpr const char* kEnemiesDat = "ENEMIES.DAT";

// Reads player n of TRADER.DAT (current directory, ReadDenyWrite) into
// CurrentPlayer, the open and the read retried while locked.  An open that
// fails other than by a sharing conflict shows "TRADER.DAT not found!",
// "Halting!" and ends the program with code 1; a read that fails (player 0,
// a player past the last one) shows "An error occurred reading TRADER.DAT!",
// "Halting!!!" and ends it with code 0.  A file still held when the sysop
// stops waiting ends the program as run-time error 5.
void ReadPlayerRecord(Console& con, Game& game, int n);

// PlayerCount := the number of whole 689-byte records of TRADER.DAT (current
// directory, ReadDenyWrite), each step retried for 3 seconds, then shown,
// logged to ERROR.LOG and the program ends (code 0).
void CountPlayerRecords(Console& con, Game& game);

// Writes CurrentNpc as a new last record of ProgramDir + ENEMIES.DAT (created
// when missing), over any partial record at the end.  No retry: any failure
// ends the program as a run-time error.
void AppendNpcRecord(Game& game);

}  // namespace vosk
