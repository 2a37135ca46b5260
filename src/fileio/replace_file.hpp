// Whole-file replacement that never leaves a half-written file: the new
// content goes to a temporary file beside the target, is flushed to the disk,
// and is renamed over the target.  On any failure the old file stays as it
// was, the temporary file is removed and the DOS error is returned.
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

// Replaces (or creates) `path` with exactly `content`.
int ReplaceFile(std::string_view path, std::string_view content);

// Same, with the content written by `writer` into the temporary file (opened
// read/write, positioned at 0).  A non-zero result of the writer abandons the
// replacement and is returned.
int ReplaceFileWith(std::string_view path, const std::function<int(dos::File&)>& writer);

}  // namespace vosk
