/*
 * Makes work file names of the form `<target>.tmp<pid>-<n>`, reads the maker's pid back out of
 * such a name, and clears a directory of leftover work files. The sweep parses each directory
 * entry with WorkFileMaker and unlinks only regular files whose maker is this process or no longer
 * exists.
 */
#include "fileio/work_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace vosk {

namespace {

constexpr std::string_view kMark = ".tmp";

bool AllDigits(std::string_view s) {
  // At most 18 digits keeps the parse below within long long.
  if (s.empty() || s.size() > 18) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Signal 0 only probes; EPERM means the process exists under another user.
bool Running(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string WorkFileName(const std::string& target, unsigned counter) {
  return target + std::string(kMark) + std::to_string(getpid()) + "-" + std::to_string(counter);
}

pid_t WorkFileMaker(std::string_view name) {
  const size_t mark = name.rfind(kMark);
  // The last ".tmp" counts, so "a.tmp.tmp12-3" gives 12; a name starting with the mark is
  // rejected.
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view rest = name.substr(mark + kMark.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return 0;
  const std::string_view pid = rest.substr(0, dash);
  if (!AllDigits(pid) || !AllDigits(rest.substr(dash + 1))) return 0;
  long long v = 0;
  for (char c : pid) v = v * 10 + (c - '0');
  return v > 0 && v <= 0x3FFFFFFF ? static_cast<pid_t>(v) : 0;
}

int SweepStaleWorkFiles(const std::string& dir) {
  const std::string where = dir.empty() ? "." : dir;
  const int dfd = open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  // Once fdopendir succeeds, closedir closes dfd, which stays usable for fstatat and unlinkat
  // below.
  std::unique_ptr<DIR, int (*)(DIR*)> d(fdopendir(dfd), closedir);
  if (!d) {
    close(dfd);
    return 0;
  }
  const pid_t self = getpid();
  int removed = 0;
  while (dirent* e = readdir(d.get())) {
    const pid_t maker = WorkFileMaker(e->d_name);
    if (maker == 0 || (maker != self && Running(maker))) continue;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a symlink fail the regular-file test, so the link is never
    // unlinked.
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(dfd, e->d_name, 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace vosk
