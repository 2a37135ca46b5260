#include <algorithm>
#include <charconv>
#include <system_error>

#include "fileio/replace_file.hpp"
#include "fileio/retry.hpp"
#include "platform/dos_file.hpp"
#include "platform/dos_path.hpp"
#include "voskdata/export.hpp"

namespace vosk::voskdata {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kReadDenyWrite = dos::ModeByte(dos::Access::Read, dos::Sharing::DenyWrite);
constexpr uint8_t kWriterOpen = dos::ModeByte(dos::Access::ReadWrite, dos::Sharing::Compat);

std::string Held(const std::string& name) {
  return name + " is held by a running game (still after " + std::to_string(kRetryWindowSeconds) +
         " seconds of waiting)";
}

template <class R>
std::optional<std::vector<R>> ReadRecordsOf(FileState& fs, const fs::path& dir, const std::string& name,
                                            std::vector<std::string>& warnings) {
  std::string bytes;
  if (!ReadWholeFile(fs, ResolveDosPath(name, dir.string()), bytes)) return std::nullopt;
  std::vector<R> out;
  size_t at = 0;
  for (; at + R::kSize <= bytes.size(); at += R::kSize) {
    typename R::Image image;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), R::kSize, image.begin());
    out.emplace_back(image);
  }
  if (at != bytes.size())
    warnings.push_back(name + ": the " + std::to_string(bytes.size() - at) + " bytes after record " +
                       std::to_string(out.size()) + " are not a whole record (" + std::to_string(R::kSize) +
                       " bytes) and are not exported");
  return out;
}

// "IGM12.DAT" -> 12; the game names a planet's file without leading zeros.
std::optional<int32_t> IgmPlanet(const std::string& file) {
  if (file.size() < 8 || !DosNamesEqual(file.substr(0, 3), "IGM") ||
      !DosNamesEqual(file.substr(file.size() - 4), ".DAT"))
    return std::nullopt;
  const std::string digits = file.substr(3, file.size() - 7);
  int32_t n = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || p != digits.data() + digits.size() || std::to_string(n) != digits) return std::nullopt;
  return n;
}

const char* const kSourceNames[] = {kGameTxt, kSettingsTxt, kShipsTxt, kPlanetsTxt, kPlayersTxt, kNpcsTxt, kIgmsTxt};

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

std::vector<std::string> ExportedFileNames(bool templates) {
  return {"GAME.DAT", "TIME.DAT",   "SHIP.DAT", PlanetsName(templates), NpcsName(templates),
          "TRADER.DAT", "PLGRAPH.DAT", "MAIL\\IGM*.DAT"};
}

std::vector<std::string> CheckedFileNames() {
  return {"GAME.DAT",    "TIME.DAT",    "SHIP.DAT",   "PLANETS.DAT", "PLANETS.ORG",    "ENEMIES.DAT",
          "ENEMIES.ORG", "TRADER.DAT", "PLGRAPH.DAT", "NODE*.DAT",   "MAIL\\IGM*.DAT"};
}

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

GameFiles ReadGameDir(FileState& fs, const fs::path& dir, bool templates, std::vector<std::string>& warnings) {
  RequireGameFiles(dir, ExportedFileNames(templates));
  const std::string base = dir.string();
  GameFiles g;
  g.templates = templates;
  std::string bytes;
  if (ReadWholeFile(fs, ResolveDosPath("GAME.DAT", base), bytes)) {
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
  g.ships = ReadRecordsOf<ShipRecord>(fs, dir, "SHIP.DAT", warnings);
  g.planets = ReadRecordsOf<PlanetRecord>(fs, dir, PlanetsName(templates), warnings);
  g.npcs = ReadRecordsOf<NpcRecord>(fs, dir, NpcsName(templates), warnings);
  g.players = ReadRecordsOf<PlayerRecord>(fs, dir, "TRADER.DAT", warnings);
  if (ReadWholeFile(fs, ResolveDosPath("PLGRAPH.DAT", base), bytes)) g.library = bytes;
  const std::string mail = ResolveDosPath("MAIL", base);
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
    if (ReadWholeFile(fs, mail + "/" + file, bytes)) g.igms[*n] = bytes;
  }
  return g;
}

