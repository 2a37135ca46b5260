// How the editors hand a change to the write path and what they do when it
// fails.  Every change is one WriteTransaction (see fileio/write_path.hpp):
// it either lands whole or leaves every file as it was, and a failure is
// never passed over: the sysop is told which file and why.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "data/game.hpp"
#include "data/record_bytes.hpp"
#include "fileio/write_path.hpp"

namespace vosk {

// The file's DOS name as the sysop knows it: `path` without the game
// directory in front ("TRADER.DAT", "MAIL\IGM2.DAT").
std::string DosNameIn(const Game& game, std::string_view path);

// The line that says a change was not written:
//   "  `bERROR`9: `%SHIP.DAT `9could not be written: `!permission denied`9."
std::string WriteFailureText(const Game& game, const WriteTransaction& tx);

// Commits `tx`.  A failure is shown on the line at the cursor and ends the
// program as run-time error (its DOS error: 5 for a file held until the sysop
// stopped waiting, or one that may not be written); nothing of the change has
// been written then.
void CommitOrEnd(Console& con, Game& game, WriteTransaction& tx);

// A layout's field units as the write path takes them.
std::vector<FieldSpan> MergeSpans(const std::vector<ByteSpan>& units);

}  // namespace vosk
