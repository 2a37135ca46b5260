// `voskdata report`: the universe of a game directory as one web page, for a
// sysop to open in any browser, print, keep beside the exported text or put
// on the board's web site.
//
// The page is self-contained: inline CSS and inline SVG, no script, nothing
// fetched from anywhere; a print style sheet lays it out for paper.  Every
// byte of game text is escaped as its CP437 glyph in UTF-8, and colour codes
// become styled spans (html_text.hpp).  Nothing on it depends on the clock,
// so the page of an unchanged game is the same page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/file_state.hpp"
#include "voskdata/game_files.hpp"

namespace vosk::voskdata {

// What the page is made from.
struct ReportInput {
  GameFiles files;
  // GAME.DAT is missing: `files.settings` holds the defaults voskset makes
  // on its first run.
  bool defaultSettings = false;
  // PLANETS.DAT or ENEMIES.DAT is missing and the template (PLANETS.ORG,
  // ENEMIES.ORG) stands in for it, as in a game voskset has not started.
  bool planetTemplates = false;
  bool npcTemplates = false;
  // What `voskdata check` finds, and what reading the files warned of.
  std::vector<std::string> findings;
};

// Reads `dir` as export does (ReadDenyWrite, waiting for files a game holds)
// and runs the check on it.  Writes nothing.  DataError as ReadGameDir.
ReportInput ReadReportInput(FileState& fs, const std::filesystem::path& dir);

// The page.
std::string RenderReport(const ReportInput& in);

// A price on the trade matrix that is marked: the product wraps in 32 bits,
// or the rate or the base price is negative.
bool PriceIsMarked(int32_t basePrice, int32_t rate);

// Reads `dir`, renders the page and writes it to `out`, replacing a file
// there.  A page that would land in the game directory itself or a directory
// inside it is refused (DataError), so the game directory stays untouched.
// Returns the line that says what was written.
std::string WriteReport(FileState& fs, const std::filesystem::path& dir, const std::filesystem::path& out);

}  // namespace vosk::voskdata
