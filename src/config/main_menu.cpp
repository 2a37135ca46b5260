/*
 * Runs the editor's main menu: DrawMenu paints the options in the order of kMenuKeys, MainMenu
 * loops choosing a key and handing it to RunMenuEditor, and Q or Escape goes through Leave, which
 * saves the settings before the closing text. RunVoskset wraps StartUp and MainMenu so that a
 * ProgramStop, WriteFailed or RunError, and running out of memory as RunError 203, each end as an
 * exit code passed to ExitHandler.
 */
#include <string>

#include "config/app.hpp"
#include "config/editors.hpp"
#include "config/write_back.hpp"
#include "console/chooser.hpp"
#include "console/exit_handler.hpp"
#include "console/screen_writer.hpp"
#include "fileio/write_path.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

// The keys are in the order of the drawn option lines, so a key's position plus one is its line
// number.
constexpr std::string_view kMenuKeys = "GSPAUNCRIQ";

void DrawMenu(App& app) {
  Console& con = app.con;
  ColorWriteLn(con, std::string("`c                 `r1   `%VOSK CONFIGURE ") + kVersionText + "  `r0");
  ColorWriteLn(con, std::string(37, ' '));
  ColorWriteLn(con, "  `3(`%G`3)ame Options");
  // The warning stays on the Setup Nodes line until nodesReady is set.
  ColorWriteLn(con, app.nodesReady ? "  `3(`%S`3)etup Nodes With BBS"
                                   : "  `3(`%S`3)etup Nodes With BBS <= `4DO THIS FIRST!");
  ColorWriteLn(con, "  `3(`%P`3)lanet Editor");
  ColorWriteLn(con, "  `3(`%A`3)dd a Planet");
  ColorWriteLn(con, "  `3(`%U`3)se Player Editor");
  ColorWriteLn(con, "  `3(`%N`3)PC Editor");
  ColorWriteLn(con, "  `3Space (`%C`3)raft Editor");
  ColorWriteLn(con, "  `3(`%R`3)eset Game");
  ColorWriteLn(con, "  `3(`%I`3)GM Control");
  ColorWriteLn(con, "  `3(`4Q`3)uit & Save");
  ColorWriteLn(con, "");
}

void Leave(App& app) {
  Console& con = app.con;
  CursorNormal(con);
  ColorWriteLn(con, "`%`r0");
  SaveSettingsOnLeaving(app);
  ColorWriteLn(con, "`0");
  con.screen.GotoXY(1, 23);
  ResetAnsiState(con);
  ColorWriteLn(con, "  `0Saving changes.  Thanks for using this product.");
  ColorWriteLn(con, "`%");
  CursorNormal(con);
}

}  // namespace

void MainMenu(App& app) {
  Console& con = app.con;
  for (;;) {
    ResetAnsiState(con);
    DrawMenu(app);
    CursorHide(con);
    const uint8_t key = ChooseHotkey(con, kMenuKeys, 1, 5, 0);
    // Key 27 is Escape: it leaves and saves exactly as Q does.
    if (key == 'Q' || key == 27) {
      Leave(app);
      return;
    }
    RunMenuEditor(app, key);
    // The check mark starts on the line of the option just used.
    const int item = static_cast<int>(kMenuKeys.find(static_cast<char>(key))) + 1;
    ChooseHotkey(con, "", 0, 0, item);
  }
}

int RunVoskset(App& app) {
  Console& con = app.con;
  int code = 0;
  try {
    try {
      StartUp(app);
      MainMenu(app);
    } catch (const std::bad_alloc&) {
      throw RunError{203};
    }
  } catch (const ProgramStop& stop) {
    code = stop.code;
  } catch (const WriteFailed& failed) {
    // A change that could not be made: which file, and why, above the report.
    ColorWriteLn(con, WriteFailureText(failed.file, failed.reason));
    code = failed.number;
  } catch (const RunError& err) {
    code = err.number;
  }
  // Every caught outcome, a clean quit included with code 0, passes through ExitHandler with its
  // code.
  ExitHandler(con, code);
  return code;
}

}  // namespace vosk
