// Whole-file helpers on DOS names: existence, deletion, byte copies, one-line
// appends, and the program's directory.
#pragma once

#include <string>
#include <string_view>

#include "fileio/file_state.hpp"

namespace vosk {

// What one look at a file finds: not there, there and readable now, or
// there but held by another program (a sharing conflict, DOS error 5).
enum class FilePresence { Absent, Present, Held };
// Selects ReadDenyNone (it stays selected for the record opens that follow)
// and tries once to open the file for reading.  Never waits, never throws.
FilePresence LookForFile(FileState& fs, std::string_view name);

// Selects ReadDenyNone (it stays selected for the record opens that follow)
// and opens the file for reading.  True when it opens, false when it is not
// there (DOS 2 or 3).  A file that is there but held by another program is
// not absent: it is waited for as every open is (RetryWhileLocked, 10 s), and
// one that stays held ends the program as run-time error 5, the error of any
// open of a file that cannot be read; so no caller ever makes, fills with
// defaults or replaces a file that exists.  Any other failure to open ends
// the program with its DOS error.
bool FileExists(FileState& fs, std::string_view name);
// Deletes the file when it exists.  A file held by another program (DOS
// refuses to delete a file that is open) is waited for as every open is; one
// that stays held, or that cannot be deleted at all, ends the program with
// its DOS error, so that no caller goes on as if it were gone.
void DeleteIfExists(FileState& fs, std::string_view name);

enum CopyResult : int {
  kCopied = 0,
  kCopySameName = 1,
  kCopyNoSource = 2,
  kCopyNoDestination = 3,
  kCopyShortWrite = 4,
};
// Copies the source, read in blocks of 2048 bytes, onto the destination,
// which is written in place as one transaction of the write path (created
// when missing; an existing one keeps its identity, so a game that has it
// open keeps the same file), so a failed copy never leaves a half-written
// file.  A full disk gives kCopyShortWrite (the destination stays as it
// was); a destination that stays held, may not be written or whose
// directory is missing gives kCopyNoDestination; a source that cannot be
// opened kCopyNoSource; any other read or write failure ends the program as
// a run-time error (100, or 101 as WriteFailed).
int CopyFileBytes(FileState& fs, std::string_view source, std::string_view destination);
// A copy onto a destination that must not exist yet: an existing
// destination, even one that appears while the copy runs, is never touched
// and gives kCopyNoDestination.  For starting files made from templates: it
// creates a file and never replaces one, so it keeps the new file's
// write-beside-and-link (see replace_file.hpp).
int CopyToNewFile(FileState& fs, std::string_view source, std::string_view destination);

// Appends line and CR LF to the file (created when missing); failures are
// ignored, a file that stays held included: it is never made anew.
void AppendLine(FileState& fs, std::string_view line, std::string_view name);

// The directory part of a program's full path: the last name.size()
// characters removed, a backslash added unless the rest ends in one.
std::string ProgramDirOf(std::string_view fullPath, std::string_view programName);
// The game directory of this run: the current directory, ending in '/'.
std::string CurrentGameDir();

}  // namespace vosk
