// How the editors report a change the write path could not make.  Every
// change is one WriteTransaction (fileio/write_path.hpp): it lands whole or
// leaves every file as it was, and a failure is never passed over: the sysop
// is told which file and why.
#pragma once

#include <string>
#include <string_view>

#include "data/game.hpp"

namespace vosk {

// The file's DOS name as the sysop knows it: `path` without the game
// directory in front ("TRADER.DAT", "MAIL\IGM2.DAT").
std::string DosNameIn(const Game& game, std::string_view path);

// The line that says a change was not written:
//   "  `bERROR`9: `%SHIP.DAT `9could not be written: `!permission denied`9."
std::string WriteFailureText(std::string_view file, std::string_view reason);

}  // namespace vosk
