// The run-time error texts and the exit handler that every end of the
// program passes through.
#pragma once

#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fileio/file_state.hpp"

namespace vosk {

std::string RunErrorText(int number);

// One line of a report written at the cursor over whatever screen is there
// (the abnormal-exit report, "An error occurred ..." and "Halting!!!"):
// the colour-coded text, the rest of its row cleared so that no old text
// reads on after it, then a line end.  A text that filled its row to the
// edge has already left it, and the next row is not touched.
void ReportLine(Console& con, std::string_view text = {});
// The same for plain text (no codes interpreted).
void PlainReportLine(Console& con, std::string_view text = {});

// Shows the ABNORMAL EXIT report for a non-zero code and puts back the text
// attribute the screen had when the program started.  An end by a signal
// from outside (exitCode is 128 + con.machine.StopSignal()) writes nothing
// on the screen and leaves the cursor at its end, so the whole last screen
// stays readable: its report (SignalEndLine) is given by the entry point once
// the terminal is handed back, on a line of its own below it.
void ExitHandler(Console& con, int exitCode);

// What a signal that ends the program from outside is called: "terminated
// (SIGTERM)", "hang-up (SIGHUP)", "quit (SIGQUIT)", and so on; a signal
// without a name of ours is "signal N".
std::string SignalCause(int signo);

// The report of such an end, one line without colour codes:
// "<program>: <cause>; <notSaved>", for example "voskset: hang-up (SIGHUP);
// GAME.DAT and open edits not saved."
std::string SignalEndLine(std::string_view program, int signo, std::string_view notSaved);

// Appends a report line to ERROR.LOG after the time stamp, laid out as the
// other logged failures (two blanks before the text).  Failures are ignored.
void LogEndLine(FileState& fs, Machine& m, std::string_view line);

}  // namespace vosk
