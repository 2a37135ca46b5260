/*
 * Builds the file name the sysop knows and the colour-coded line that reports a change that was
 * not written.
 */
#include "config/write_back.hpp"

namespace vosk {

std::string DosNameIn(const Game& game, std::string_view path) {
  // A path outside programDir, or any path while programDir is empty, comes back unchanged.
  if (!game.programDir.empty() && path.substr(0, game.programDir.size()) == game.programDir)
    path.remove_prefix(game.programDir.size());
  return std::string(path);
}

std::string WriteFailureText(std::string_view file, std::string_view reason) {
  std::string text = "  `bERROR`9: `%";
  text.append(file);
  text.append(" `9could not be written: `!");
  text.append(reason);
  text.append("`9.");
  return text;
}

}  // namespace vosk
