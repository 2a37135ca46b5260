// The write path: see write_path.hpp for what it promises.
//
// How a Commit runs:
//
//   1. Prepare.  Every file the queued changes name is opened read/write,
//      deny write (others may still read), under the retry policy, in the
//      order of first use; a missing file that an append or a Replace may
//      create is left missing for now.  The changes are planned against a
//      view of each file that includes the changes planned before them, so
//      two appends to one file land one after the other.  A Merge reads its
//      region here, under the transaction's own open.
//   2. Journal.  For every byte range a planned write or cut will change,
//      the old bytes (and each file's old length, -1 for a missing file) go
//      into the rollback journal, written with one write call, flushed, and
//      the directory entry flushed too.
//   3. Change.  Each planned write is one write call (a record, a line, a
//      whole Replace); cuts follow; every changed file is flushed.
//   4. Remove the journal.  Where it cannot be unlinked it is emptied: an
//      empty journal is never rolled back.
//
// A step that fails in 3 rolls back at once from the bytes kept in memory;
// a process killed in 3 leaves the journal, which the next program to start
// in the game directory rolls back (RecoverJournals).
//
// The journal is `VOSKJRNL.<pid>` in the game directory (`VOSKJRNL.<pid>.<n>`
// if that name is taken), or, where the game directory cannot be written,
// `<dev>-<ino>.VOSKJRNL.<pid>` in `$XDG_STATE_HOME/vosk` (else
// `~/.local/state/vosk`), dev and inode being the game directory's in hex.
// Its maker holds an OFD write lock on it while it runs; the journal also
// names the maker's pid, the maker's start time (clock ticks since boot) and
// the boot id, so a recycled pid is never taken for the maker.
//
// Journal layout, little-endian:
//   "VOSKJRN1"            magic (8 bytes)
//   u32 pid, u64 start time, 36 bytes boot id (zero padded)
//   u32 file count, then per file:
//     u32 path length, the file's absolute path
//     u64 device, u64 inode (0 and 0 for a missing file)
//     i64 old length (-1: the file did not exist)
//     u32 region count, then per region: i64 offset, u32 length, the old bytes
//   u64 FNV-1a of everything above, "VOSKEND1"
// A journal without its whole tail was cut short before any file changed.
#include "fileio/write_path.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "fileio/retry.hpp"
#include "platform/dos_path.hpp"

namespace vosk {
namespace {

constexpr char kMagic[] = "VOSKJRN1";
constexpr char kTail[] = "VOSKEND1";
constexpr char kJournalStem[] = "VOSKJRNL.";
constexpr size_t kBootIdSize = 36;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr size_t kTextBlock = 128;
constexpr uint8_t kWriteMode = dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::DenyWrite);

// ---- the fault-injection point -------------------------------------------

// VOSK_WRITE_FAULT_STEP=n kills the process (SIGKILL) at the n-th step of a
// commit or a recovery; the crash tests walk n over every step.  With
// VOSK_WRITE_FAULT_SIGNAL=STOP the process stops there instead (SIGSTOP), a
// maker that still runs.
//
// The steps of a commit: 1 journal created, 2 journal written, 3 journal
// flushed, then one per write or cut of a file, one per file flushed, and
// the last one once the journal is gone.  A recovery steps once per file
// put back.
class FaultPoint {
 public:
  FaultPoint() {
    if (const char* v = std::getenv("VOSK_WRITE_FAULT_STEP")) killAt_ = std::atol(v);
    const char* sig = std::getenv("VOSK_WRITE_FAULT_SIGNAL");
    if (sig != nullptr && std::strcmp(sig, "STOP") == 0) signal_ = SIGSTOP;
  }
  void Step() {
    if (++step_ == killAt_) raise(signal_);
  }

