// GAME.DAT and TIME.DAT on disk.
#pragma once

#include <cstdint>

#include "data/game.hpp"
#include "fileio/write_path.hpp"

namespace vosk {

inline constexpr const char* kGameDat = "GAME.DAT";
inline constexpr const char* kTimeDat = "TIME.DAT";

// Reads GAME.DAT into game.settings (and game.settingsOnDisk).  A file held
// by a running game is waited for (RetryWhileLocked); any failure (missing,
// shorter than one record, held past the wait) ends the program as a
// run-time error with the DOS error number; the file is left as it was.
void ReadGameSettings(Game& game);

// Writes back to GAME.DAT, in place, the fields of game.settings that differ
// from game.settingsOnDisk (the file as read): GAME.DAT is read again under
// the write's own open and only those fields are put over it, so what the
// game or another tool wrote meanwhile stays, and a run that changed nothing
// writes nothing (the file's bytes and time stay as they were).  Where both
// changed a field, game.settings wins.  A held GAME.DAT is waited for; a
// failure ends the program (WriteFailed).
void SaveGameSettings(Game& game);
// The same write-back queued into a caller's transaction; the caller sets
// game.settingsOnDisk to game.settings once it has committed.
void QueueGameSettings(WriteTransaction& tx, const Game& game);

// Writes game.settings as a new GAME.DAT.  False, with nothing written, when
// a GAME.DAT exists after all (made by someone else since it was looked
// for); other failures end the program as a run-time error.
bool CreateGameSettings(Game& game);

// The day counter in TIME.DAT: 0 when the file is missing or its first line
// is blank; a first line that is not a whole 32-bit number ends the program
// as run-time error 106.
int32_t ReadTimeDat(Game& game);

}  // namespace vosk
