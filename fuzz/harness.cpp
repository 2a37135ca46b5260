/*
 * Implements the shared fuzz support: reading an input from the front, one game directory per
 * process that is emptied and entered for each run, file helpers, the record-size table and the
 * write(2) log. RunChecks ties these together: its constructor counts open descriptors and turns
 * the log on, the program part runs, and Finish() turns the log off, checks each logged write to a
 * record file against RecordSizeOf and compares the descriptor count. The log is filled by
 * __wrap_write, which sees every write the linked code makes but records one only while watching
 * is on.
 */
#include "harness.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/planet_record.hpp"
#include "data/ship_record.hpp"
#include "data/trader_records.hpp"
#include "platform/terminal.hpp"
#include "support/vt_model.hpp"

namespace fs = std::filesystem;

namespace vosk::fuzz {

// Aborts rather than throws, so none of the catch clauses in Guarded can swallow a broken
// property; the flush keeps the message when the process dies.
void Fail(const std::string& what) {
  std::fprintf(stderr, "\n*** fuzz property broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Past the end it returns 0 without moving, so reads never fail.
uint8_t Input::Byte() {
  if (left_ == 0) return 0;
  --left_;
  return *p_++;
}

// Little-endian: bytes 0x34 then 0x12 give 0x1234. The low byte is read in its own statement so
// the two reads happen in a fixed order.
uint16_t Input::U16() {
  uint16_t lo = Byte();
  return static_cast<uint16_t>(lo | Byte() << 8);
}

// Clamps to what is left: asking for 1000 bytes with 10 left yields those 10.
std::string Input::Bytes(size_t n) {
  n = std::min(n, left_);
  std::string s(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  left_ -= n;
  return s;
}

std::optional<std::string> FileSlot(Input& in) {
  const uint16_t n = in.U16();
  // 0xFFFF means absent, so a present file holds at most 0xFFFE bytes; an exhausted input reads
  // length 0, an empty file that exists.
  if (n == kAbsent) return std::nullopt;
  return in.Bytes(n);
}

// Inverse of FileSlot: content is cut to 0xFFFE bytes so its length can never read as absent; 300
// bytes give the length bytes 0x2C, 0x01.
std::string SlotBytes(const std::optional<std::string>& content) {
  const size_t n = content ? std::min<size_t>(content->size(), kAbsent - 1) : kAbsent;
  std::string s{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  if (content) s.append(*content, 0, n);
  return s;
}

namespace {

std::string& DirPath() {
  // One directory for the whole process, empty until the first GameDir.
  static std::string dir;
  return dir;
}

// Registered with atexit; the error_code overload keeps exit from throwing.
void RemoveDir() {
  std::error_code ec;
  if (!DirPath().empty()) fs::remove_all(DirPath(), ec);
}

}  // namespace

// mkdtemp fills in the X's in place on first use; later runs reuse the directory. Every entry is
// removed so no file from an earlier input survives, then the directory becomes current, so
// relative paths in WriteFile and the programs land there.
GameDir::GameDir() {
  old_ = fs::current_path().string();
  std::string& dir = DirPath();
  if (dir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "vosk-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) Fail("mkdtemp failed");
    dir = tmpl + "/";
    std::atexit(RemoveDir);
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path(), ec);
  fs::current_path(dir);
}

GameDir::~GameDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing.
  fs::current_path(old_, ec);
}

const std::string& GameDir::Path() const { return DirPath(); }

void WriteFile(const std::string& path, std::string_view bytes) {
  const fs::path p(path);
  // Parents are made so names such as MAIL/IGM1.DAT work; trunc replaces earlier content.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives nullopt, kept apart from an empty one.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::pair<std::string, std::string>> GameFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(DirPath()))
    if (entry.is_regular_file())
      files.emplace_back(fs::relative(entry.path(), DirPath()).string(), ReadFile(entry.path().string()).value_or(""));
  return files;
}

// The count includes the directory's own entries and the descriptor opendir holds, but these are
// the same on both calls, so only equality of two counts means anything.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

size_t RecordSizeOf(std::string_view fileName) {
  std::string upper;
  // Upper-cases ASCII only; the .ORG copies share their .DAT file's record size.
  for (char c : fileName) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (upper == "PLANETS.DAT" || upper == "PLANETS.ORG") return PlanetRecord::kSize;
  if (upper == "SHIP.DAT") return ShipRecord::kSize;
  if (upper == "TRADER.DAT") return PlayerRecord::kSize;
  if (upper == "ENEMIES.DAT" || upper == "ENEMIES.ORG") return NpcRecord::kSize;
  return 0;
}

namespace {
// Outside the class so __wrap_write, outside the namespace, can reach them.
bool watching = false;
std::vector<WriteEvent> writes;
}  // namespace

void WatchWrites(bool on) {
  watching = on;
  // Turning it on clears the log; turning it off keeps it for Writes() and CheckRecordWrites().
  if (on) writes.clear();
}

const std::vector<WriteEvent>& Writes() { return writes; }

// With records of 100 bytes and a 250-byte file, the last whole-record boundary is 250/100*100 =
// 200: a 100-byte write at 200 passes, over the partial record; at 300 it is past the end, at 150
// off a boundary.
void CheckRecordWrites() {
  for (const WriteEvent& w : writes) {
    const size_t slash = w.path.find_last_of('/');
    const size_t size = RecordSizeOf(slash == std::string::npos ? w.path : w.path.substr(slash + 1));
    // Writes to files without a record size, and those whose path could not be read, are skipped.
    if (size == 0) continue;
    const std::string what = w.path + ": " + std::to_string(w.size) + " bytes at " + std::to_string(w.offset) +
                             " of " + std::to_string(w.lengthBefore);
    FUZZ_CHECK(w.size == size, "not one whole record: " + what);
    FUZZ_CHECK(w.offset % static_cast<int64_t>(size) == 0, "not at a record boundary: " + what);
    FUZZ_CHECK(w.offset <= w.lengthBefore / static_cast<int64_t>(size) * static_cast<int64_t>(size),
               "past the last whole record: " + what);
  }
}

// Build this after the input files are written, so that setup's own writes are not logged.
RunChecks::RunChecks() : descriptors_(OpenDescriptors()) { WatchWrites(true); }

void RunChecks::Finish() {
  WatchWrites(false);
  CheckRecordWrites();
  FUZZ_CHECK(OpenDescriptors() == descriptors_, "a file was left open");
}

// Renders a full frame into a string, replays it on a model terminal and compares cells; only the
// first difference is reported.
void CheckScreenRenders(const TextScreen& screen) {
  std::string frame;
  TerminalRenderer renderer(screen, [&](std::string_view b) { frame.append(b); });
  renderer.Render();
  testing::VtModel vt;
  vt.Feed(frame);
  const auto diff = testing::ScreenDifferences(vt, screen);
  if (!diff.empty()) Fail("the terminal does not show the screen: " + diff.front());
}

}  // namespace vosk::fuzz

// The programs' code is linked with -Wl,--wrap=write, so its write(2) calls
// come here first.
extern "C" ssize_t __real_write(int fd, const void* buf, size_t n);
extern "C" ssize_t __wrap_write(int fd, const void* buf, size_t n) {
  using namespace vosk::fuzz;
  // Descriptors 0 to 2 are the standard streams and are never logged.
  if (watching && fd > 2) {
    WriteEvent e;
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t len = readlink(link, target, sizeof target - 1);
    if (len > 0) e.path.assign(target, static_cast<size_t>(len));
    // Offset and length are taken before the real write, so they describe the file as the write
    // found it.
    e.offset = lseek(fd, 0, SEEK_CUR);
    struct stat st;
    e.lengthBefore = fstat(fd, &st) == 0 ? st.st_size : -1;
    e.size = n;
    writes.push_back(std::move(e));
  }
  // Every write goes through, logged or not.
  return __real_write(fd, buf, n);
}