 private:
  long killAt_ = 0;
  long step_ = 0;
  int signal_ = SIGKILL;
};

// ---- who made a journal --------------------------------------------------

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string BootId() {
  std::string id = ReadSmallFile("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  id.resize(kBootIdSize, '\0');
  return id;
}

// Field 22 of /proc/<pid>/stat: the start time in clock ticks since boot; 0
// when the process does not exist.
uint64_t ProcessStartTime(pid_t pid) {
  std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  std::istringstream fields(stat.substr(paren + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return 0;
  return std::strtoull(field.c_str(), nullptr, 10);
}

struct Maker {
  uint32_t pid = 0;
  uint64_t start = 0;
  std::string boot;
};

Maker ThisProcess() { return Maker{static_cast<uint32_t>(getpid()), ProcessStartTime(getpid()), BootId()}; }

bool MakerRuns(const Maker& m) {
  if (m.pid == 0) return false;
  if (m.boot != BootId()) return false;
  uint64_t start = ProcessStartTime(static_cast<pid_t>(m.pid));
  return start != 0 && start == m.start;
}

// ---- byte packing --------------------------------------------------------

void PutU(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool U(uint64_t& v, int bytes) {
    if (s_.size() - pos_ < static_cast<size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<unsigned char>(s_[pos_ + i])} << (8 * i);
    pos_ += bytes;
    return true;
  }
  bool Bytes(std::string& out, uint64_t n) {
    if (s_.size() - pos_ < n) return false;
    out.assign(s_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  size_t Pos() const { return pos_; }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

// ---- the journal's contents ----------------------------------------------

struct Region {
  int64_t offset = 0;
  std::string old;
};

struct FileRecord {
  std::string path;  // absolute
  uint64_t dev = 0, ino = 0;
  int64_t oldLength = -1;
  std::vector<Region> regions;
};

std::string EncodeJournal(const Maker& m, const std::vector<FileRecord>& files) {
  std::string j(kMagic, 8);
  PutU(j, m.pid, 4);
  PutU(j, m.start, 8);
  std::string boot = m.boot;
  boot.resize(kBootIdSize, '\0');
  j += boot;
  PutU(j, files.size(), 4);
  for (const FileRecord& f : files) {
    PutU(j, f.path.size(), 4);
    j += f.path;
    PutU(j, f.dev, 8);
    PutU(j, f.ino, 8);
    PutU(j, static_cast<uint64_t>(f.oldLength), 8);
    PutU(j, f.regions.size(), 4);
    for (const Region& r : f.regions) {
      PutU(j, static_cast<uint64_t>(r.offset), 8);
      PutU(j, r.old.size(), 4);
      j += r.old;
    }
  }
  PutU(j, Fnv1a(j), 8);
  j.append(kTail, 8);
  return j;
}

// Reads the maker (whatever of it is there) and, for a whole journal, its
// files.  False for a journal cut short or damaged.
bool DecodeJournal(std::string_view j, Maker& m, std::vector<FileRecord>& files) {
  Reader r(j);
  std::string magic;
  uint64_t v = 0;
  if (!r.Bytes(magic, 8) || magic != std::string_view(kMagic, 8)) return false;
  if (!r.U(v, 4)) return false;
  m.pid = static_cast<uint32_t>(v);
  if (!r.U(m.start, 8) || !r.Bytes(m.boot, kBootIdSize)) return false;
  if (j.size() < 16 || j.substr(j.size() - 8) != std::string_view(kTail, 8)) return false;
  Reader sum(j.substr(j.size() - 16, 8));
  uint64_t stored = 0;
  sum.U(stored, 8);
  if (stored != Fnv1a(j.substr(0, j.size() - 16))) return false;
  uint64_t count = 0;
  if (!r.U(count, 4)) return false;
  files.clear();
  for (uint64_t i = 0; i < count; ++i) {
    FileRecord f;
    uint64_t len = 0, len2 = 0, regions = 0;
    if (!r.U(len, 4) || !r.Bytes(f.path, len) || !r.U(f.dev, 8) || !r.U(f.ino, 8) || !r.U(len2, 8) ||
        !r.U(regions, 4))
      return false;
    f.oldLength = static_cast<int64_t>(len2);
    for (uint64_t k = 0; k < regions; ++k) {
      Region reg;
      uint64_t off = 0, n = 0;
      if (!r.U(off, 8) || !r.U(n, 4) || !r.Bytes(reg.old, n)) return false;
      reg.offset = static_cast<int64_t>(off);
      f.regions.push_back(std::move(reg));
    }
    files.push_back(std::move(f));
  }
  return r.Pos() == j.size() - 16;
}

// ---- where journals live -------------------------------------------------

std::string DirOf(std::string_view gameDir) {
  std::string d(gameDir.empty() ? "." : gameDir);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string StateDir() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/vosk";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::string(home) + "/.local/state/vosk";
}

// "<dev>-<ino>." of the game directory, the prefix of its journals in the
// state directory.
std::string StateKey(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return {};
  char key[64];
  std::snprintf(key, sizeof key, "%llx-%llx.", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return key;
}

bool MakeDirs(const std::string& path) {
  for (size_t slash = 1; slash != std::string::npos;) {
    slash = path.find('/', slash + 1);
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string AbsolutePath(const std::string& path) {
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string s(real);
    free(real);
    return s;
  }
  // A missing file: its directory's real path and its name.
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (char* real = realpath(dir.c_str(), nullptr)) {
    std::string s(real);
    free(real);
    return s == "/" ? s + name : s + "/" + name;
  }
  return path;
}

void SyncDir(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool LockWhole(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The pid a journal name carries after "VOSKJRNL.", or 0.
uint32_t PidInName(std::string_view name) {
  size_t at = name.find(kJournalStem);
  if (at == std::string_view::npos) return 0;
  uint64_t pid = 0;
  size_t i = at + std::strlen(kJournalStem);
  size_t digits = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 10; ++i, ++digits)
    pid = pid * 10 + static_cast<uint64_t>(name[i] - '0');
  if (digits == 0 || (i < name.size() && name[i] != '.')) return 0;
  return static_cast<uint32_t>(pid);
}

// ---- file helpers ----------------------------------------------------------

int ReadAt(dos::File& f, int64_t offset, size_t n, std::string& out) {
  out.assign(n, '\0');
  size_t got = 0;
  if (int rc = dos::Seek(f, offset)) return rc;
  if (int rc = dos::Read(f, out.data(), n, got)) return rc;
  out.resize(got);
  return dos::kOk;
}

int WriteAtFile(dos::File& f, int64_t offset, std::string_view bytes) {
  if (int rc = dos::Seek(f, offset)) return rc;
  return dos::Write(f, bytes.data(), bytes.size());
}

int CutAt(dos::File& f, int64_t length) {
  if (int rc = dos::Seek(f, length)) return rc;
  return dos::TruncateHere(f);
}

// Puts the file back as the journal record says: old length first, then
// every old region, flushed.
int RestoreFile(dos::File& f, const FileRecord& rec) {
  if (int rc = CutAt(f, rec.oldLength)) return rc;
  for (const Region& r : rec.regions)
    if (int rc = WriteAtFile(f, r.offset, r.old)) return rc;
  return dos::Sync(f);
}

// True when the file already holds what the journal would put back.
bool AsJournalSays(dos::File& f, int64_t length, const FileRecord& rec) {
  if (length != rec.oldLength) return false;
  std::string now;
  for (const Region& r : rec.regions)
    if (ReadAt(f, r.offset, r.old.size(), now) != dos::kOk || now != r.old) return false;
  return true;
}

std::string CauseOf(int rc) {
  if (rc == dos::kFileNotFound) return "file not found";
  if (rc == dos::kPathNotFound) return "path not found";
  dos::Cause c = dos::LastCause();
  if (c == dos::Cause::None) return rc == dos::kAccessDenied ? "in use by another program" : "input/output error";
  return dos::CauseText(c);
}

}  // namespace

// ---- the transaction -------------------------------------------------------

namespace {

enum class OpKind { WriteAt, AppendRecord, AppendLine, Replace, Merge };

struct Op {
  OpKind kind;
  std::string path;
  int64_t offset = 0;
  std::string bytes;  // what to write; `mine` for a Merge
  std::string base;   // Merge only
  std::size_t recordSize = 0;
  std::vector<FieldSpan> spans;
};

struct Action {
  bool cut = false;  // cut (or extend) the file to `offset`
  int64_t offset = 0;
  std::string bytes;
};

struct FilePlan {
  std::string display;   // the name as the sysop reads it
  std::string resolved;  // the on-disk path
  dos::File file;
  bool existed = false;
  int64_t oldLength = -1;
  int64_t length = 0;  // as planned so far
  uint64_t dev = 0, ino = 0;
  std::vector<Action> actions;
  bool touched = false;  // a change reached the disk
};

}  // namespace

struct WriteTransaction::Impl {
  FileState& fs;
  std::string gameDir;
  std::vector<Op> ops;
  std::string failedFile;
  std::string failedReason;

  std::vector<std::unique_ptr<FilePlan>> plans;
  FaultPoint fault;
  std::string journalPath;
  int journalFd = -1;

  Impl(FileState& f, std::string dir) : fs(f), gameDir(std::move(dir)) {}

  std::string Display(const std::string& path) const {
    if (!gameDir.empty() && path.size() > gameDir.size() && path.compare(0, gameDir.size(), gameDir) == 0)
      return path.substr(gameDir.size());
    return path;
  }

  int Fail(const std::string& file, int rc, std::string reason) {
    failedFile = file;
    failedReason = std::move(reason);
    return rc;
  }
  int FailOn(const FilePlan& p, int rc) { return Fail(p.display, rc, CauseOf(rc)); }

  // The plan of `path`, opened on first use.  A missing file is planned as
  // empty when `mayCreate`.
  int PlanFor(const std::string& path, bool mayCreate, FilePlan*& out) {
    std::string resolved = ResolveDosPath(path);
    for (auto& p : plans)
      if (p->resolved == resolved) {
        out = p.get();
        return dos::kOk;
      }
    // Another name of a file already in the transaction (a hard link) is
    // that file: a second open of it would wait for the first.
    struct stat named;
    if (stat(resolved.c_str(), &named) == 0)
      for (auto& p : plans)
        if (p->existed && p->dev == named.st_dev && p->ino == named.st_ino) {
          out = p.get();
          return dos::kOk;
        }
    auto plan = std::make_unique<FilePlan>();
    plan->display = Display(path);
    plan->resolved = resolved;
    int rc = RetryWhileLocked(fs, plan->display, [&] { return dos::OpenExisting(resolved, kWriteMode, plan->file); });
    if (rc == dos::kFileNotFound && mayCreate) {
      plan->existed = false;
      plan->oldLength = -1;
      plan->length = 0;
    } else if (rc != dos::kOk) {
      return FailOn(*plan, rc);
    } else {
      struct stat st;
      if (fstat(plan->file.Descriptor(), &st) != 0) return FailOn(*plan, dos::kReadFault);
      plan->existed = true;
      plan->oldLength = plan->length = st.st_size;
      plan->dev = st.st_dev;
      plan->ino = st.st_ino;
    }
    plans.push_back(std::move(plan));
    out = plans.back().get();
    return dos::kOk;
  }

  // [offset, offset + n) of the file as the plan so far leaves it.
  int View(FilePlan& p, int64_t offset, size_t n, std::string& out) {
    out.clear();
    if (offset >= p.length) return dos::kOk;
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), p.length - offset));
    out.assign(n, '\0');
    if (p.existed && offset < p.oldLength) {
      std::string disk;
      if (int rc = ReadAt(p.file, offset, n, disk)) return FailOn(p, rc);
      std::copy(disk.begin(), disk.end(), out.begin());
    }
    const int64_t end = offset + static_cast<int64_t>(n);
    for (const Action& a : p.actions) {
      if (a.cut) {
        for (int64_t i = std::max(a.offset, offset); i < end; ++i) out[static_cast<size_t>(i - offset)] = '\0';
        continue;
      }
      int64_t from = std::max(a.offset, offset);
      int64_t to = std::min(a.offset + static_cast<int64_t>(a.bytes.size()), end);
      for (int64_t i = from; i < to; ++i)
        out[static_cast<size_t>(i - offset)] = a.bytes[static_cast<size_t>(i - a.offset)];
    }
    return dos::kOk;
  }

  void PlanWrite(FilePlan& p, int64_t offset, std::string bytes) {
    p.length = std::max(p.length, offset + static_cast<int64_t>(bytes.size()));
    p.actions.push_back(Action{false, offset, std::move(bytes)});
  }
  void PlanCut(FilePlan& p, int64_t length) {
    if (length >= p.length) return;
    p.length = length;
    p.actions.push_back(Action{true, length, {}});
  }

  int PlanOp(Op& op) {
    const bool mayCreate = op.kind != OpKind::WriteAt && op.kind != OpKind::Merge;
    FilePlan* p = nullptr;
    if (int rc = PlanFor(op.path, mayCreate, p)) return rc;
    switch (op.kind) {
      case OpKind::WriteAt: PlanWrite(*p, op.offset, std::move(op.bytes)); break;
      case OpKind::AppendRecord: {
        const auto size = static_cast<int64_t>(op.recordSize == 0 ? op.bytes.size() : op.recordSize);
        const int64_t at = size == 0 ? p->length : p->length / size * size;
        const int64_t end = at + static_cast<int64_t>(op.bytes.size());
        PlanWrite(*p, at, std::move(op.bytes));
        PlanCut(*p, end);
        break;
      }
      case OpKind::AppendLine: {
        // Where a text reader stops: the first Ctrl-Z of the last 128-byte
        // block, or the end.
        int64_t at = p->length;
        if (at > 0) {
          const int64_t block = (at - 1) & ~static_cast<int64_t>(kTextBlock - 1);
          std::string tail;
          if (int rc = View(*p, block, static_cast<size_t>(at - block), tail)) return rc;
          size_t z = tail.find(static_cast<char>(kCtrlZ));
          if (z != std::string::npos) at = block + static_cast<int64_t>(z);
        }
        std::string text;
        if (at > 0) {
          std::string last;
          const int64_t from = std::max<int64_t>(0, at - 2);
          if (int rc = View(*p, from, static_cast<size_t>(at - from), last)) return rc;
          if (last.back() == '\r')
            text = "\n";
          else if (last.back() != '\n')
            text = "\r\n";
        }
        text += op.bytes;
        text += "\r\n";
        const int64_t end = at + static_cast<int64_t>(text.size());
        PlanWrite(*p, at, std::move(text));
        PlanCut(*p, end);
        break;
      }
      case OpKind::Replace: {
        const auto size = static_cast<int64_t>(op.bytes.size());
        std::string now;
        if (p->existed && p->length == size) {
          if (int rc = View(*p, 0, static_cast<size_t>(size), now)) return rc;
          if (now == op.bytes) break;  // already so: nothing to write
        }
        if (size > 0 || !p->existed) PlanWrite(*p, 0, std::move(op.bytes));
        PlanCut(*p, size);
        break;
      }
      case OpKind::Merge: {
        const std::string& mine = op.bytes;
        std::string base = op.base;
        if (base.size() < mine.size()) base.append(mine.substr(base.size()));
        base.resize(mine.size());
        std::string now;
        if (int rc = View(*p, op.offset, mine.size(), now)) return rc;
        std::string merged = now + base.substr(now.size());
        std::vector<bool> covered(mine.size(), false);
        for (const FieldSpan& s : op.spans) {
          if (s.offset >= mine.size()) continue;
          const size_t end = std::min(mine.size(), s.offset + s.size);
          for (size_t i = s.offset; i < end; ++i) covered[i] = true;
          if (mine.compare(s.offset, end - s.offset, base, s.offset, end - s.offset) != 0)
            std::copy(mine.begin() + static_cast<std::ptrdiff_t>(s.offset),
                      mine.begin() + static_cast<std::ptrdiff_t>(end),
                      merged.begin() + static_cast<std::ptrdiff_t>(s.offset));
        }
        for (size_t i = 0; i < mine.size(); ++i)
          if (!covered[i] && mine[i] != base[i]) merged[i] = mine[i];
        if (merged != now) PlanWrite(*p, op.offset, std::move(merged));
        break;
      }
    }
    return dos::kOk;
  }

  // The old bytes of every range the plan will change.
  int JournalRecord(FilePlan& p, FileRecord& rec) {
    rec.path = AbsolutePath(p.resolved);
    rec.dev = p.dev;
    rec.ino = p.ino;
    rec.oldLength = p.existed ? p.oldLength : -1;
    if (!p.existed) return dos::kOk;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (const Action& a : p.actions) {
      int64_t from = a.offset;
      int64_t to = a.cut ? p.oldLength : a.offset + static_cast<int64_t>(a.bytes.size());
      to = std::min(to, p.oldLength);
      if (from < to) ranges.emplace_back(from, to);
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int64_t, int64_t>> merged;
    for (auto r : ranges) {
      if (!merged.empty() && r.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, r.second);
      else
        merged.push_back(r);
    }
    for (auto [from, to] : merged) {
      Region reg;
      reg.offset = from;
      if (int rc = ReadAt(p.file, from, static_cast<size_t>(to - from), reg.old)) return FailOn(p, rc);
      if (static_cast<int64_t>(reg.old.size()) != to - from) return FailOn(p, dos::kReadFault);
      rec.regions.push_back(std::move(reg));
    }
    return dos::kOk;
  }

  // Creates the journal (beside the files, else in the state directory),
  // writes it in one call and flushes it.
  int WriteJournal(const std::string& content) {
    const std::string dir = DirOf(gameDir);
    const std::string pid = std::to_string(getpid());
    auto tryCreate = [&](const std::string& where, const std::string& prefix) -> int {
      for (int n = 0; n < 100; ++n) {
        std::string name = where + "/" + prefix + kJournalStem + pid + (n == 0 ? "" : "." + std::to_string(n));
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) {
          journalFd = fd;
          journalPath = name;
          return 0;
        }
        if (errno != EEXIST) return errno;
      }
      return EEXIST;
    };
    int err = tryCreate(dir, "");
    if (err == EACCES || err == EPERM || err == EROFS) {
      const std::string state = StateDir();
      const std::string key = StateKey(dir);
      if (!state.empty() && !key.empty() && MakeDirs(state)) err = tryCreate(state, key);
    }
    if (err != 0) {
      dos::ClearCause();
      return Fail(std::string(kJournalStem) + pid, dos::DosErrorFromErrno(err, true),
                  dos::CauseText(dos::CauseFromErrno(err)));
    }
    LockWhole(journalFd);
    fault.Step();
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
      ssize_t put = write(journalFd, p, left);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        const int e = put < 0 ? errno : ENOSPC;
        DropJournal();
        return Fail(std::string(kJournalStem) + pid, dos::kWriteFault, dos::CauseText(dos::CauseFromErrno(e)));
      }
      p += put;
      left -= static_cast<size_t>(put);
    }
    fault.Step();
    if (fsync(journalFd) != 0 && errno != EINVAL) {
      const int e = errno;
      DropJournal();
      return Fail(std::string(kJournalStem) + pid, dos::kWriteFault, dos::CauseText(dos::CauseFromErrno(e)));
    }
    SyncDir(journalPath.substr(0, journalPath.find_last_of('/')));
    fault.Step();
    return dos::kOk;
  }

  // Removes the journal; where it cannot be unlinked, empties it, which
  // makes it harmless.
  void DropJournal() {
    if (journalFd < 0) return;
    if (unlink(journalPath.c_str()) != 0 && ftruncate(journalFd, 0) == 0) fsync(journalFd);
    close(journalFd);
    journalFd = -1;
  }

  // Undoes what reached the disk, from the journal's bytes in memory.
  bool RollBack(const std::vector<FileRecord>& records) {
    bool ok = true;
    for (size_t i = 0; i < plans.size(); ++i) {
      FilePlan& p = *plans[i];
      if (!p.touched) continue;
      if (!p.existed) {
        dos::Close(p.file);
        ok = unlink(p.resolved.c_str()) == 0 && ok;
        continue;
      }
      ok = RestoreFile(p.file, records[i]) == dos::kOk && ok;
    }
    return ok;
  }

  int Commit() {
    failedFile.clear();
    failedReason.clear();
    plans.clear();
    std::vector<Op> queued = std::move(ops);
    ops.clear();
    for (Op& op : queued)
      if (int rc = PlanOp(op)) return Finish(rc);

    bool any = false;
    for (auto& p : plans) any = any || !p->actions.empty();
    if (!any) return Finish(dos::kOk);

    // Only the files that change are in the journal: a file opened for a
    // Merge that came out equal is never cut back by a rollback.
    std::vector<FileRecord> records(plans.size()), journaled;
    for (size_t i = 0; i < plans.size(); ++i) {
      if (plans[i]->actions.empty()) continue;
      if (int rc = JournalRecord(*plans[i], records[i])) return Finish(rc);
      journaled.push_back(records[i]);
    }
    if (int rc = WriteJournal(EncodeJournal(ThisProcess(), journaled))) return Finish(rc);

    int rc = Apply();
    if (rc != dos::kOk) {
      // The journal stays when the files could not all be put back: the next
      // start tries again.
      if (RollBack(records)) DropJournal();
      else if (journalFd >= 0) close(journalFd), journalFd = -1;
      return Finish(rc);
    }
    DropJournal();
    fault.Step();
    return Finish(dos::kOk);
  }

  int Apply() {
    for (auto& pp : plans) {
      FilePlan& p = *pp;
      if (p.actions.empty()) continue;
      if (!p.existed) {
        int rc = RetryWhileLocked(fs, p.display, [&] { return dos::OpenOrCreate(p.resolved, kWriteMode, p.file); });
        if (rc != dos::kOk) return FailOn(p, rc);
        p.touched = true;
      }
      for (const Action& a : p.actions) {
        p.touched = true;
        int rc = a.cut ? CutAt(p.file, a.offset) : WriteAtFile(p.file, a.offset, a.bytes);
        if (rc != dos::kOk) return FailOn(p, rc);
        fault.Step();
      }
    }
    for (auto& pp : plans) {
      if (pp->actions.empty()) continue;
      if (int rc = dos::Sync(pp->file)) return FailOn(*pp, rc);
      fault.Step();
    }
    return dos::kOk;
  }

  int Finish(int rc) {
    plans.clear();  // closes every file
    if (journalFd >= 0) {
      close(journalFd);
      journalFd = -1;
    }
    return rc;
  }
};

WriteTransaction::WriteTransaction(FileState& fs, std::string gameDir) : impl_(new Impl(fs, std::move(gameDir))) {}

WriteTransaction::~WriteTransaction() { delete impl_; }

void WriteTransaction::WriteAt(std::string path, int64_t offset, std::string bytes) {
  impl_->ops.push_back(Op{OpKind::WriteAt, std::move(path), offset, std::move(bytes), {}, 0, {}});
}

void WriteTransaction::AppendRecord(std::string path, std::string bytes, std::size_t recordSize) {
  impl_->ops.push_back(Op{OpKind::AppendRecord, std::move(path), 0, std::move(bytes), {}, recordSize, {}});
}

void WriteTransaction::AppendLine(std::string path, std::string line) {
  impl_->ops.push_back(Op{OpKind::AppendLine, std::move(path), 0, std::move(line), {}, 0, {}});
}

void WriteTransaction::Replace(std::string path, std::string content) {
  impl_->ops.push_back(Op{OpKind::Replace, std::move(path), 0, std::move(content), {}, 0, {}});
}

void WriteTransaction::Merge(std::string path, int64_t offset, std::string base, std::string mine,
                             std::vector<FieldSpan> spans) {
  impl_->ops.push_back(
      Op{OpKind::Merge, std::move(path), offset, std::move(mine), std::move(base), 0, std::move(spans)});
}

int WriteTransaction::Commit() { return impl_->Commit(); }
const std::string& WriteTransaction::FailedFile() const { return impl_->failedFile; }
const std::string& WriteTransaction::FailedReason() const { return impl_->failedReason; }

void CommitOrThrow(WriteTransaction& tx) {
  if (int rc = tx.Commit(); rc != dos::kOk) throw WriteFailed{{rc}, tx.FailedFile(), tx.FailedReason()};
}

// ---- recovery ----------------------------------------------------------------

namespace {

std::vector<std::string> JournalsIn(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return found;
  const std::string stem = prefix + kJournalStem;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 && PidInName(name) != 0)
      found.push_back(dir + "/" + std::string(name));
  }
  closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

std::string RelativeTo(const std::string& dir, const std::string& path) {
  std::string base = AbsolutePath(dir);
  if (base.size() > 1) base += '/';
  if (path.compare(0, base.size(), base) == 0) return path.substr(base.size());
  return path;
}

}  // namespace

int RecoverJournals(FileState& fs, std::string_view gameDir, std::vector<std::string>& rolledBack) {
  const std::string dir = DirOf(gameDir);
  std::vector<std::string> journals = JournalsIn(dir, "");
  const std::string state = StateDir();
  const std::string key = StateKey(dir);
  if (!state.empty() && !key.empty())
    for (std::string& j : JournalsIn(state, key)) journals.push_back(std::move(j));

  FaultPoint fault;
  int result = dos::kOk;
  for (const std::string& path : journals) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    // The maker, or another program recovering it, holds the lock.
    if (!LockWhole(fd)) {
      close(fd);
      continue;
    }
    std::string content;
    {
      char buf[65536];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) content.append(buf, static_cast<size_t>(n));
    }
    Maker maker;
    std::vector<FileRecord> files;
    const bool whole = DecodeJournal(content, maker, files);
    const size_t slash = path.find_last_of('/');
    if (maker.pid == 0) maker.pid = PidInName(std::string_view(path).substr(slash + 1));
    bool runs = false;
    if (content.size() >= 8 + 4 + 8 + kBootIdSize) {
      runs = MakerRuns(maker);
    } else {
      // Cut short before its maker wrote who it is: leave it while a
      // process of that pid runs (it may be writing it now).
      runs = ProcessStartTime(static_cast<pid_t>(maker.pid)) != 0 && static_cast<pid_t>(maker.pid) != getpid();
    }
    if (runs) {
      close(fd);
      continue;
    }
    bool restored = true;
    if (whole) {
      for (const FileRecord& rec : files) {
        dos::File f;
        const std::string name = RelativeTo(dir, rec.path);
        int rc = RetryWhileLocked(fs, name, [&] { return dos::OpenExisting(rec.path, kWriteMode, f); });
        if (rc == dos::kFileNotFound) continue;  // nothing there to put back
        if (rc != dos::kOk) {
          restored = false;
          result = rc;
          continue;
        }
        struct stat st;
        if (fstat(f.Descriptor(), &st) != 0) {
          restored = false;
          result = dos::kReadFault;
          continue;
        }
        if (rec.oldLength < 0) {
          // The transaction made this file: it goes again.
          dos::Close(f);
          if (unlink(rec.path.c_str()) != 0 && errno != ENOENT) {
            restored = false;
            result = dos::DosErrorFromErrno(errno, true);
            continue;
          }
          rolledBack.push_back(RelativeTo(dir, rec.path));
          fault.Step();
          continue;
        }
        if (st.st_dev != rec.dev || st.st_ino != rec.ino) continue;  // not the file that was changed
        if (AsJournalSays(f, st.st_size, rec)) continue;                // the change never reached it
        if (int w = RestoreFile(f, rec); w != dos::kOk) {
          restored = false;
          result = w;
          continue;
        }
        rolledBack.push_back(RelativeTo(dir, rec.path));
        fault.Step();
      }
    }
    if (restored) {
      if (unlink(path.c_str()) != 0 && ftruncate(fd, 0) == 0) fsync(fd);
    }
    close(fd);
  }
  return result;
}

}  // namespace vosk
