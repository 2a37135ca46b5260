// DOS file services with DOS file sharing, on Linux.
//
// Every DOS open is its own open file description (O_CLOEXEC).  It publishes
// what it does and what it denies as one-byte F_OFD_SETLK read locks at
// offset 2^62 + slot, and checks the other opens' slots with F_OFD_GETLK:
//
//   slot 0 gate (taken exclusively, waiting, while an open publishes and
//          probes; skipped when the file cannot be opened for writing)
//   slot 1 can read         slot 2 can write
//   slot 3 denies read      slot 4 denies write
//   slot 5 compatibility    slot 6 a deny mode (deny all/write/read/none)
//
// The kernel drops these locks when the descriptor is closed or its process
// dies, so a killed game frees its files.  Any program that speaks the same
// protocol shares files with these programs as DOS SHARE would arbitrate.
//
// Conflict rules (error 5 for the new open):
//   - two non-compatibility opens: the new one reads and an existing one
//     denies read; it writes and one denies write; it denies read and one
//     reads; it denies write and one writes;
//   - compatibility with compatibility always succeeds;
//   - compatibility meets a deny mode (deny none included), either way round.
//
// Names are DOS names (see dos_path.hpp): every path given here is resolved
// case-insensitively relative to the current directory.
//
// Results are DOS error numbers: 0 success, 2 file not found, 3 path not
// found, 4 too many open files, 5 access denied or sharing conflict, 6 bad
// handle, 12 invalid access code (a bad open-mode byte), 100 read failure,
// 101 write failure (a full disk too), 156 seek failure (negative position).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vosk::dos {

inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kBadHandle = 6;
inline constexpr int kBadAccessCode = 12;
inline constexpr int kReadFault = 100;
inline constexpr int kWriteFault = 101;
inline constexpr int kSeekFault = 156;

// The open-mode byte: access in bits 0-2, sharing in bits 4-6 (bit 7, the
// inheritance flag, is ignored: descriptors are never inherited).
enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class Sharing : uint8_t { Compat = 0, DenyAll = 1, DenyWrite = 2, DenyRead = 3, DenyNone = 4 };

constexpr uint8_t ModeByte(Access a, Sharing s) {
  return static_cast<uint8_t>(static_cast<uint8_t>(a) | (static_cast<uint8_t>(s) << 4));
}
constexpr Access AccessOf(uint8_t mode) { return static_cast<Access>(mode & 0x07); }
constexpr Sharing SharingOf(uint8_t mode) { return static_cast<Sharing>((mode >> 4) & 0x07); }

// One DOS open.  Move-only; closes itself (dropping its sharing locks) when
// destroyed.
class File {
 public:
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  uint8_t Mode() const { return mode_; }
  bool CanRead() const { return IsOpen() && AccessOf(mode_) != Access::Write; }
  bool CanWrite() const { return IsOpen() && AccessOf(mode_) != Access::Read; }
  // The resolved on-disk path the file was opened under.
  const std::string& Path() const { return path_; }

  // Low level: take ownership of an open descriptor / give it up.
  void Adopt(int fd, uint8_t mode, std::string path);
  int Release();

 private:
  int fd_ = -1;
  uint8_t mode_ = 0;
  std::string path_;
};

// Opens an existing file with the DOS open-mode byte.  `file` is closed first;
// on failure it stays closed.  A read-only file (no write permission) opened
// for reading only still works; opening it for writing gives 5.
int OpenExisting(std::string_view path, uint8_t mode, File& file);

// Opens the file with the DOS open-mode byte, creating it empty when it is
// missing (never truncating one that exists).  The write path uses it for
// appends and whole-file writes of files that may not exist yet.
int OpenOrCreate(std::string_view path, uint8_t mode, File& file);

// DOS create: creates the file, or truncates an existing one, as a
// compatibility read/write open (mode 0x02).  The truncation happens only
// after the sharing check passed, so a conflict leaves the old contents.
int Create(std::string_view path, File& file);

// Reads up to n bytes; `count` is what was read (0 at the end of the file).
// A file opened for writing only gives 5.
int Read(File& file, void* buffer, size_t n, size_t& count);
// Writes all n bytes or fails (101 on a full disk or an I/O error); a file
// opened for reading only gives 5.
int Write(File& file, const void* buffer, size_t n);

// Moves the file pointer to an absolute position (past the end is allowed).
int Seek(File& file, int64_t position);
// Moves the file pointer to the end; `position` becomes the file length.
int SeekEnd(File& file, int64_t& position);
// The current file pointer.
int Tell(const File& file, int64_t& position);
// The file length in bytes.
int Length(const File& file, int64_t& length);
// Truncates or extends the file at the current file pointer (DOS: a write of
// zero bytes).  Needs write access.
int TruncateHere(File& file);
// Flushes the file's data to the disk (fsync).
int Sync(File& file);

// Closes the file (dropping its locks).  6 when it was not open.
int Close(File& file);

// Deletes a file.  5 while any other open of it exists (DOS refuses to delete
// a shared open file), and for a directory; 2 / 3 when it is missing.
int Delete(std::string_view path);

// Renames `from` to `to`.  Without `replace` an existing `to` gives 5 (as on
// DOS); with it `to` is replaced atomically.  5 while another open of `from`
// exists.
int Rename(std::string_view from, std::string_view to, bool replace = false);

// Record files: a plain sequence of fixed-size records, record index from 0.
// SeekRecord moves to index * size; ReadRecord reads one whole record in one
// call (100 when fewer bytes are left); WriteRecord writes one whole record in
// one call; RecordCount is length / size, whole records only.
int SeekRecord(File& file, int64_t index, size_t recordSize);
int ReadRecord(File& file, void* record, size_t recordSize);
int WriteRecord(File& file, const void* record, size_t recordSize);
int RecordCount(const File& file, size_t recordSize, int64_t& count);

// Why the last failed call of this thread failed, where its DOS number alone
// cannot tell (DOS keeps the same "extended error" beside its 5): a sharing
// conflict is worth waiting for, a file we may not write, a read-only file
// system or a full disk is not.  Every call of this unit that fails sets it;
// ClearCause resets it to None.
enum class Cause : uint8_t { None, SharingConflict, NoPermission, ReadOnlyFs, DiskFull, Other };
Cause LastCause();
void ClearCause();
// The cause of a failed system call's errno.
Cause CauseFromErrno(int err);
// The cause in words, as the sysop reads it: "in use by another program",
// "permission denied", "read-only file system", "disk full".
const char* CauseText(Cause cause);

// The errno of a failed system call as a DOS error number (`writing` selects
// 101 instead of 100 for I/O errors).
int DosErrorFromErrno(int err, bool writing = false);

}  // namespace vosk::dos
