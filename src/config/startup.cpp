#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "console/screen_writer.hpp"

namespace vosk {

void StartUp(App& app) {
  Console& con = app.con;
  ResetAnsiState(con);
  PointScreenMemory(con);
  ResetAnsiState(con);
  con.screen.SetTextBackground(0);
  ChooseHotkey(con, "", 0, 0, 1);
}

void ResetGame(App&) {}
void SaveSettingsOnLeaving(App&) {}

}  // namespace vosk
