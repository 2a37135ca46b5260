#include "fileio/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "fileio/work_files.hpp"
#include "platform/dos_path.hpp"

namespace vosk {

namespace {

std::atomic<bool> g_unnamed{true};

std::string DirOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int CreateErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return dos::kWriteFault;
    default: return dos::kAccessDenied;
  }
}

// The new file while it is written: unnamed, or named from the start where
// the file system has no unnamed files.  Until it is done with, any way out
// (an error, an exception from the writer) removes it and leaves the target
// alone.
class WorkFile {
 public:
  explicit WorkFile(std::string target) : target_(std::move(target)) {}
  ~WorkFile() {
    file_ = dos::File();
    if (!name_.empty()) unlink(name_.c_str());
  }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  dos::File& File() { return file_; }

  // Makes the new, empty file, readable and writable as a new file of this
  // process would be (the umask applies).
  int Make() {
    const uint8_t mode = dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::Compat);
    // An unnamed file is linked in through /proc (linking by descriptor
    // alone, AT_EMPTY_PATH, is for privileged processes only).
    if (g_unnamed.load() && access("/proc/self/fd", X_OK) == 0) {
      const int fd = open(DirOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
      if (fd >= 0) {
        file_.Adopt(fd, mode, target_);
        return dos::kOk;
      }
      // No unnamed files here (an old kernel, or a file system without
      // them): name it from the start.  Any other error is the directory's.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return CreateErrno(errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = WorkFileName(target_, ++counter_);
      int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd >= 0) {
        file_.Adopt(fd, mode, name);
        name_ = std::move(name);
        return dos::kOk;
      }
      if (errno != EEXIST) return CreateErrno(errno);
    }
    return dos::kAccessDenied;
  }

  // Flushes the written file to the disk and puts it in place of the
  // target: renamed over it (Replace), or linked in only where no file of
  // that name exists (CreateOnly).
  int PutInPlace(ReplaceMode mode) {
    if (int rc = dos::Sync(file_); rc != dos::kOk) return rc;
    if (name_.empty()) {
      if (mode == ReplaceMode::CreateOnly) {
        if (int err = LinkUnnamed(target_); err != 0) return err == EEXIST ? kFileExists : CreateErrno(err);
        return CloseLinked(target_);
      }
      // The name exists only from here to the rename: two system calls.
      for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
        std::string name = WorkFileName(target_, ++counter_);
        const int err = LinkUnnamed(name);
        if (err == 0) name_ = std::move(name);
        else if (err != EEXIST) return CreateErrno(err);
      }
      if (name_.empty()) return dos::kAccessDenied;
      // Flushed already: the rename comes first, the close after it.
      if (rename(name_.c_str(), target_.c_str()) != 0) return CreateErrno(errno);
      name_.clear();
      file_ = dos::File();
      return dos::kOk;
    }
    if (close(file_.Release()) != 0) return dos::kWriteFault;
    if (mode == ReplaceMode::CreateOnly) {
      if (link(name_.c_str(), target_.c_str()) != 0) return errno == EEXIST ? kFileExists : CreateErrno(errno);
    } else if (rename(name_.c_str(), target_.c_str()) != 0) {
      return CreateErrno(errno);
    } else {
      name_.clear();
    }
    return dos::kOk;  // a CreateOnly work file goes with the destructor
  }

 private:
  // Gives the unnamed file `name`: 0, or the errno (EEXIST when a file of
  // that name exists; it is never replaced).
  int LinkUnnamed(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file_.Descriptor());
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }

  int CloseLinked(const std::string& name) {
    if (close(file_.Release()) == 0) return dos::kOk;
    unlink(name.c_str());
    return dos::kWriteFault;
  }

  std::string target_;
  dos::File file_;
  std::string name_;  // the work file's name once it has one
  static inline unsigned counter_ = 0;
};

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

void UseUnnamedWorkFiles(bool on) { g_unnamed = on; }

int ReplaceFileWith(std::string_view path, const std::function<int(dos::File&)>& writer, ReplaceMode mode) {
  const std::string target = ResolveDosPath(path);

  // Open the old file as DOS create would, without truncating it, and keep
  // that open until the new file stands in its place.
  dos::File held;
  int rc = dos::OpenExisting(target, dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::Compat), held);
  if (rc != dos::kOk && rc != dos::kFileNotFound) return rc;
  if (rc == dos::kOk && mode == ReplaceMode::CreateOnly) return kFileExists;

  WorkFile work(target);
  if ((rc = work.Make()) != dos::kOk) return rc;
  if ((rc = writer(work.File())) != dos::kOk) return rc;
  if (held.IsOpen()) {
    struct stat st;
    if (fstat(held.Descriptor(), &st) == 0) {
      fchmod(work.File().Descriptor(), st.st_mode & 07777);
      if (fchown(work.File().Descriptor(), st.st_uid, st.st_gid) != 0) {
        // Only root may give a file away; the new file stays ours.
      }
    }
  }
  if ((rc = work.PutInPlace(mode)) != dos::kOk) return rc;
  SyncDirectory(DirOf(target));
  return dos::kOk;
}

int ReplaceFile(std::string_view path, std::string_view content, ReplaceMode mode) {
  return ReplaceFileWith(
      path, [&](dos::File& f) { return dos::Write(f, content.data(), content.size()); }, mode);
}

}  // namespace vosk
