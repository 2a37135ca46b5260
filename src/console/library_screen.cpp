/*
 * Opens the named library file through the shared file layer, reads it line by line until a line
 * matches the section heading in upper case, then sends each following line to ColorWriteLn. The
 * display stops at the next heading line or at end of file. NextLine turns any non-zero IoError
 * after a read into a RunError.
 */
#include "console/library_screen.hpp"

#include <string>

#include "console/chooser.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "fileio/shared_text.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr int kLinesPerPage = 22;
constexpr uint8_t kCtrlC = 3;

// A line shorter than two characters gives a shorter substring, so it is never a heading.
bool IsHeading(std::string_view line) { return line.substr(0, 2) == "@#"; }

std::string NextLine(SharedText& f) {
  std::string line = ReadLine(f, kMaxText);
  if (f.IoError != 0) throw RunError{f.IoError};
  return line;
}

}  // namespace

void ShowLibraryScreen(Console& con, FileState& fs, std::string_view name, std::string_view fileName,
                       bool interruptible) {
  SharedText f;
  AssignShared(f, fileName);
  if (OpenRead(fs, f) != 0) {
    PlainWriteLn(con, "File " + std::string(fileName) + " missing - please inform sysop!");
    return;
  }

  // Both sides are upper-cased and compared whole, so a heading line with anything after the name
  // does not match.
  const std::string heading = UpperText("@#" + std::string(name));
  for (;;) {
    if (Eof(f)) {
      PlainWriteLn(con, "  Cannot find " + std::string(name) + " inside of " + std::string(fileName) + "!");
      Close(fs, f);
      return;
    }
    if (UpperText(NextLine(f)) == heading) break;
  }

  // counter is the number of the next line on the page: at 23, 22 lines are shown, so the pause
  // comes before the 23rd line.
  int counter = 1;
  for (;;) {
    if (Eof(f)) break;
    const std::string line = NextLine(f);
    if (IsHeading(line)) break;
    if (counter == kLinesPerPage + 1) {
      PauseMore(con);
      counter = 1;
    }
    // The key is read even when not interruptible, which drops it.
    if (KeyWaiting(con)) {
      const uint8_t key = ReadWholeKey(con);  // an extended key leaves nothing behind
      if (interruptible && (key == ' ' || key == kCtrlC)) {
        Close(fs, f);
        ColorWriteLn(con);
        return;
      }
    }
    ColorWriteLn(con, line);
    ++counter;
  }
  Close(fs, f);
}

}  // namespace vosk
