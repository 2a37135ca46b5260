/*
 * Turns run-time error numbers and signals into words, writes report lines that clear the rest of
 * their row, and restores the screen when the program ends. ExitHandler tells an end caused by a
 * signal, whose exit code is 128 plus the signal number, from an abnormal exit, which it reports
 * through RunErrorText. SignalEndLine builds on SignalCause, and LogEndLine writes such a line
 * with a time stamp to ERROR.LOG.
 */
#include "console/exit_handler.hpp"

#include <signal.h>

#include <string>

#include "console/chooser.hpp"
#include "console/file_helpers.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"

namespace vosk {

// Numbers not listed, such as 7 or 153, fall to "Unknown Error"; ExitHandler passes exit codes
// through this same table.
std::string RunErrorText(int number) {
  switch (number) {
    case 1: return "Invalid function number";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case 12: return "Invalid file access code";
    case 15: return "Invalid drive number";
    case 16: return "Cannot remove current directory";
    case 17: return "Cannot rename across drives";
    case 18: return "No more files";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid numeric format";
    case 150: return "Disk is write-protected";
    case 151: return "Bad drive request struct length";
    case 152: return "Drive not ready";
    case 154: return "CRC error in data";
    case 156: return "Disk seek error";
    case 157: return "Unknown media type";
    case 158: return "Sector Not Found";
    case 159: return "Printer out of paper";
    case 160: return "Device write fault";
    case 161: return "Device read fault";
    case 162: return "Hardware failure";
    case 163: return "Strange Ass Error?! (unknown)";
    case 200: return "Division by zero";
    case 201: return "Range check error";
    case 202: return "Stack overflow error";
    case 203: return "Heap overflow error";
    case 204: return "Invalid pointer operation";
    case 205: return "Floating point overflow";
    case 206: return "Floating point underflow";
    case 207: return "Invalid floating point operation";
    case 208: return "Overlay manager not installed";
    case 209: return "Overlay file read error";
    case 210: return "Object not initialized";
    case 211: return "Call to abstract method";
    case 212: return "Stream registration error";
    case 213: return "Collection index out of range";
    case 214: return "Collection overflow error";
    case 215: return "Arithmetic overflow error";
    case 216: return "General Protection fault";
    case 255: return "Control Break Exit";
    default: return "Unknown Error";
  }
}

namespace {

template <typename Write>
void WriteReportLine(Console& con, Write write) {
  TextScreen& scr = con.screen;
  const int row = scr.WhereY();
  write();
  // Clearing is skipped only when the write ended at column 1 of another row, where ClrEol would
  // wipe that whole row.
  if (scr.WhereY() == row || scr.WhereX() > 1) scr.ClrEol();
  PlainWriteLn(con);
}

}  // namespace

void ReportLine(Console& con, std::string_view text) {
  WriteReportLine(con, [&] { ColorWrite(con, text); });
}

void PlainReportLine(Console& con, std::string_view text) {
  WriteReportLine(con, [&] { PlainWrite(con, text); });
}

void ExitHandler(Console& con, int exitCode) {
  CursorNormal(con);
  const int signo = con.machine.StopSignal();
  // A code counts as an end from outside only when it equals 128 plus the recorded signal. A
  // recorded signal 15 with code 143 qualifies; code 143 with no recorded signal is reported as an
  // abnormal exit.
  const bool endedFromOutside = signo != 0 && exitCode == 128 + signo;
  if (exitCode != 0 && !endedFromOutside) {
    ReportLine(con, "  `b** `%ABNORMAL EXIT `b**");
    ReportLine(con);
    ReportLine(con, "  `0ERROR : `b" + LongToStr(exitCode) + " `0" + RunErrorText(exitCode));
    ReportLine(con);
  }
  if (endedFromOutside) {
    // The whole screen stays as it was, above the report that follows it.
    con.screen.FullWindow();
    con.screen.GotoXY(TextScreen::kCols, TextScreen::kRows);
  }
  // The text attribute goes back to its value at start-up on every path, after any report.
  con.screen.SetAttr(con.startAttr);
}

std::string SignalCause(int signo) {
  struct Named {
    int signo;
    const char* words;
  };
  static const Named kNames[] = {
      {SIGTERM, "terminated (SIGTERM)"},        {SIGHUP, "hang-up (SIGHUP)"},
      {SIGQUIT, "quit (SIGQUIT)"},              {SIGINT, "interrupted (SIGINT)"},
      {SIGPIPE, "broken pipe (SIGPIPE)"},       {SIGALRM, "alarm clock (SIGALRM)"},
      {SIGUSR1, "user signal 1 (SIGUSR1)"},     {SIGUSR2, "user signal 2 (SIGUSR2)"},
      {SIGXCPU, "CPU time limit (SIGXCPU)"},    {SIGXFSZ, "file size limit (SIGXFSZ)"},
      {SIGVTALRM, "virtual timer (SIGVTALRM)"}, {SIGPROF, "profiling timer (SIGPROF)"},
      {SIGIO, "I/O possible (SIGIO)"},          {SIGPWR, "power failure (SIGPWR)"},
  };
  for (const Named& n : kNames)
    if (n.signo == signo) return n.words;
  // Real-time signals are shown by their offset: SIGRTMIN plus 2 gives "SIGRTMIN+2". Because the
  // table is searched first, a named signal keeps its name.
  if (signo >= SIGRTMIN && signo <= SIGRTMAX)
    return "real-time signal " + std::to_string(signo) + " (SIGRTMIN+" + std::to_string(signo - SIGRTMIN) + ")";
  // Any other number still gives a line: 0 gives "signal 0".
  return "signal " + std::to_string(signo);
}

std::string SignalEndLine(std::string_view program, int signo, std::string_view notSaved) {
  std::string line(program);
  line += ": ";
  line += SignalCause(signo);
  // An empty notSaved adds nothing, giving "PROG: terminated (SIGTERM)"; otherwise it follows
  // after "; ".
  if (!notSaved.empty()) {
    line += "; ";
    line += notSaved;
  }
  return line;
}

void LogEndLine(FileState& fs, Machine& m, std::string_view line) {
  // Only the time stamp is stripped of colour codes; the line is written as given, after three
  // spaces.
  AppendLine(fs, StripCodes(TimeStamp(m)) + "   " + std::string(line), "ERROR.LOG");
}

}  // namespace vosk