std::vector<std::string> WriteGameDir(FileState& fs, const fs::path& dir, const GameFiles& g) {
  const std::vector<std::pair<std::string, std::string>> files = FileImages(g);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) throw DataError("cannot make the directory " + dir.string());
  const std::string base = dir.string();
  if (!g.igms.empty() && !fs::is_directory(ResolveDosPath("MAIL", base))) {
    fs::create_directory(dir / "MAIL", ec);
    if (ec) throw DataError("cannot make " + (dir / "MAIL").string() + ": " + ec.message());
  }

  // Every file that exists, opened as its writer will open it and kept open
  // to the end: a game that has one open waits for us, not the other way.
  std::vector<dos::File> held;
  for (const auto& [name, bytes] : files) {
    const std::string path = ResolveDosPath(name, base);
    dos::File f;
    const int rc = RetryWhileLocked(fs, [&] { return dos::OpenExisting(path, kWriterOpen, f); });
    if (rc == dos::kFileNotFound) continue;
    if (rc == dos::kAccessDenied) throw DataError(Held(name) + "; nothing was written");
    if (rc != dos::kOk)
      throw DataError("cannot open " + path + " (DOS error " + std::to_string(rc) + "); nothing was written");
    held.push_back(std::move(f));
  }

  std::vector<std::string> written;
  for (const auto& file : files) {
    const std::string& name = file.first;
    const std::string path = ResolveDosPath(name, base);
    const int rc = RetryWhileLocked(fs, [&] { return ReplaceFile(path, file.second); });
    if (rc != dos::kOk) {
      std::string done;
      for (const std::string& w : written) done += " " + w;
      throw DataError("cannot write " + name + " (DOS error " + std::to_string(rc) + "); it is as it was" +
                      (done.empty() ? "; nothing was written" : "; written before it:" + done));
    }
    written.push_back(name);
  }
  return written;
}

SourceFiles LoadSources(const fs::path& dir) {
  if (!fs::is_directory(dir)) throw DataError(dir.string() + " is not a directory");
  SourceFiles s;
  for (const char* name : kSourceNames)
    if (fs::is_regular_file(dir / name)) s[name] = ReadPlain(dir / name);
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
  if (s.empty()) throw DataError("no sources in " + dir.string() + " (game.txt, planets.txt, ... see voskdata(1))");
  return s;
}

void SaveSources(const fs::path& dir, const SourceFiles& sources) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) throw DataError("cannot make the directory " + dir.string());
  const fs::path pictures = dir / kPicturesDir;
  for (const auto& [name, text] : sources) {
    if (name.rfind(std::string(kPicturesDir) + "/", 0) == 0) fs::create_directories(pictures, ec);
    const int rc = ReplaceFile((dir / name).string(), text);
    if (rc != dos::kOk) throw DataError("cannot write " + (dir / name).string() + " (DOS error " + std::to_string(rc) + ")");
  }
  // What an earlier export wrote and this one did not.
  for (const char* name : kSourceNames)
    if (!sources.count(name)) fs::remove(dir / name, ec);
  if (fs::is_directory(pictures)) {
    for (const fs::directory_entry& e : fs::directory_iterator(pictures)) {
      const std::string name = e.path().filename().string();
      const bool ours = name == "PLGRAPH.DAT" || (name.size() > 5 && name[0] == 'P' && e.path().extension() == ".txt");
      if (ours && !sources.count(std::string(kPicturesDir) + "/" + name)) fs::remove(e.path(), ec);
    }
  }
}

}  // namespace vosk::voskdata
