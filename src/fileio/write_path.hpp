// The one way a change of a game file reaches the disk.
//
// Every change of GAME.DAT, the record files, NODEn.DAT, MAIL\IGMn.DAT,
// TIME.DAT, the planet-file reset and voskdata's import is a WriteTransaction:
//
//   - Identity: files are changed in place (same inode, owner, mode, hard
//     links), never replaced by a rename, so a game that has one open keeps
//     reading and writing the file everybody sees.  Only write access to the
//     file is needed, not to the directory.
//   - All or nothing: before the first byte changes, the old bytes of every
//     region the change touches (and each file's old length) go into a
//     rollback journal beside the files (or, where the game directory cannot
//     be written, in the sysop's state directory), flushed; then the files
//     are changed and flushed; then the journal is removed.  RecoverJournals,
//     run first by every program, rolls back a journal whose maker no longer
//     runs.
//   - One record, or one text line, is one write call.
//   - Only the sysop's changes: a Merge re-reads the region under the
//     transaction's own open and puts over it only the fields the sysop
//     changed since reading; a transaction that changes nothing writes nothing.
//   - Waiting: every open, read and write goes through the retry policy and
//     its HoldObserver (see retry.hpp).  Permission, read-only and full-disk
//     errors are not holds: they fail the commit at once.
//   - Nothing silent: a step that fails stops the commit before any file is
//     changed, or rolls back what was changed; FailedFile() and the result
//     say which file and why.
//
// The journal is VOSKJRNL.<pid> in the game directory, or
// <dev>-<ino>.VOSKJRNL.<pid> in $XDG_STATE_HOME/vosk (else
// ~/.local/state/vosk); its layout and the steps of a commit are described
// at the top of write_path.cpp.  VOSK_WRITE_FAULT_STEP=n kills the process
// at step n of a commit, for the crash tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileio/file_state.hpp"
#include "platform/program_end.hpp"

namespace vosk {

// [offset, offset + size) of one field inside a merged region.  Bytes of a
// region that no span covers merge byte by byte.
struct FieldSpan {
  std::size_t offset;
  std::size_t size;
};

class WriteTransaction {
 public:
  // `gameDir` is the directory the journal belongs to (ProgramDir).
  WriteTransaction(FileState& fs, std::string gameDir);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  // Queued changes; nothing touches the disk before Commit.  Paths are DOS
  // names, resolved as dos_file.hpp resolves them.
  //
  // Overwrites (or extends the file with) `bytes` at `offset`.
  void WriteAt(std::string path, int64_t offset, std::string bytes);
  // Appends one record after the last whole record the file holds at commit
  // time (over a partial record at the end); creates a missing file.
  void AppendRecord(std::string path, std::string bytes, std::size_t recordSize);
  // Appends one text line (without its CR LF): it starts on a line of its
  // own even when the file ends without CR LF or with Ctrl-Z; creates a
  // missing file.
  void AppendLine(std::string path, std::string line);
  // Gives the file exactly `content`, in place (written, then cut to size);
  // creates a missing file.
  void Replace(std::string path, std::string content);
  // Writes back a region the sysop edited: at commit the region is read
  // again; every span in which `mine` differs from `base` is taken from
  // `mine`, everything else stays as the file holds it now.  Nothing is
  // written when the result equals what the file holds.
  void Merge(std::string path, int64_t offset, std::string base, std::string mine,
             std::vector<FieldSpan> spans = {});

  // Runs the queued changes as one transaction.  dos::kOk, or the DOS error
  // of the step that failed (5 for a hold the sysop chose not to wait for,
  // or a file that cannot be written); the files are then as before.
  int Commit();
  // The DOS name of the file whose step failed, after a failed Commit.
  const std::string& FailedFile() const;
  // Why, in words ("in use by another program", "permission denied",
  // "read-only file system", "disk full"...), after a failed Commit.
  const std::string& FailedReason() const;

 private:
  struct Impl;
  Impl* impl_;
};

// A commit that failed, as the program ends on it: the run-time error of its
// DOS number (5 for a hold the sysop stopped waiting for or a file that may
// not be written), with the file and the cause for the message that names
// them.
struct WriteFailed : RunError {
  std::string file;
  std::string reason;
};

// Commits `tx`; a failure is thrown as WriteFailed.
void CommitOrThrow(WriteTransaction& tx);

// Rolls back every journal of `gameDir` (beside its files or in the state
// directory) whose maker no longer runs, and removes it.  Each rollback is
// written to ERROR.LOG by the caller from `rolledBack` (the files restored).
// Returns dos::kOk or the error that kept a journal from being rolled back
// (the journal is then kept).
int RecoverJournals(FileState& fs, std::string_view gameDir, std::vector<std::string>& rolledBack);

}  // namespace vosk
