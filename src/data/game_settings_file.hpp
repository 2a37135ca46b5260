// GAME.DAT and TIME.DAT on disk.
#pragma once

#include <cstdint>

#include "data/game.hpp"

namespace vosk {

inline constexpr const char* kGameDat = "GAME.DAT";
inline constexpr const char* kTimeDat = "TIME.DAT";

// Reads GAME.DAT into game.settings.  A file held by a running game is
// waited for (RetryWhileLocked); any failure (missing, shorter than one
// record, held past the wait) ends the program as a run-time error with the
// DOS error number; the file is left as it was.
void ReadGameSettings(Game& game);

// Writes game.settings to GAME.DAT.  The new file is written beside the old
// one and renamed over it, so a full disk or a crash never leaves it empty or
// short; a GAME.DAT held by a running game is waited for, and a failure still
// ends the program as a run-time error.
void SaveGameSettings(Game& game);

// Writes game.settings as a new GAME.DAT.  False, with nothing written, when
// a GAME.DAT exists after all (made by someone else since it was looked
// for); other failures end the program as for SaveGameSettings.
bool CreateGameSettings(Game& game);

// The day counter in TIME.DAT: 0 when the file is missing or its first line
// is blank; a first line that is not a whole 32-bit number ends the program
// as run-time error 106.
int32_t ReadTimeDat(Game& game);

}  // namespace vosk
