// Whole-file replacement that never leaves a half-written file: the new
// content goes to a new file beside the target, is flushed to the disk, and
// is renamed over the target.  On any failure the old file stays as it was,
// the new file is removed and the DOS error is returned.
//
// Work files: the new file is made unnamed (O_TMPFILE) where the file system
// allows it, and is given a name (`target.tmpPID-N`, see work_files.hpp) only
// just before the rename, so a process killed at any moment leaves at most
// that one named file behind, in a window of two system calls.  On file
// systems without unnamed files it is named from the start.  Either way a
// work file left by a killed process is removed at the next start
// (SweepStaleWorkFiles).
//
// Sharing: the target is first opened as DOS create would open it
// (read/write, compatibility), without truncating; an open of it in a deny
// mode by another process gives 5 (retry it with RetryWhileLocked).  That
// open is held until the rename is done.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dos_file.hpp"

namespace vosk {

enum class ReplaceMode {
  Replace,     // an existing target is replaced
  CreateOnly,  // an existing target is left alone and gives kFileExists;
               // the new file is linked in without replacing, so one that
               // appears meanwhile is never overwritten either
};

// DOS error 80, what DOS gives for creating a new file over an existing one.
inline constexpr int kFileExists = 80;

// Replaces (or creates) `path` with exactly `content`.
int ReplaceFile(std::string_view path, std::string_view content, ReplaceMode mode = ReplaceMode::Replace);

// Same, with the content written by `writer` into the new file (opened
// read/write, positioned at 0).  A non-zero result of the writer abandons the
// replacement and is returned.
int ReplaceFileWith(std::string_view path, const std::function<int(dos::File&)>& writer,
                    ReplaceMode mode = ReplaceMode::Replace);

// Whether new files start unnamed where the file system allows it (the
// default).  Off, every work file is named from the start, as on file
// systems without O_TMPFILE; the crash tests use it to leave work files.
void UseUnnamedWorkFiles(bool on);

}  // namespace vosk
