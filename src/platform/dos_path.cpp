/*
 * Maps DOS-style names onto a case-sensitive Linux file system. ResolveDosPath walks a name one
 * component at a time and asks FindInDir for the on-disk spelling of each component. Once one
 * component is missing, it keeps the rest exactly as given. DosWildcardMatch and ListDosFiles
 * filter a directory listing by a DOS pattern. All case folding covers ASCII letters only.
 */
#include "platform/dos_path.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace vosk {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// The directory path to hand to the system for a lookup.
std::string LookupDir(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

// The on-disk spelling of `name` in `dir`: exact first, then the first
// case-insensitive match in byte order.  Empty when there is none.
std::string FindInDir(const std::string& dir, std::string_view name) {
  struct stat st;
  std::string exact = Join(LookupDir(dir), name);
  // lstat, not stat, so a symlink is found under its own name. Any error other than ENOENT, such
  // as a permission failure, returns empty without scanning the directory.
  if (lstat(exact.c_str(), &st) == 0) return std::string(name);
  if (errno != ENOENT) return {};
  DirPtr d(opendir(LookupDir(dir).c_str()));
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d.get())) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // Keeps the smallest name in byte order, so if both "Planets.dat" and "planets.dat" exist,
    // "Planets.dat" wins because 'P' sorts before 'p'.
    if (DosNamesEqual(n, name) && (best.empty() || n < best)) best = std::string(n);
  }
  return best;
}

}  // namespace

std::string DosSeparatorsToSlash(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool DosNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string ResolveDosPath(std::string_view name, std::string_view base) {
  std::string s = DosSeparatorsToSlash(name);
  const bool absolute = !s.empty() && s.front() == '/';
  const bool trailingSlash = !s.empty() && s.back() == '/';

  // `dir` is the directory reached so far, as the system can open it; it is
  // also the prefix of the result.
  std::string dir = absolute ? std::string("/") : std::string(base);
  // Once a component is missing, nothing beneath it can exist, so later components skip the
  // directory scan.
  bool exists = true;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t slash = s.find('/', pos);
    if (slash == std::string::npos) slash = s.size();
    std::string_view comp(s.data() + pos, slash - pos);
    pos = slash + 1;
    if (comp.empty()) continue;
    std::string spelled(comp);
    if (exists && comp != "." && comp != "..") {
      std::string found = FindInDir(dir, comp);
      if (found.empty())
        exists = false;
      else
        spelled = std::move(found);
    }
    // With empty base and "mail\igm3.dat", where only MAIL exists: dir becomes "MAIL", then
    // "MAIL/igm3.dat".
    dir = Join(dir, spelled);
  }
  if (trailingSlash && !dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  // Special case because the loop would reject a name with no dot, such as "README".
  if (pattern == "*.*") return true;
  // Greedy matching with one backtrack point for the last '*'.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // The last '*' absorbs one more name byte and matching resumes after it. For "A*B" against
      // "AXB", 'B' fails on 'X', then succeeds at n=2.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ListDosFiles(std::string_view dir, std::string_view pattern) {
  std::vector<std::string> out;
  std::string d = dir.empty() ? std::string(".") : ResolveDosPath(dir);
  DirPtr h(opendir(d.c_str()));
  if (!h) return out;
  while (dirent* e = readdir(h.get())) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (!DosWildcardMatch(pattern, n)) continue;
    struct stat st;
    // stat follows symlinks, so a link to a regular file is listed, while directories and broken
    // links are skipped.
    if (stat(Join(d, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.emplace_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vosk
