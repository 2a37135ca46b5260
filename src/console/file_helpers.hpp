// Whole-file helpers on DOS names: existence, deletion, byte copies, one-line
// appends, and the program's directory.
#pragma once

#include <string>
#include <string_view>

#include "fileio/file_state.hpp"

namespace vosk {

// Selects ReadDenyNone (it stays selected for the record opens that follow)
// and tries to open the file for reading.  Any failure, a sharing conflict
// included, counts as absent.
bool FileExists(FileState& fs, std::string_view name);
// Deletes the file when it exists; a failure is ignored.
void DeleteIfExists(FileState& fs, std::string_view name);

enum CopyResult : int {
  kCopied = 0,
  kCopySameName = 1,
  kCopyNoSource = 2,
  kCopyNoDestination = 3,
  kCopyShortWrite = 4,
};
// Copies in blocks of 2048 bytes.  The destination is replaced whole: the
// copy goes to a new file beside it that is renamed over it only when the
// copy is complete, so a failed copy never leaves a half-written file.  A full
// disk gives kCopyShortWrite (the destination stays as it was); any other read
// or write failure ends the program as a run-time error (100 or 101).
int CopyFileBytes(FileState& fs, std::string_view source, std::string_view destination);

// Appends line and CR LF to the file (created when missing); failures are
// ignored.
void AppendLine(FileState& fs, std::string_view line, std::string_view name);

// The directory part of a program's full path: the last name.size()
// characters removed, a backslash added unless the rest ends in one.
std::string ProgramDirOf(std::string_view fullPath, std::string_view programName);
// The game directory of this run: the current directory, ending in '/'.
std::string CurrentGameDir();

}  // namespace vosk
