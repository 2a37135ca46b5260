// Record-file operations that several record kinds share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fileio/file_state.hpp"

namespace vosk {

// Writes `size` bytes as a new last record of the file at `path`: the file
// is created when it does not exist; otherwise it is opened WriteExclusive
// and the record goes at index (length / size), over any partial record at
// the end.  No retry: any failure ends the program as a run-time error.
// Returns the number of whole records the file held before the append.
int64_t AppendRecordBytes(FileState& fs, std::string_view path, const uint8_t* bytes, size_t size);

}  // namespace vosk
