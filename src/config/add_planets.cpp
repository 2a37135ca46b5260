// Add or reset planets: grows the universe by a copy of planet 1, or cuts
// PLANETS.DAT back to planet 1 alone.
#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "console/file_helpers.hpp"
#include "console/screen_writer.hpp"
#include "data/planet_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {

void AddOrResetPlanets(App& app) {
  Console& con = app.con;
  Game& game = app.game;
  ReadPlanetRecord(con, game, 1);

  ColorWriteLn(con, "`c  `9(`!A`9)ppend to end of PLANETS.DAT file");
  ColorWriteLn(con, "  (`!R`9)eset PLANETS.DAT file and make this planet the first one");
  ColorWriteLn(con, "  (`!Q`9)uit");
  ColorWriteLn(con);
  ColorWrite(con, "  `9Which one? [`!Q`9] : `%");
  CursorNormal(con);

  switch (ChooseKey(con, "QAR")) {
    case 'R': {
      ColorWrite(con, "`\\`\\  `9Are you SURE you want to reset the PLANETS.DAT file? [`!N`9] : `%");
      if (ChooseKey(con, "NY") != 'Y') return;
      DeleteIfExists(game.files, kPlanetsDat);
      // A file that a game node holds open cannot be deleted.  Appending to
      // it would add a planet and still announce a reset, so the program
      // ends as an access error instead, with every planet still there.
      if (FileExists(game.files, kPlanetsDat)) throw RunError{dos::kAccessDenied};
      AppendPlanetRecord(game);
      ColorWriteLn(con, "`\\`\\  `%** `0PLANET.DAT FILE IS NOW RESET WITH ONLY 1 PLANET `%**`\\");
      PauseMore(con);
      return;
    }
    case 'A':
      AppendPlanetRecord(game);
      ColorWriteLn(con, "`\\`\\  `%** `0PLANET ADDED - USING PLANET 1 AS TEMPLATE `%**`\\");
      PauseMore(con);
      return;
    default:
      return;
  }
}

}  // namespace vosk
