#include "fileio/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_path.hpp"

namespace vosk {

namespace {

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

// Makes a new, empty file beside `target`, readable and writable as a new
// file of this process would be (the umask applies).
int MakeTemporary(const std::string& target, dos::File& tmp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      tmp.Adopt(fd, dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::Compat), name);
      return dos::kOk;
    }
    if (errno != EEXIST) return CreateErrno(errno);
  }
  return dos::kAccessDenied;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

int ReplaceFileWith(std::string_view path, const std::function<int(dos::File&)>& writer) {
  const std::string target = ResolveDosPath(path);

  // Open the old file as DOS create would, without truncating it, and keep
  // that open until the new file stands in its place.
  dos::File held;
  int rc = dos::OpenExisting(target, dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::Compat), held);
  if (rc != dos::kOk && rc != dos::kFileNotFound) return rc;

  dos::File tmp;
  if ((rc = MakeTemporary(target, tmp)) != dos::kOk) return rc;
  // Until the rename is done, any way out (an error or an exception from the
  // writer) removes the new file and leaves the old one alone.
  struct Discard {
    dos::File& file;
    std::string name;
    bool keep = false;
    ~Discard() {
      if (keep) return;
      file = dos::File();
      unlink(name.c_str());
    }
  } discard{tmp, tmp.Path()};

  if ((rc = writer(tmp)) != dos::kOk) return rc;
  if (held.IsOpen()) {
    struct stat st;
    if (fstat(held.Descriptor(), &st) == 0) {
      fchmod(tmp.Descriptor(), st.st_mode & 07777);
      if (fchown(tmp.Descriptor(), st.st_uid, st.st_gid) != 0) {
        // Only root may give a file away; the new file stays ours.
      }
    }
  }
  if ((rc = dos::Sync(tmp)) != dos::kOk) return rc;
  if (close(tmp.Release()) != 0) return dos::kWriteFault;
  if (rename(discard.name.c_str(), target.c_str()) != 0) return CreateErrno(errno);
  discard.keep = true;
  SyncDirectory(DirOf(target));
  return dos::kOk;
}

int ReplaceFile(std::string_view path, std::string_view content) {
  return ReplaceFileWith(path, [&](dos::File& f) { return dos::Write(f, content.data(), content.size()); });
}

}  // namespace vosk
