// Shows one named section of a screen library (a text file of sections, each
// headed by a line "@#" + name) through the colour writer.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "fileio/file_state.hpp"

namespace vosk {

// Finds the first line that equals "@#" + name, ignoring letter case only,
// and writes the lines after it, up to the next line beginning with "@#" or
// the end of the file, each with ColorWriteLn.  Pauses with PauseMore after
// every 22 lines.  A key waiting while the lines are shown is read; when
// interruptible, a blank or Ctrl-C stops the display (with one line end), and
// any other key is dropped.  A missing library or section is reported on one
// plain line; the caller goes on.  A read error is run-time error 100.
void ShowLibraryScreen(Console& con, FileState& fs, std::string_view name, std::string_view fileName,
                       bool interruptible);

}  // namespace vosk
