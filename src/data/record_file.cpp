/*
 * Turns a record index counted from 0 into a byte offset (index times the record's length) and
 * queues a write, merge or append on a caller's WriteTransaction. AppendRecordBytes alone opens
 * its own transaction, commits it, then reopens the file to count its whole records.
 */
#include "data/record_file.hpp"

#include "fileio/retry.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {

void QueueRecordWrite(WriteTransaction& tx, std::string path, int64_t index, std::string record) {
  // Index -1, which ship or player 0 produces, ends the program with the seek fault instead of
  // queuing a write before the file's start.
  if (index < 0) throw RunError{dos::kSeekFault};
  const auto offset = index * static_cast<int64_t>(record.size());
  tx.WriteAt(std::move(path), offset, std::move(record));
}

void QueueRecordMerge(WriteTransaction& tx, std::string path, int64_t index, std::string base, std::string mine,
                      const std::vector<FieldSpan>& spans) {
  if (index < 0) throw RunError{dos::kSeekFault};
  // The stride is the length of mine: for a 146-byte ship record, index 2 lands at byte 292.
  const auto offset = index * static_cast<int64_t>(mine.size());
  tx.Merge(std::move(path), offset, std::move(base), std::move(mine), spans);
}

void QueueRecordAppend(WriteTransaction& tx, std::string path, std::string record) {
  const size_t size = record.size();
  tx.AppendRecord(std::move(path), std::move(record), size);
}

int64_t AppendRecordBytes(FileState& fs, std::string_view gameDir, std::string_view path, const uint8_t* bytes,
                          size_t size) {
  WriteTransaction tx(fs, std::string(gameDir));
  QueueRecordAppend(tx, std::string(path), std::string(reinterpret_cast<const char*>(bytes), size));
  CommitOrThrow(tx);
  // The count as the file now stands: another program's append meanwhile
  // counts too.
  dos::File f;
  // Opened read-only with nothing denied to others; a lock held elsewhere is waited out by
  // RetryWhileLocked.
  const uint8_t mode = dos::ModeByte(dos::Access::Read, dos::Sharing::DenyNone);
  CheckDosResult(RetryWhileLocked(fs, path, [&] { return dos::OpenExisting(path, mode, f); }));
  int64_t count = 0;
  CheckDosResult(dos::RecordCount(f, size, count));
  return count;
}

}  // namespace vosk
