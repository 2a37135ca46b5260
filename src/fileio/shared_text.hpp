// The shared text-file driver.
//
// Text files are lines ending in CR LF; a Ctrl-Z (0x1A) marks the end of the
// text for readers.  Reading opens with ReadDenyNone, appending opens in
// compatibility mode and writes from the end-of-file mark, creating truncates.
// Output goes through a 128-byte buffer and reaches the file only when the
// buffer is full or the file is closed.  Every open and close, failed or not,
// puts DefaultOpenMode back to 2 (ReadWriteCompat).
//
// Open results are DOS error numbers (0 success); a failed open leaves the
// file closed and LastDosError holding the code.  A failed read or write
// inside the driver does not stop it (a failed read counts as the end of the
// file) but is kept in `IoError` for callers that care.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fileio/file_state.hpp"
#include "platform/dos_file.hpp"

namespace vosk {

enum class TextState : uint8_t { Closed, Input, Output };

inline constexpr size_t kTextBufferSize = 128;
inline constexpr size_t kMaxTextLine = 255;

struct SharedText {
  std::string Path;  // as given to AssignShared (a DOS name, any length)
  dos::File Handle;
  TextState State = TextState::Closed;
  std::array<uint8_t, kTextBufferSize> Buffer{};
  size_t BufferPos = 0;
  size_t BufferEnd = 0;
  // Set once a Ctrl-Z has been read: the text has ended.
  bool SawEndMark = false;
  // The first failed transfer since the file was opened (100 read, 101 write,
  // 103 not open, 104 not open for input, 105 not open for output), or 0.
  int IoError = 0;
};

// Binds the file to a path and makes it closed.  Closes a file still open
// (without writing its buffer).
void AssignShared(SharedText& f, std::string_view path);

// Opens for reading (ReadDenyNone).
int OpenRead(FileState& fs, SharedText& f);
// Creates or truncates the file for writing.
int Create(FileState& fs, SharedText& f);
// Opens for writing at the end of the text (see SeekToTextEnd), in
// compatibility mode; a missing file is created instead.  Any other failure
// to open (5 while another program holds the file) is returned: a file that
// exists is never created anew.
int Append(FileState& fs, SharedText& f);

// The next line without its line end.  CR LF, a bare LF and a bare CR each
// end a line.  A Ctrl-Z or the end of the file ends the text (an unfinished
// last line is still returned).  A line longer than maxLength is returned as
// its first maxLength characters and the rest of that line is skipped; pass
// std::string::npos to get whole lines.  After the end, returns "".
std::string ReadLine(SharedText& f, size_t maxLength = kMaxTextLine);
// True when no text is left to read: at the end of the file or at a Ctrl-Z.
// Also true for a file that is not open for input.
bool Eof(SharedText& f);

// Puts text into the output buffer, writing the buffer out whenever it fills.
void WriteText(SharedText& f, std::string_view text);
// WriteText(text) followed by CR LF.
void WriteLine(SharedText& f, std::string_view text);

// Writes what the buffer holds (output only), closes the file and puts
// DefaultOpenMode back to 2.  Returns the file's IoError (0 when all
// transfers succeeded).  Closing a closed file does nothing but the reset.
int Close(FileState& fs, SharedText& f);

// Moves the pointer of an open file to where appended text goes: the first
// Ctrl-Z of the last 128-byte block, or the end of the file when that block
// has none (offset 0 for an empty file).  The whole 64-bit position is kept.
// Returns a DOS error number.
int SeekToTextEnd(dos::File& file);

}  // namespace vosk
