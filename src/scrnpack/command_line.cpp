/*
 * Turns the argument list into a Command. An argument counts as an option only when it begins with
 * "--" and no bare "--" came before it; every other argument is a file, and only the first unknown
 * option is kept as the problem. The mode then follows from the file count, and an option the
 * chosen mode has no use for makes it Misuse.
 */
#include "scrnpack/command_line.hpp"

namespace vosk::scrnpack {

Command ParseCommand(const std::vector<std::string>& args) {
  Command c;
  bool help = false, optionsEnded = false;
  for (const std::string& a : args) {
    if (optionsEnded || !a.starts_with("--")) {
      c.files.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--new") {
      c.newLibrary = true;
    } else if (a == "--raw") {
      c.raw = true;
    } else if (a == "--utf8") {
      c.utf8 = true;
    } else if (a == "--help") {
      help = true;
    } else if (c.problem.empty()) {
      c.problem = "unknown option '" + a + "'";
    }
  }
  if (!c.problem.empty()) {
    c.mode = Command::Mode::Misuse;
    return c;
  }
  const size_t n = c.files.size();
  if (help || n == 0) {
    c.mode = Command::Mode::Usage;
    return c;
  }
  // For example, two files or four and more add (those past the second are ignored), three
  // extract, and one is misuse.
  c.mode = n == 1 ? Command::Mode::Misuse : n == 3 ? Command::Mode::Extract : Command::Mode::Add;
  if (n == 1)
    c.problem = "a screen file needs a library, a section name a library and an output file";
  else if (c.mode == Command::Mode::Extract && (c.newLibrary || c.raw))
    c.problem = std::string(c.newLibrary ? "--new" : "--raw") + " is for adding a screen, not for extracting one";
  else if (c.mode == Command::Mode::Add && c.utf8)
    c.problem = "--utf8 is for extracting a screen, not for adding one";
  if (!c.problem.empty()) c.mode = Command::Mode::Misuse;
  return c;
}

}  // namespace vosk::scrnpack
