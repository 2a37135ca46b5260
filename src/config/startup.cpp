// Start-up, game creation, the game reset and the save on leaving.
#include <chrono>
#include <string>

#include "config/editors.hpp"
#include "console/chooser.hpp"
#include "console/error_log.hpp"
#include "console/file_helpers.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "data/game_settings_file.hpp"
#include "data/ship_file.hpp"
#include "fileio/work_files.hpp"
#include "platform/dos_path.hpp"
#include "platform/program_end.hpp"

namespace vosk {

void CreateStartingFiles(App& app) {
  static constexpr struct {
    const char* dat;
    const char* org;
    const char* notice;
  } kPairs[] = {
      {"ENEMIES.DAT", "ENEMIES.ORG", "  `9[`!Creating new ENEMIES.DAT file from ENEMIES.ORG`9]"},
      {"PLANETS.DAT", "PLANETS.ORG", "  `9[`!Creating new PLANETS.DAT file from PLANETS.ORG`9]"},
  };
  for (const auto& pair : kPairs) {
    if (FileExists(app.game.files, pair.dat)) continue;
    ColorWriteLn(app.con, pair.notice);
    // A missing template is not reported; a file that appeared meanwhile is
    // left as it is.
    CopyToNewFile(app.game.files, pair.org, pair.dat);
    WaitCentis(app.con.machine, 30);
  }
}

void LoadOrCreateGameSettings(App& app) {
  Console& con = app.con;
  Game& game = app.game;
  if (FileExists(game.files, kGameDat)) {
    ReadGameSettings(game);
    return;
  }
  ColorWriteLn(con, "`c  `%** CREATING THE GAME.DAT FILE **");
  ColorWriteLn(con, "");
  WaitCentis(con.machine, 40);
  game.settings.Set(game::Reserved32, 0);
  game.settings.Set(game::BbsName, "");
  game.settings.Set(game::SysopName, "");
  SetGameDefaults(game.settings);
  if (!CreateGameSettings(game)) {
    // Made by someone else since it was looked for: that one is the game's.
    ReadGameSettings(game);
    return;
  }
  ColorWriteLn(con, "  `9Done.  You can now play locally by typing START from dos, for");
  ColorWriteLn(con, "  BBS setup check the (`!S`9)etup nodes option in this program, then have");
  ColorWriteLn(con, "  your BBS \"`%CALL START <NODE NUM>`9\" to run that configuration!");
  ColorWriteLn(con, "");
  ColorWriteLn(con, "  `!EXAMPLE:  `%CALL START 1  (runs the node 1 configuration)`\\");
  PauseMore(con);
}

namespace {

// A directory with none of the game's files is most likely not a game
// directory at all (voskset started in the wrong place): ask before making a
// new game there, and leave with nothing written unless the answer is yes.
void ConfirmNewGame(App& app) {
  Console& con = app.con;
  for (const char* name : {"PLANETS.ORG", "PLANETS.DAT", "ENEMIES.ORG", "ENEMIES.DAT", "GAME.DAT"})
    if (LookForFile(app.game.files, app.game.InDir(name)) != FilePresence::Absent) return;
  ColorWriteLn(con, "`c  `%No game here.");
  ColorWriteLn(con, "  `9This directory holds none of PLANETS.DAT, PLANETS.ORG, ENEMIES.DAT,");
  ColorWriteLn(con, "  `9ENEMIES.ORG and GAME.DAT: voskset runs in the game's own directory.");
  ColorWriteLn(con, "");
  CursorNormal(con);
  ColorWrite(con, "  `9Make a new game in this directory? [`!N`9] : `%");
  const uint8_t key = UpCaseKey(ReadKey(con));
  ColorWriteLn(con, key >= ' ' && key < 127 ? std::string(1, static_cast<char>(key)) : "");
  if (key == 'Y') return;
  ColorWriteLn(con, "  `9Nothing was written.");
  throw ProgramStop{0};
}

// Work files left by a save that was killed (see work_files.hpp), in the
// directories the program writes whole files to.
void SweepWorkFiles() {
  SweepStaleWorkFiles("");
  SweepStaleWorkFiles(ResolveDosPath("MAIL"));
}

}  // namespace

void StartUp(App& app) {
  Console& con = app.con;
  Game& game = app.game;
  RollBackUnfinishedChanges(game.files, game.programDir);
  game.random.seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  ConfirmNewGame(app);
  SweepWorkFiles();
  ResetAnsiState(con);
  CreateStartingFiles(app);
  if (game.programDir.empty()) game.programDir = CurrentGameDir();
  LoadOrCreateGameSettings(app);
  if (ApplySettingsRevision(game.settings)) SaveGameSettings(game);
  MakeDefaultShipDatabase(con, game);
  PointScreenMemory(con);
  ResetAnsiState(con);
  con.screen.SetTextBackground(0);
  // Only a mark on the menu: a NODE1.DAT that a game node holds is there.
  app.nodesReady = LookForFile(game.files, game.InDir("NODE1.DAT")) != FilePresence::Absent;
  app.timeDatValue = ReadTimeDat(game);
  ChooseHotkey(con, "", 0, 0, 1);
}

void ResetGame(App& app) {
  Console& con = app.con;
  Game& game = app.game;
  ColorWriteLn(con, "`c  `%Resetting VOSK");
  ColorWriteLn(con, "`1-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  ColorWriteLn(con, "  `9This option will COMPLETELY restart the game by deleting");
  ColorWriteLn(con, "  the TRADER.DAT file, PLANETS.DAT, ENEMIES.DAT and CARTEL.DAT.");
  ColorWriteLn(con, "");
  CursorNormal(con);
  ColorWrite(con, "  `9Do it? [`!N`9] : `%");
  const uint8_t key = UpCaseKey(ReadKey(con));
  ColorWriteLn(con, std::string(1, static_cast<char>(key)));
  if (key != 'Y') return;
  ColorWriteLn(con, "");
  ColorWriteLn(con, "");
  con.screen.SetTextColor(15);
  ColorWriteLn(con, "  **STANDBY, NOW RESETTING GAME**");
  for (const char* name : {"TRADER.DAT", "CARTEL.DAT", "PLANETS.DAT", "ENEMIES.DAT", "LOGNOW.TXT", "LOGOLD.TXT",
                           "TIME.DAT"})
    DeleteIfExists(game.files, name);
  con.screen.SetTextColor(2);
  ColorWriteLn(con, "");
  SetGameDefaults(game.settings);  // in memory; GAME.DAT is saved on leaving the menu
  CreateStartingFiles(app);
  ColorWriteLn(con, "`r1`%  All finished!  `r0");
  PauseMore(con);
}

void SaveSettingsOnLeaving(App& app) { SaveGameSettings(app.game); }

}  // namespace vosk
