// scrnpack's command line: options, then the files.
//
//   scrnpack [--raw] [--new] SCREEN-FILE LIBRARY [ignored ...]
//   scrnpack [--utf8] NAME LIBRARY OUTPUT-FILE
//   scrnpack [--help]
//
// Options may stand anywhere; "--" ends them, so that a file whose name
// begins with "--" can still be named.  Every other argument is a file or a
// section name, as DOS passed them.
#pragma once

#include <string>
#include <vector>

namespace vosk::scrnpack {

struct Command {
  enum class Mode {
    Usage,    // no argument, or --help: the usage screen
    Add,      // two files, or four and more (those after the second are ignored)
    Extract,  // exactly three
    Misuse,   // an unknown option, one file only, an option the mode has no use for
  };
  Mode mode = Mode::Usage;
  std::vector<std::string> files;
  bool newLibrary = false;  // --new: a missing library is made
  bool raw = false;         // --raw: the screen's bytes go in as they are
  bool utf8 = false;        // --utf8: the extracted section is written as UTF-8
  std::string problem;      // Misuse: what is wrong, in one line
};

Command ParseCommand(const std::vector<std::string>& args);

// The short usage that follows a misuse, on standard error.
inline constexpr const char* kShortUsage =
    "Usage: scrnpack [--raw] [--new] SCREEN-FILE LIBRARY\n"
    "       scrnpack [--utf8] NAME LIBRARY OUTPUT-FILE\n"
    "       scrnpack [--help | --version]\n";

}  // namespace vosk::scrnpack
