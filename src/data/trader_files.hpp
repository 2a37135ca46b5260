// TRADER.DAT and ENEMIES.DAT on disk: reading one player, counting the
// players, appending an NPC.  Each record transfer moves one whole record in
// one system call; the reserved stretches travel with it untouched.
#pragma once

#include "console/console.hpp"
#include "data/game.hpp"
#include "fileio/write_path.hpp"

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
// when missing), over any partial record at the end, as one transaction.  A
// failure ends the program (WriteFailed).
void AppendNpcRecord(Game& game);

// Record changes queued into a caller's transaction.  The Merge forms write
// back only the merge units in which `mine` differs from `base` (the record
// as it was read): what the game changed meanwhile in the others stays, and
// an unchanged record writes nothing.  n counts from 1.
void QueuePlayerRecord(WriteTransaction& tx, const Game& game, int n, const PlayerRecord& record);
void QueuePlayerMerge(WriteTransaction& tx, const Game& game, int n, const PlayerRecord& base,
                      const PlayerRecord& mine);
void QueueNpcRecord(WriteTransaction& tx, const Game& game, int n, const NpcRecord& record);
void QueueNpcMerge(WriteTransaction& tx, const Game& game, int n, const NpcRecord& base, const NpcRecord& mine);
void QueueNpcAppend(WriteTransaction& tx, const Game& game, const NpcRecord& record);

}  // namespace vosk
