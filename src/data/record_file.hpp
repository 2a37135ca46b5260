// Record-file operations that several record kinds share, and the queued
// record changes of the write path (fileio/write_path.hpp) that the editors
// compose into one transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_state.hpp"
#include "fileio/write_path.hpp"

namespace vosk {

// A record image as the bytes the write path takes.
template <class Record>
std::string RecordBytes(const Record& record) {
  const auto& image = record.Bytes();
  return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

// Queues `record` as record `index` (from 0) of the file at `path`.
void QueueRecordWrite(WriteTransaction& tx, std::string path, int64_t index, std::string record);
// Queues the write-back of record `index`: the merge units (MergeSpans) in
// which `mine` differs from `base`, the record as it was read, are put over
// the record as the file holds it at commit; nothing is written when the
// sysop changed nothing.
void QueueRecordMerge(WriteTransaction& tx, std::string path, int64_t index, std::string base, std::string mine,
                      const std::vector<FieldSpan>& spans);
// Queues `record` as a new last record, over any partial record at the end;
// a missing file is created.
void QueueRecordAppend(WriteTransaction& tx, std::string path, std::string record);

template <class Record>
void QueueRecordMerge(WriteTransaction& tx, std::string path, int64_t index, const Record& base, const Record& mine) {
  QueueRecordMerge(tx, std::move(path), index, RecordBytes(base), RecordBytes(mine), MergeSpans(mine));
}

// Writes `size` bytes as a new last record of the file at `path` (created
// when missing), over any partial record at the end, as one transaction in
// the game directory `gameDir`.  A failure ends the program (WriteFailed).
// Returns the number of whole records the file holds afterwards.
int64_t AppendRecordBytes(FileState& fs, std::string_view gameDir, std::string_view path, const uint8_t* bytes,
                          size_t size);

}  // namespace vosk
