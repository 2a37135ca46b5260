// scrnpack: puts a screen into a screen library under a name (replacing the
// section of that name), or takes a named section out into a file of its own.
//
// A screen library is a text file of CR LF lines made of sections: a header
// line "@#" + name, the screen's lines, and so on; the library ends with an
// end-marker line that is exactly "@#".
//
// The whole program runs in-process from RunScrnpack, so tests drive it with
// a scripted machine and read its output and the files it leaves.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.hpp"

namespace vosk {

struct ScrnpackIo {
  explicit ScrnpackIo(Machine& m) : machine(m) {}

  // The key-press hold of the add pass and the retry waits.
  Machine& machine;
  // Receives everything the program writes, as UTF-8 text with "\n" line
  // ends.  Called at least once per line, so output shows as it happens.
  std::function<void(std::string_view)> out;
  // Receives the complaint about a misused command line and the short usage
  // after it, as plain UTF-8 text (standard error in the program).
  std::function<void(std::string_view)> err;
  // Colour changes become SGR sequences; otherwise the text is plain.
  bool color = false;
  // Bright foregrounds as bold with colours 30-37 (BBS terminals).
  bool brightAsBold = false;
  // Called with true just before the add pass and with false after it, also
  // when the pass fails: the program puts a terminal on standard input into
  // non-canonical no-echo mode for the key-press hold and back again.
  std::function<void(bool)> keyMode;
};

// Runs one command (the arguments without the program name) and returns the
// exit code: 0 when the work is done or the usage was asked for; 2 when a
// file named on the command line or the section to extract is missing, or
// the command line is misused; otherwise the DOS error number of the file
// operation that failed or of the refusal (5 for a library held by the game,
// 13 for a screen or library the tool will not take), with the library as it
// was.
int RunScrnpack(const std::vector<std::string>& args, ScrnpackIo& io);

// The section name that a screen file argument is added under: its last path
// component ('/' or '\' separated), upper-cased, without a final extension
// of one to three characters ("dir/bank.ans" gives BANK, "abc" gives ABC,
// "my.bank" stays MY.BANK).  At most 253 characters, so that the header line
// fits in 255.
std::string SectionNameOf(std::string_view screenFile);

// The work file of the add pass, left in the current directory.
inline constexpr std::string_view kWorkFile = "temp.dat";

}  // namespace vosk
