// `voskdata check`: what the game or voskset would trip over in a game
// directory, one line per finding, naming the file and the record.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/file_state.hpp"

namespace vosk::voskdata {

// A directory holding none of the game's files is a DataError.  Reads every
// file under ReadDenyWrite (waiting for a held one) and never
// writes.  A file that cannot be read at all is a DataError.
std::vector<std::string> CheckGameDir(FileState& fs, const std::filesystem::path& dir);

}  // namespace vosk::voskdata
