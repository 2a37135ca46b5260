/*
 * Gives POSIX files the behaviour of DOS handles and sharing modes, and returns DOS error numbers.
 * Each open announces its access and deny traits as open-file-description read locks on single
 * "slot" bytes placed far past the file's data. A write-locked gate slot makes the
 * announce-and-probe step of writable opens happen one at a time, and F_OFD_GETLK probes then find
 * any other open that conflicts. Every failure also records a per-thread cause that callers can
 * turn into words. Delete and Rename refuse a file that another open still reads or writes.
 */
#include "platform/dos_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_path.hpp"

namespace vosk::dos {

namespace {

// Slot offsets start at 2^62, which only fits in a 64-bit off_t.
static_assert(sizeof(off_t) == 8, "sharing slots need 64-bit file offsets");

// Slot k is the byte at 2^62 + k, so these locks do not overlap byte-range locks on record data at
// ordinary offsets.
constexpr off_t kSlotBase = off_t{1} << 62;

// Each thread keeps its own last cause, so one thread's failure never shows up in another thread's
// LastCause.
thread_local Cause lastCause = Cause::None;

// Records why a call failed and returns its DOS error.
int Fail(int dosError, Cause cause) {
  lastCause = cause;
  return dosError;
}

// A failed system call: its DOS error, with the cause taken from errno.
int FailErrno(int dosError, int err) { return Fail(dosError, CauseFromErrno(err)); }

// Every open holds kReads and/or kWrites for its access, kDeniesRead and/or kDeniesWrite for its
// deny mode, and exactly one of kCompat or kDenyMode. kGate is only write-locked while an open
// checks for conflicts.
enum Slot : int {
  kGate = 0,
  kReads = 1,
  kWrites = 2,
  kDeniesRead = 3,
  kDeniesWrite = 4,
  kCompat = 5,
  kDenyMode = 6,
};

struct Traits {
  bool reads = false, writes = false, deniesRead = false, deniesWrite = false, compat = false;
};

// The access value in bits 0-2 must be at most 2, bit 3 must be clear, and the sharing value in
// bits 4-6 must be at most 4. For example, 0x42 passes, while 0x03 and 0x50 fail.
bool ValidMode(uint8_t mode) { return (mode & 0x07) <= 2 && ((mode >> 4) & 0x07) <= 4 && (mode & 0x08) == 0; }

// ReadWrite access sets both reads and writes. A read-only DenyWrite open therefore gets reads and
// deniesWrite, with compat left false.
Traits TraitsOf(uint8_t mode) {
  Traits t;
  Access a = AccessOf(mode);
  t.reads = a != Access::Write;
  t.writes = a != Access::Read;
  switch (SharingOf(mode)) {
    case Sharing::Compat: t.compat = true; break;
    case Sharing::DenyAll: t.deniesRead = t.deniesWrite = true; break;
    case Sharing::DenyWrite: t.deniesWrite = true; break;
    case Sharing::DenyRead: t.deniesRead = true; break;
    case Sharing::DenyNone: break;
  }
  return t;
}

// For the F_OFD_* commands, l_pid must be zero.
flock SlotLock(int slot, short type) {
  flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kSlotBase + slot;
  fl.l_len = 1;
  fl.l_pid = 0;  // required for OFD locks
  return fl;
}

// 0 or errno.
int SetSlot(int fd, int slot, short type, bool wait) {
  flock fl = SlotLock(slot, type);
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// True when another open file description holds a lock on the slot.
bool SlotHeldByOthers(int fd, int slot) {
  flock fl = SlotLock(slot, F_WRLCK);
  while (fcntl(fd, F_OFD_GETLK, &fl) != 0) {
    if (errno != EINTR) return true;  // cannot tell: be safe
  }
  return fl.l_type != F_UNLCK;
}

// The sharing check of a new open with `mode` on `fd`, against every other
// open of the file.  Publishes our slots first.  Returns 0 or 5.
int PublishAndProbe(int fd, uint8_t mode) {
  // Slots are announced before probing, so of two opens that overlap in time, the later one sees
  // the earlier. Example: A holds Reads, DeniesWrite and DenyMode. B (ReadWrite, DenyNone)
  // announces Reads, Writes and DenyMode, finds DeniesWrite held, and gets 5.
  Traits t = TraitsOf(mode);
  int slots[6];
  int n = 0;
  if (t.reads) slots[n++] = kReads;
  if (t.writes) slots[n++] = kWrites;
  if (t.deniesRead) slots[n++] = kDeniesRead;
  if (t.deniesWrite) slots[n++] = kDeniesWrite;
  slots[n++] = t.compat ? kCompat : kDenyMode;
  // When an announce fails here, the slots already set stay on fd. The caller's close drops them.
  for (int i = 0; i < n; ++i)
    if (int err = SetSlot(fd, slots[i], F_RDLCK, false); err != 0) return FailErrno(kAccessDenied, err);

  const int conflict = Fail(kAccessDenied, Cause::SharingConflict);
  // A compatibility open clashes only with deny-mode opens. Two compatibility opens of the same
  // file are allowed.
  if (t.compat) return SlotHeldByOthers(fd, kDenyMode) ? conflict : kOk;
  if (SlotHeldByOthers(fd, kCompat)) return conflict;
  if (t.reads && SlotHeldByOthers(fd, kDeniesRead)) return conflict;
  if (t.writes && SlotHeldByOthers(fd, kDeniesWrite)) return conflict;
  if (t.deniesRead && SlotHeldByOthers(fd, kReads)) return conflict;
  if (t.deniesWrite && SlotHeldByOthers(fd, kWrites)) return conflict;
  return kOk;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// For example, "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// ENOENT means "file not found" when the directory exists, else "path not
// found".
int NotFound(const std::string& path) { return IsDirectory(ParentOf(path)) ? kFileNotFound : kPathNotFound; }

// Sets the cause from errno before mapping it. When creating, ENOENT can only mean the directory
// is missing, so it becomes "path not found".
int OpenErrno(int err, const std::string& path, bool creating) {
  lastCause = CauseFromErrno(err);
  switch (err) {
    case ENOENT: return creating ? kPathNotFound : NotFound(path);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    default: return kAccessDenied;
  }
}

// True when `path` still names the file open on `fd` (it was not deleted or
// replaced while we waited for the gate).
bool StillNamed(int fd, const std::string& path) {
  // Compares device and inode numbers, so a file replaced under the same name counts as a
  // different file.
  struct stat a, b;
  if (fstat(fd, &a) != 0 || stat(path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Creating { No, Truncate, KeepContent };

// The whole DOS open: open the description, take the gate, publish, probe,
// release the gate.  `creating` makes a missing file and (Truncate) truncates
// after the check.
int OpenShared(const std::string& path, uint8_t mode, Creating creating, File& out) {
  // Cleared first, so that out is closed after any failure.
  out = File();
  const bool create = creating != Creating::No;
  if (!ValidMode(mode)) return Fail(kBadAccessCode, Cause::Other);
  const bool wantsWrite = AccessOf(mode) != Access::Read;
  // A file replaced or deleted while we waited for the gate is opened afresh.
  for (int attempt = 0;; ++attempt) {
    // Opens read-write even for a read-only mode, because an OFD write lock on the gate needs a
    // writable descriptor. It falls back to O_RDONLY only for a read-only mode that creates
    // nothing, and such an open takes no gate.
    int flags = O_RDWR | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0);
    int fd = open(path.c_str(), flags, 0666);
    bool writable = fd >= 0;
    if (fd < 0 && !create && !wantsWrite && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) return OpenErrno(errno, path, create);

    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      close(fd);
      return Fail(kAccessDenied, Cause::Other);
    }
    // Waits (F_OFD_SETLKW) while another writable open holds the gate in the middle of its check.
    if (int err = writable ? SetSlot(fd, kGate, F_WRLCK, true) : 0; err != 0) {
      close(fd);
      return FailErrno(kAccessDenied, err);
    }
    // A path that stopped naming this file is reopened, up to 8 times. After that, the open goes
    // ahead with the description it already has.
    if (attempt < 8 && !StillNamed(fd, path)) {
      close(fd);
      continue;
    }
    int rc = PublishAndProbe(fd, mode);
    // Truncation comes after the sharing check, so a denied open never cuts a file someone else
    // holds. Only regular files are truncated.
    if (rc == kOk && creating == Creating::Truncate && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)
      rc = FailErrno(kAccessDenied, errno);
    // Closing the descriptor on failure drops every slot it announced.
    if (writable) SetSlot(fd, kGate, F_UNLCK, false);
    if (rc != kOk) {
      close(fd);  // drops every lock of ours
      return rc;
    }
    // The announced slots last as long as the adopted descriptor stays open.
    out.Adopt(fd, mode, path);
    return kOk;
  }
}

// Opens `path` only to look at the other opens of it: 0 when none exists,
// 5 when one does; on success `fd` is left open with the gate held when it
// could be taken, so that nobody opens the file before the caller is done.
int CheckNoOtherOpen(const std::string& path, int& fd) {
  // Every successful OpenShared holds kReads or kWrites, so probing these two slots finds any open
  // of the file.
  fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  bool writable = fd >= 0;
  if (fd < 0 && errno == EISDIR) return Fail(kAccessDenied, Cause::Other);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    lastCause = CauseFromErrno(errno);
    if (errno == ENOENT || errno == ENOTDIR) return errno == ENOENT ? NotFound(path) : kPathNotFound;
    if (errno == EMFILE || errno == ENFILE) return kTooManyOpenFiles;
    fd = -1;  // unreadable: nobody of ours can have it open either
    return kOk;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    fd = -1;
    return Fail(kAccessDenied, Cause::Other);
  }
  if (writable) SetSlot(fd, kGate, F_WRLCK, true);
  if (SlotHeldByOthers(fd, kReads) || SlotHeldByOthers(fd, kWrites)) {
    close(fd);
    fd = -1;
    return Fail(kAccessDenied, Cause::SharingConflict);
  }
  return kOk;
}

}  // namespace

// Leaves other with -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), mode_(other.mode_), path_(std::move(other.path_)) {}

// Closes this handle's own descriptor first, which also drops its sharing locks.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
    path_ = std::move(other.path_);
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

void File::Adopt(int fd, uint8_t mode, std::string path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  mode_ = mode;
  path_ = std::move(path);
}

// Hands the descriptor to the caller, who must close it. The File itself is left closed.
int File::Release() {
  path_.clear();
  return std::exchange(fd_, -1);
}

Cause LastCause() { return lastCause; }
void ClearCause() { lastCause = Cause::None; }

Cause CauseFromErrno(int err) {
  switch (err) {
    case 0: return Cause::None;
    case EACCES:
    case EPERM: return Cause::NoPermission;
    case EROFS: return Cause::ReadOnlyFs;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Cause::DiskFull;  // no room for the file to grow
    case ETXTBSY:
    case EBUSY: return Cause::SharingConflict;
    default: return Cause::Other;
  }
}

const char* CauseText(Cause cause) {
  switch (cause) {
    case Cause::None: return "";
    case Cause::SharingConflict: return "in use by another program";
    case Cause::NoPermission: return "permission denied";
    case Cause::ReadOnlyFs: return "read-only file system";
    case Cause::DiskFull: return "disk full";
    case Cause::Other: break;
  }
  return "input/output error";
}

// `writing` only chooses between write fault and read fault for errors not listed here. ENOSPC,
// EDQUOT and EFBIG always give a write fault.
int DosErrorFromErrno(int err, bool writing) {
  switch (err) {
    case 0: return kOk;
    case EBADF: return kBadHandle;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kWriteFault;
    default: return writing ? kWriteFault : kReadFault;
  }
}

int OpenExisting(std::string_view path, uint8_t mode, File& file) {
  return OpenShared(ResolveDosPath(path), mode, Creating::No, file);
}

int OpenOrCreate(std::string_view path, uint8_t mode, File& file) {
  return OpenShared(ResolveDosPath(path), mode, Creating::KeepContent, file);
}

int Create(std::string_view path, File& file) {
  return OpenShared(ResolveDosPath(path), ModeByte(Access::ReadWrite, Sharing::Compat), Creating::Truncate, file);
}

// count is the number of bytes actually read. kOk with count 0 means end of file. Example: asking
// for 100 bytes with 40 left gives one read of 40, which stops the loop, so count is 40.
int Read(File& file, void* buffer, size_t n, size_t& count) {
  count = 0;
  if (!file.IsOpen()) return Fail(kBadHandle, Cause::Other);
  if (!file.CanRead()) return Fail(kAccessDenied, Cause::NoPermission);
  auto* p = static_cast<char*>(buffer);
  while (count < n) {
    ssize_t got = ::read(file.Descriptor(), p + count, n - count);
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailErrno(errno == EBADF ? kBadHandle : kReadFault, errno);
    }
    if (got == 0) break;
    count += static_cast<size_t>(got);
    // A regular file gives everything it has in one call; stop at a short
    // read so that devices and pipes behave like DOS character devices.
    if (static_cast<size_t>(got) < n) break;
  }
  return kOk;
}

// Loops until all n bytes are written, retrying after EINTR. A write that returns 0 counts as a
// full disk.
int Write(File& file, const void* buffer, size_t n) {
  if (!file.IsOpen()) return Fail(kBadHandle, Cause::Other);
  if (!file.CanWrite()) return Fail(kAccessDenied, Cause::NoPermission);
  const auto* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < n) {
    ssize_t put = ::write(file.Descriptor(), p + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return FailErrno(errno == EBADF ? kBadHandle : kWriteFault, errno);
    }
    if (put == 0) return Fail(kWriteFault, Cause::DiskFull);
    done += static_cast<size_t>(put);
  }
  return kOk;
}

// Negative positions are refused before lseek is called. A position past the end is accepted.
int Seek(File& file, int64_t position) {
  if (!file.IsOpen()) return kBadHandle;
  if (position < 0) return kSeekFault;
  if (lseek(file.Descriptor(), position, SEEK_SET) < 0) return kSeekFault;
  return kOk;
}

int SeekEnd(File& file, int64_t& position) {
  position = 0;
  if (!file.IsOpen()) return kBadHandle;
  off_t p = lseek(file.Descriptor(), 0, SEEK_END);
  if (p < 0) return kSeekFault;
  position = p;
  return kOk;
}

int Tell(const File& file, int64_t& position) {
  position = 0;
  if (!file.IsOpen()) return kBadHandle;
  off_t p = lseek(file.Descriptor(), 0, SEEK_CUR);
  if (p < 0) return kSeekFault;
  position = p;
  return kOk;
}

int Length(const File& file, int64_t& length) {
  length = 0;
  if (!file.IsOpen()) return kBadHandle;
  struct stat st;
  if (fstat(file.Descriptor(), &st) != 0) return kReadFault;
  length = st.st_size;
  return kOk;
}

// Sets the length to the current position. If the position lies past the end, ftruncate extends
// the file with zero bytes instead.
int TruncateHere(File& file) {
  if (!file.IsOpen()) return kBadHandle;
  if (!file.CanWrite()) return Fail(kAccessDenied, Cause::NoPermission);
  int64_t pos = 0;
  if (int rc = Tell(file, pos)) return rc;
  if (ftruncate(file.Descriptor(), pos) != 0) return FailErrno(DosErrorFromErrno(errno, true), errno);
  return kOk;
}

// When fsync fails with EINVAL or EROFS, the file cannot be synced, and that is treated as
// success.
int Sync(File& file) {
  if (!file.IsOpen()) return kBadHandle;
  if (fsync(file.Descriptor()) != 0 && errno != EINVAL && errno != EROFS) return FailErrno(kWriteFault, errno);
  return kOk;
}

int Close(File& file) {
  if (!file.IsOpen()) return kBadHandle;
  ::close(file.Release());
  return kOk;
}

// The gate taken by CheckNoOtherOpen stays held until after unlink, so no open can finish its
// check in between.
int Delete(std::string_view path) {
  std::string p = ResolveDosPath(path);
  int fd = -1;
  int rc = CheckNoOtherOpen(p, fd);
  if (rc == kOk && unlink(p.c_str()) != 0)
    rc = FailErrno(errno == ENOENT ? NotFound(p) : DosErrorFromErrno(errno), errno);
  if (fd >= 0) close(fd);
  return rc;
}

// Without replace, RENAME_NOREPLACE keeps an existing target. A file system that rejects the flag
// gets an lstat check and then a plain rename instead.
int Rename(std::string_view from, std::string_view to, bool replace) {
  std::string src = ResolveDosPath(from);
  std::string dst = ResolveDosPath(to);
  int fd = -1;
  int rc = CheckNoOtherOpen(src, fd);
  if (rc == kOk) {
    int r;
    if (replace) {
      r = rename(src.c_str(), dst.c_str());
    } else {
      r = renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
      if (r != 0 && errno == EINVAL) {  // a file system without RENAME_NOREPLACE
        struct stat st;
        if (lstat(dst.c_str(), &st) == 0) {
          r = -1;
          errno = EEXIST;
        } else {
          r = rename(src.c_str(), dst.c_str());
        }
      }
    }
    if (r != 0) {
      switch (errno) {
        case EEXIST:
        case ENOTEMPTY: rc = kAccessDenied; break;
        case EXDEV: rc = 17; break;  // cannot rename across drives
        case ENOENT: rc = IsDirectory(ParentOf(dst)) ? NotFound(src) : kPathNotFound; break;
        default: rc = DosErrorFromErrno(errno); break;
      }
    }
  }
  if (fd >= 0) close(fd);
  return rc;
}

// Example: index 3 with 128-byte records seeks to offset 384.
int SeekRecord(File& file, int64_t index, size_t recordSize) {
  if (index < 0) return kSeekFault;
  return Seek(file, index * static_cast<int64_t>(recordSize));
}

// A short read at end of file gives a read fault, not a partial record.
int ReadRecord(File& file, void* record, size_t recordSize) {
  size_t got = 0;
  if (int rc = Read(file, record, recordSize, got)) return rc;
  return got == recordSize ? kOk : kReadFault;
}

int WriteRecord(File& file, const void* record, size_t recordSize) { return Write(file, record, recordSize); }

// A trailing partial record is not counted. For example, 300 bytes with a record size of 128 gives
// 2, and a record size of 0 gives 0.
int RecordCount(const File& file, size_t recordSize, int64_t& count) {
  count = 0;
  int64_t length = 0;
  if (int rc = Length(file, length)) return rc;
  if (recordSize > 0) count = length / static_cast<int64_t>(recordSize);
  return kOk;
}

}  // namespace vosk::dos
