/*
 * Moves a game directory's files to and from the text sources. Export reads the small game files
 * whole and holds the planet, NPC and player files open so no game can write them. It makes one
 * pass for the names the renderer needs, then renders each record into a work file that
 * SaveSources copies out. Import loads the small sources and collects the record names first, then
 * parses each record source one record at a time into a work file beside the game. WriteGameDir
 * then queues, for each file, only the bytes that differ from the disk into one WriteTransaction,
 * so a fault at any step before the commit leaves the game untouched.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "fileio/replace_file.hpp"
#include "fileio/retry.hpp"
#include "fileio/write_path.hpp"
#include "platform/dos_file.hpp"
#include "platform/dos_path.hpp"
#include "voskdata/export.hpp"

namespace vosk::voskdata {

namespace fs = std::filesystem;

namespace {

// Other readers may still open the file, but no writer can, so a running game cannot change a file
// while it is being read.
constexpr uint8_t kReadDenyWrite = dos::ModeByte(dos::Access::Read, dos::Sharing::DenyWrite);

// Used once the retry window has run out with the file still locked; each caller adds what was
// left undone.
std::string Held(const std::string& name) {
  return name + " is held by a running game (still after " + std::to_string(kRetryWindowSeconds) +
         " seconds of waiting)";
}

// A record file read a few hundred records at a time.
template <class R>
class RecordStream {
 public:
  // The file is borrowed and must outlive the stream; the path is only for messages.
  RecordStream(dos::File& f, std::string path) : f_(f), path_(std::move(path)) {}

  // The next whole record; false at the end.  Bytes after the last whole
  // record are counted in Tail().
  bool Next(R& rec) {
    // Refills only when the buffer lacks a whole record. Fill returns false when fewer than kSize
    // bytes remain at the end of the file, and those bytes stay counted in Tail.
    if (at_ + R::kSize > buffer_.size() && !Fill()) return false;
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(at_), R::kSize, rec.Bytes().begin());
    at_ += R::kSize;
    ++count_;
    return true;
  }
  // Meaningful once Next has returned false. For example, with 100-byte records and a 250-byte
  // file, Next yields two records and Tail is 50.
  size_t Tail() const { return buffer_.size() - at_; }
  size_t Count() const { return count_; }

 private:
  // Drops the bytes already consumed, then reads until 256 records are buffered or the file ends.
  // A short read does not end the loop; only a read of zero bytes does.
  bool Fill() {
    buffer_.erase(0, at_);
    at_ = 0;
    while (buffer_.size() < R::kSize * 256) {
      const size_t had = buffer_.size();
      buffer_.resize(R::kSize * 256);
      size_t n = 0;
      const int rc = dos::Read(f_, buffer_.data() + had, buffer_.size() - had, n);
      // The buffer is trimmed before the error check, so it never keeps unread filler past what
      // the read returned.
      buffer_.resize(had + n);
      if (rc != dos::kOk) throw DataError("cannot read " + path_ + " (DOS error " + std::to_string(rc) + ")");
      if (n == 0) break;
    }
    return buffer_.size() >= R::kSize;
  }

  dos::File& f_;
  std::string path_;
  std::string buffer_;
  size_t at_ = 0;
  size_t count_ = 0;
};

// A record file of the game held open under ReadDenyWrite for the whole
// export, so no game writes it between the passes over it.
struct HeldRecords {
  std::string name, path;
  dos::File file;
};

// A missing file or path gives an empty optional, so an absent game file stays absent. If the file
// is still denied after the retries, another program holds it.
std::optional<HeldRecords> OpenRecords(FileState& fs, const fs::path& dir, const std::string& name) {
  HeldRecords h{name, ResolveDosPath(name, dir.string()), {}};
  const int rc = RetryWhileLocked(fs, [&] { return dos::OpenExisting(h.path, kReadDenyWrite, h.file); });
  if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) return std::nullopt;
  if (rc == dos::kAccessDenied) throw DataError(Held(name) + "; nothing was read");
  if (rc != dos::kOk) throw DataError("cannot open " + h.path + " (DOS error " + std::to_string(rc) + ")");
  return h;
}

// Seeks to the start on every call, so the same held file can be walked twice (names, then
// records). Only callers that pass `warnings` report a short tail, so NamesOf's pass adds no
// duplicate warning.
template <class R, class F>
void EachRecord(HeldRecords& h, F each, std::vector<std::string>* warnings = nullptr) {
  const int rc = dos::Seek(h.file, 0);
  if (rc != dos::kOk) throw DataError("cannot read " + h.path + " (DOS error " + std::to_string(rc) + ")");
  RecordStream<R> stream(h.file, h.path);
  R rec;
  while (stream.Next(rec)) each(rec);
  if (warnings && stream.Tail())
    warnings->push_back(h.name + ": the " + std::to_string(stream.Tail()) + " bytes after record " +
                        std::to_string(stream.Count()) + " are not a whole record (" + std::to_string(R::kSize) +
                        " bytes) and are not exported");
}

// Walks the whole file for one field of each record; an absent file gives an empty list.
template <class R>
std::vector<std::string> NamesOf(std::optional<HeldRecords>& h, StringField<R> field) {
  std::vector<std::string> names;
  if (h) EachRecord<R>(*h, [&](const R& r) { names.push_back(r.Get(field)); });
  return names;
}

// "IGM12.DAT" -> 12; the game names a planet's file without leading zeros.
std::optional<int32_t> IgmPlanet(const std::string& file) {
  // The shortest name accepted is "IGM" plus one digit plus ".DAT", which is 8 characters.
  if (file.size() < 8 || !DosNamesEqual(file.substr(0, 3), "IGM") ||
      !DosNamesEqual(file.substr(file.size() - 4), ".DAT"))
    return std::nullopt;
  // These are the characters between the prefix and the suffix: "IGM12.DAT" has size 9, giving
  // substr(3, 2) = "12".
  const std::string digits = file.substr(3, file.size() - 7);
  int32_t n = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The round trip through to_string rejects leading zeros: "IGM012.DAT" parses to 12, but "12" !=
  // "012".
  if (ec != std::errc() || p != digits.data() + digits.size() || std::to_string(n) != digits) return std::nullopt;
  return n;
}

// LoadSources reads in this order, and SaveSources uses the same list to remove stale sources.
const char* const kSourceNames[] = {kGameTxt, kSettingsTxt, kShipsTxt, kPlanetsTxt, kPlayersTxt, kNpcsTxt, kIgmsTxt};
// The sources read a record at a time.
const char* const kRecordSources[] = {kPlanetsTxt, kPlayersTxt, kNpcsTxt};

// Copies a staged file into `to` from its start.
int CopyStaged(std::FILE* from, dos::File& to) {
  // The work file was just written, so its position is at the end.
  std::rewind(from);
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (const int rc = dos::Write(to, buf, n); rc != dos::kOk) return rc;
  // fread returns 0 on both end of file and error, so ferror tells the two apart.
  return std::ferror(from) ? dos::kReadFault : dos::kOk;
}

// Does no lock retry; a file that cannot be opened throws just as a failed read does.
std::string ReadPlain(const fs::path& p) {
  std::string bytes;
  dos::File f;
  int rc = dos::OpenExisting(p.string(), kReadDenyWrite, f);
  size_t n = 0;
  char buf[65536];
  while (rc == dos::kOk && (rc = dos::Read(f, buf, sizeof buf, n)) == dos::kOk && n > 0) bytes.append(buf, n);
  if (rc != dos::kOk) throw DataError("cannot read " + p.string() + " (DOS error " + std::to_string(rc) + ")");
  return bytes;
}

}  // namespace

// Returns as soon as any one pattern matches a file. A name with a backslash is matched in the
// DOS-resolved subfolder. Throws, listing every pattern, only if none matches.
void RequireGameFiles(const fs::path& dir, const std::vector<std::string>& names) {
  if (!fs::is_directory(dir)) throw DataError(dir.string() + " is not a directory");
  for (const std::string& name : names) {
    const size_t slash = name.rfind('\\');
    const std::string folder = slash == std::string::npos ? dir.string() : ResolveDosPath(name.substr(0, slash), dir.string());
    if (!ListDosFiles(folder, slash == std::string::npos ? name : name.substr(slash + 1)).empty()) return;
  }
  std::string listed;
  for (const std::string& name : names) listed.append(listed.empty() ? "" : ", ").append(name);
  throw DataError("no game files were found in " + dir.string() + " (looked for " + listed + ")");
}

// The files an export reads; the template flag picks the .ORG or .DAT planets and NPCs.
std::vector<std::string> ExportedFileNames(bool templates) {
  return {"GAME.DAT", "TIME.DAT",   "SHIP.DAT", PlanetsName(templates), NpcsName(templates),
          "TRADER.DAT", "PLGRAPH.DAT", "MAIL\\IGM*.DAT"};
}

// Holds both forms of the planet and NPC files, plus NODE*.DAT.
std::vector<std::string> CheckedFileNames() {
  return {"GAME.DAT",    "TIME.DAT",    "SHIP.DAT",   "PLANETS.DAT", "PLANETS.ORG",    "ENEMIES.DAT",
          "ENEMIES.ORG", "TRADER.DAT", "PLGRAPH.DAT", "NODE*.DAT",   "MAIL\\IGM*.DAT"};
}

// Returns false for a missing file and leaves `bytes` as it was. `bytes` is cleared only after the
// open succeeds, so callers use it only when this returns true.
bool ReadWholeFile(FileState& fs, const std::string& path, std::string& bytes) {
  dos::File f;
  int rc = RetryWhileLocked(fs, [&] { return dos::OpenExisting(path, kReadDenyWrite, f); });
  if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) return false;
  const std::string name = fs::path(path).filename().string();
  if (rc == dos::kAccessDenied) throw DataError(Held(name) + "; nothing was read");
  if (rc != dos::kOk) throw DataError("cannot open " + path + " (DOS error " + std::to_string(rc) + ")");
  bytes.clear();
  char buf[65536];
  size_t n = 0;
  while ((rc = dos::Read(f, buf, sizeof buf, n)) == dos::kOk && n > 0) bytes.append(buf, n);
  if (rc != dos::kOk) throw DataError("cannot read " + path + " (DOS error " + std::to_string(rc) + ")");
  return true;
}

// Uses O_TMPFILE in `near`, so the work file sits on that filesystem and has no name. It falls
// back to tmpfile when `near` is not a directory or the open fails. If fdopen fails, the
// descriptor is closed before throwing.
CFile NewStagedFile(const fs::path& near) {
  int fd = -1;
  std::error_code ec;
  if (fs::is_directory(near, ec)) fd = open(near.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  std::FILE* f = fd >= 0 ? fdopen(fd, "w+b") : std::tmpfile();
  if (!f) {
    if (fd >= 0) close(fd);
    throw DataError("cannot make a work file for " + near.string());
  }
  std::setvbuf(f, nullptr, _IOFBF, 1 << 20);  // a record's text is a few kilobytes: write them in bulk
  return CFile(f, &std::fclose);
}

// A short write throws. Buffered bytes that fail later surface at the flush in ImageSize.
void Put(std::FILE* f, std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    throw DataError("cannot write a work file (the disk is full?); nothing was written");
}

namespace {

// A game directory open for reading: its small files read whole, its record
// files held open to be read a record at a time.
struct OpenGame {
  // Holds the settings, time, ships, library and IGM files.
  GameFiles small;  // no planets, NPCs or players
  std::optional<HeldRecords> planets, npcs, players;
};

// Checks that some game file exists before reading anything. SHIP.DAT is read whole here; the
// three big record files are only opened and held.
OpenGame OpenGameDir(FileState& fs, const fs::path& dir, bool templates, std::vector<std::string>& warnings) {
  RequireGameFiles(dir, ExportedFileNames(templates));
  const std::string base = dir.string();
  OpenGame open;
  GameFiles& g = open.small;
  g.templates = templates;
  std::string bytes;
  if (ReadWholeFile(fs, ResolveDosPath("GAME.DAT", base), bytes)) {
    // A GAME.DAT shorter than one settings record leaves `settings` empty, with a warning.
    if (bytes.size() < GameSettings::kSize) {
      warnings.push_back("GAME.DAT: " + std::to_string(bytes.size()) + " bytes, shorter than the settings record (" +
                         std::to_string(GameSettings::kSize) + "); not exported");
    } else {
      if (bytes.size() > GameSettings::kSize)
        warnings.push_back("GAME.DAT: the " + std::to_string(bytes.size() - GameSettings::kSize) +
                           " bytes after the settings record are not exported");
      GameSettings::Image image;
      std::copy_n(bytes.begin(), GameSettings::kSize, image.begin());
      g.settings = GameSettings(image);
    }
  }
  if (ReadWholeFile(fs, ResolveDosPath("TIME.DAT", base), bytes)) g.time = bytes;
  // Ships are read in full here, with the short-tail warning.
  if (std::optional<HeldRecords> ships = OpenRecords(fs, dir, "SHIP.DAT")) {
    g.ships.emplace();
    EachRecord<ShipRecord>(*ships, [&](const ShipRecord& s) { g.ships->push_back(s); }, &warnings);
  }
  // These stay open under deny-write until the caller's passes are done.
  open.planets = OpenRecords(fs, dir, PlanetsName(templates));
  open.npcs = OpenRecords(fs, dir, NpcsName(templates));
  open.players = OpenRecords(fs, dir, "TRADER.DAT");
  if (ReadWholeFile(fs, ResolveDosPath("PLGRAPH.DAT", base), bytes)) g.library = bytes;
  const std::string mail = ResolveDosPath("MAIL", base);
  // The first listed file wins a planet number. A later file yielding the same number, or a name
  // without a plain number, is warned about and skipped.
  for (const std::string& file : ListDosFiles(mail, "IGM*.DAT")) {
    const std::optional<int32_t> n = IgmPlanet(file);
    if (!n) {
      warnings.push_back("MAIL/" + file + ": not the IGM file of a planet (MAIL\\IGM<n>.DAT); not exported");
      continue;
    }
    if (g.igms.count(*n)) {
      warnings.push_back("MAIL/" + file + ": a second IGM file of planet " + std::to_string(*n) + "; not exported");
      continue;
    }
    // A file that vanished between listing and reading is skipped without a warning.
    if (ReadWholeFile(fs, mail + "/" + file, bytes)) g.igms[*n] = bytes;
  }
  return open;
}

}  // namespace

// Loads every record into memory, each file in one pass, so each short tail is warned once.
GameFiles ReadGameDir(FileState& fs, const fs::path& dir, bool templates, std::vector<std::string>& warnings) {
  OpenGame open = OpenGameDir(fs, dir, templates, warnings);
  GameFiles g = std::move(open.small);
  auto all = [&](std::optional<HeldRecords>& h, auto& list) {
    if (!h) return;
    list.emplace();
    using R = typename std::remove_reference_t<decltype(list)>::value_type::value_type;
    EachRecord<R>(*h, [&](const R& r) { list->push_back(r); }, &warnings);
  };
  all(open.planets, g.planets);
  all(open.npcs, g.npcs);
  all(open.players, g.players);
  return g;
}

// Returns the number of source files written. The planets and players are read once for names and
// again for rendering; the deny-write hold makes both passes see the same bytes.
size_t ExportGame(FileState& fs, const fs::path& dir, const fs::path& out, bool templates,
                  std::vector<std::string>& warnings) {
  OpenGame open = OpenGameDir(fs, dir, templates, warnings);
  const GameFiles& g = open.small;
  std::optional<HeldRecords>&planets = open.planets, &npcs = open.npcs, &players = open.players;
  const SourceRenderer renderer(g, NamesOf(planets, planet::Name), NamesOf(players, player::Handle));
  std::map<std::string, CFile> staged;
  auto stage = [&](std::optional<HeldRecords>& h, const char* name, const std::string& header, auto render,
                   auto type) {
    if (!h) return;
    using R = decltype(type);
    // There is one work file per source, keyed by its source name; SaveSources copies them into
    // `out`.
    CFile& f = staged.emplace(name, NewStagedFile(out)).first->second;
    Put(f.get(), header);
    // The header goes first, then each record's text is written as it is rendered, so no whole
    // file is held in memory.
    EachRecord<R>(*h, [&](const R& r) { Put(f.get(), render(r)); }, &warnings);
  };
  stage(planets, kPlanetsTxt, PlanetsHeader(templates), [&](const PlanetRecord& p) { return renderer.Planet(p); },
        PlanetRecord{});
  stage(players, kPlayersTxt, PlayersHeader(), [&](const PlayerRecord& p) { return renderer.Player(p); },
        PlayerRecord{});
  stage(npcs, kNpcsTxt, NpcsHeader(templates), [&](const NpcRecord& n) { return renderer.Npc(n); }, NpcRecord{});
  SaveSources(out, renderer.Small(), staged);
  // This is the count of small sources plus the record sources staged.
  return renderer.Small().size() + staged.size();
}

namespace {

// The image's length; a work file is flushed, for the commit reads it by
// its descriptor.
size_t ImageSize(const GameImage& file) {
  // For a work file, the length comes from ftell after a flush and a seek to the end. This leaves
  // the position at the end, which is why QueueImage rewinds it.
  if (!file.staged) return file.bytes.size();
  if (std::fflush(file.staged) != 0 || std::fseek(file.staged, 0, SEEK_END) != 0)
    throw DataError("cannot read the work file of " + file.name);
  return static_cast<size_t>(std::ftell(file.staged));
}

// Queues the writes that give `path` the image's bytes: nothing where the
// file already holds them; where the file is as long as the image, the
// records that differ (or the whole of a file that is not a record file),
// neighbours in one write; otherwise the whole file.  The bytes of a work
// file stay there until the commit copies them.  False when nothing needs
// writing.
bool QueueImage(FileState& fs, WriteTransaction& tx, const std::string& path, const GameImage& file) {
  // Opened for reading only to compare with the image; the retry reports under the image's name.
  dos::File f;
  const int rc = RetryWhileLocked(fs, file.name, [&] {
    return dos::OpenExisting(path, dos::ModeByte(dos::Access::Read, dos::Sharing::DenyNone), f);
  });
  int64_t length = -1;
  if (rc == dos::kOk && dos::Length(f, length) != dos::kOk) length = -1;
  const size_t imageSize = ImageSize(file);
  const int staged = file.staged ? fileno(file.staged) : -1;
  // A missing file, an unknown length or a different length means the whole file is replaced.
  if (rc != dos::kOk || length != static_cast<int64_t>(imageSize)) {
    if (staged >= 0)
      tx.ReplaceFrom(path, staged, static_cast<int64_t>(imageSize));
    else
      tx.Replace(path, file.bytes);
    return true;
  }
  // A file with no record size is compared as one unit. The max with 1 keeps the step nonzero; an
  // empty image over an empty file runs no loop and writes nothing.
  const size_t unit = file.recordSize ? file.recordSize : std::max<size_t>(imageSize, 1);
  // The differing records just before `at`: [runAt, runAt + runSize), their
  // bytes in `run` for an image held in memory.
  std::string want, have, run;
  size_t runAt = 0, runSize = 0;
  bool any = false;
  auto flush = [&] {
    if (runSize > 0 && staged >= 0)
      tx.WriteFrom(path, static_cast<int64_t>(runAt), staged, static_cast<int64_t>(runAt),
                   static_cast<int64_t>(runSize));
    else if (runSize > 0)
      tx.WriteAt(path, static_cast<int64_t>(runAt), std::move(run));
    run.clear();
    runSize = 0;
  };
  if (file.staged) std::rewind(file.staged);
  for (size_t at = 0; at < imageSize; at += unit) {
    const size_t n = std::min(unit, imageSize - at);
    if (file.staged) {
      want.resize(n);
      if (std::fread(want.data(), 1, n, file.staged) != n)
        throw DataError("cannot read the work file of " + file.name + "; nothing was written");
    } else {
      want.assign(file.bytes, at, n);
    }
    have.resize(n);
    size_t got = 0;
    // A failed or short read empties `have`, so it differs from `want` and the record is written.
    if (dos::Read(f, have.data(), n, got) != dos::kOk || got != n) have.clear();
    // Example with 100-byte records: records 2 and 3 differ and record 4 matches, so at record 4
    // one write of 200 bytes is queued at offset 200.
    if (have == want) {
      flush();
      continue;
    }
    // The run is flushed before it grows past a megabyte, so one write exceeds a megabyte by less
    // than one record.
    if (runSize >= (1u << 20)) flush();  // a megabyte a write at most
    if (runSize == 0) runAt = at;
    // A work file's run keeps no bytes; WriteFrom copies the same offsets from its descriptor at
    // commit.
    if (staged < 0) run += want;
    runSize += n;
    any = true;
  }
  flush();
  return any;
}

}  // namespace

std::vector<std::string> WriteGameDir(FileState& fs, const fs::path& dir, const std::vector<GameImage>& files) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) throw DataError("cannot make the directory " + dir.string());
  const std::string base = dir.string();
  const bool mail = std::any_of(files.begin(), files.end(), [](const GameImage& f) { return f.name.rfind("MAIL\\", 0) == 0; });
  if (mail && !fs::is_directory(ResolveDosPath("MAIL", base))) {
    fs::create_directory(dir / "MAIL", ec);
    if (ec) throw DataError("cannot make " + (dir / "MAIL").string() + ": " + ec.message());
  }

  WriteTransaction tx(fs, base);
  std::vector<std::string> written;
  for (const GameImage& file : files)
    if (QueueImage(fs, tx, ResolveDosPath(file.name, base), file)) written.push_back(file.name);
  const int rc = tx.Commit();
  if (rc != dos::kOk) {
    const std::string name = fs::path(tx.FailedFile()).filename().string();
    // A sharing conflict means a running game holds the file, and gets the "held" message.
    if (rc == dos::kAccessDenied && tx.FailedReason() == dos::CauseText(dos::Cause::SharingConflict))
      throw DataError(Held(name) + "; nothing was written");
    throw DataError("cannot write " + name + " (" + tx.FailedReason() + ", DOS error " + std::to_string(rc) +
                    "); nothing was written");
  }
  return written;
}

// Giving the record files their record size lets QueueImage write only the changed records; the
// others are compared whole.
std::vector<std::string> WriteGameDir(FileState& fs, const fs::path& dir, const GameFiles& g) {
  std::vector<GameImage> files;
  for (auto& [name, bytes] : FileImages(g)) {
    const size_t recordSize = name == "SHIP.DAT"                   ? ShipRecord::kSize
                              : name == PlanetsName(g.templates)   ? PlanetRecord::kSize
                              : name == NpcsName(g.templates)      ? NpcRecord::kSize
                              : name == "TRADER.DAT"               ? PlayerRecord::kSize
                                                                   : 0;
    files.push_back({name, std::move(bytes), nullptr, recordSize});
  }
  return WriteGameDir(fs, dir, files);
}

std::vector<std::string> ImportGame(FileState& fs, const fs::path& src, const fs::path& dir, bool templates,
                                    std::vector<std::string>& warnings) {
  const SourceFiles small = LoadSources(src, false);
  // There must be at least one small source or one record source, or nothing is imported.
  const bool any = !small.empty() || std::any_of(std::begin(kRecordSources), std::end(kRecordSources),
                                                 [&](const char* name) { return fs::is_regular_file(src / name); });
  if (!any) throw DataError("no sources in " + src.string() + " (game.txt, planets.txt, ... see voskdata(1))");
  // A missing record source gives a null handle, and the stage below skips it.
  auto open = [&](const char* name) {
    CFile f(nullptr, &std::fclose);
    if (!fs::is_regular_file(src / name)) return f;
    f.reset(std::fopen((src / name).c_str(), "rb"));
    if (!f) throw DataError("cannot read " + (src / name).string());
    return f;
  };
  CFile planets = open(kPlanetsTxt), players = open(kPlayersTxt), npcs = open(kNpcsTxt);
  // The name pass reads the source to the end, then rewinds so the staging pass starts again from
  // the top.
  auto names = [](std::FILE* f, const char* file, const char* opener) {
    std::vector<std::string> out;
    if (!f) return out;
    LineReader lines(f);
    out = NamesIn(file, lines, opener);
    std::rewind(f);
    return out;
  };

  SourceParser parser(templates, warnings);
  GameFiles g;
  // ReadWhole and SetNames must come before any record is parsed, since records are found by these
  // names.
  parser.ReadWhole(small, g);
  parser.SetNames(names(planets.get(), kPlanetsTxt, "planet"), names(players.get(), kPlayersTxt, "player"));
  // Each record file is made beside the game, whole, before any game file
  // is touched: a fault in any source stops the import with nothing written.
  auto stage = [&](std::FILE* from, const char* file, const char* opener, auto read) {
    CFile to(nullptr, &std::fclose);
    if (!from) return to;
    to = NewStagedFile(dir);
    LineReader lines(from);
    RecordReader reader(file, lines, opener);
    // One Record is reused for every record the reader yields.
    Record r(file, 0);
    while (reader.Next(r)) {
      const auto rec = read(r);
      Put(to.get(), std::string_view(reinterpret_cast<const char*>(rec.Bytes().data()), rec.Bytes().size()));
    }
    // The reader stops at a read error just as at the end, so the stream's error flag is checked.
    if (std::ferror(from)) throw DataError("cannot read " + (src / file).string());
    return to;
  };
  CFile planetsOut = stage(planets.get(), kPlanetsTxt, "planet", [&](Record& r) { return parser.Planet(r); });
  CFile playersOut = stage(players.get(), kPlayersTxt, "player", [&](Record& r) { return parser.Player(r); });
  CFile npcsOut = stage(npcs.get(), kNpcsTxt, "npc", [&](Record& r) { return parser.Npc(r); });
  parser.ReadIgms(small.count(kIgmsTxt) ? &small.at(kIgmsTxt) : nullptr, g);

  // The files in FileImages' order: GAME.DAT, TIME.DAT, SHIP.DAT, the
  // planets, the NPCs, TRADER.DAT, PLGRAPH.DAT, the IGM files.
  std::vector<GameImage> files;
  for (auto& [name, bytes] : FileImages(g))
    files.push_back({name, std::move(bytes), nullptr, name == "SHIP.DAT" ? ShipRecord::kSize : 0});
  // The insert point is before PLGRAPH.DAT or the first MAIL file, or the end if neither exists.
  auto at = std::find_if(files.begin(), files.end(), [](const GameImage& f) {
    return f.name == "PLGRAPH.DAT" || f.name.rfind("MAIL\\", 0) == 0;
  });
  const GameImage records[] = {{PlanetsName(templates), {}, planetsOut.get(), PlanetRecord::kSize},
                               {NpcsName(templates), {}, npcsOut.get(), NpcRecord::kSize},
                               {"TRADER.DAT", {}, playersOut.get(), PlayerRecord::kSize}};
  for (const GameImage& image : records)
    if (image.staged) at = files.insert(at, image) + 1;
  return WriteGameDir(fs, dir, files);
}

// With `records` false, the three record sources are left out, and ImportGame streams them itself.
// Pictures are always loaded, each under "pictures/<name>", skipping hidden names and entries that
// are not regular files.
SourceFiles LoadSources(const fs::path& dir, bool records) {
  if (!fs::is_directory(dir)) throw DataError(dir.string() + " is not a directory");
  SourceFiles s;
  for (const char* name : kSourceNames) {
    const bool record = std::find(std::begin(kRecordSources), std::end(kRecordSources), std::string_view(name)) !=
                        std::end(kRecordSources);
    if ((records || !record) && fs::is_regular_file(dir / name)) s[name] = ReadPlain(dir / name);
  }
  const fs::path pictures = dir / kPicturesDir;
  if (fs::is_directory(pictures)) {
    bool any = false;
    for (const fs::directory_entry& e : fs::directory_iterator(pictures)) {
      const std::string name = e.path().filename().string();
      if (name.empty() || name[0] == '.' || !e.is_regular_file()) continue;
      s[std::string(kPicturesDir) + "/" + name] = ReadPlain(e.path());
      any = true;
    }
    // An empty pictures directory still stands for a library without pictures.
    if (!any) s[std::string(kPicturesDir) + "/"] = "";
  }
  return s;
}

// The pictures folder is made before each picture is written. Every write throws on its first
// failure.
void SaveSources(const fs::path& dir, const SourceFiles& sources, const std::map<std::string, CFile>& staged) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) throw DataError("cannot make the directory " + dir.string());
  const fs::path pictures = dir / kPicturesDir;
  for (const auto& [name, text] : sources) {
    if (name.rfind(std::string(kPicturesDir) + "/", 0) == 0) fs::create_directories(pictures, ec);
    const int rc = ReplaceFile((dir / name).string(), text);
    if (rc != dos::kOk) throw DataError("cannot write " + (dir / name).string() + " (DOS error " + std::to_string(rc) + ")");
  }
  for (const auto& entry : staged) {
    const std::string& name = entry.first;
    std::FILE* from = entry.second.get();
    const int rc = ReplaceFileWith((dir / name).string(), [from](dos::File& to) { return CopyStaged(from, to); });
    if (rc != dos::kOk) throw DataError("cannot write " + (dir / name).string() + " (DOS error " + std::to_string(rc) + ")");
  }
  // What an earlier export wrote and this one did not.
  for (const char* name : kSourceNames)
    if (!sources.count(name) && !staged.count(name)) fs::remove(dir / name, ec);
  if (fs::is_directory(pictures)) {
    for (const fs::directory_entry& e : fs::directory_iterator(pictures)) {
      const std::string name = e.path().filename().string();
      // In pictures, only PLGRAPH.DAT and .txt files whose names start with "P" and run past 5
      // characters are removed when not written now; other files stay.
      const bool ours = name == "PLGRAPH.DAT" || (name.size() > 5 && name[0] == 'P' && e.path().extension() == ".txt");
      if (ours && !sources.count(std::string(kPicturesDir) + "/" + name)) fs::remove(e.path(), ec);
    }
  }
}

}  // namespace vosk::voskdata
