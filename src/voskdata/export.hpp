// voskdata's work on a game directory: reading its files for `export` and
// `check`, writing them for `import`, and the sources on either side.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileio/file_state.hpp"
#include "voskdata/game_files.hpp"

namespace vosk::voskdata {

// A game directory or source directory that cannot be read or written; the
// message says which file and why.
struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Stops with a DataError ("no game files were found in DIR") unless `dir`
// is a directory holding at least one of `names`: DOS names, wildcards
// allowed, "MAIL\\IGM*.DAT" looking in the MAIL directory.  A mistyped path
// is so told apart from an empty game.
void RequireGameFiles(const std::filesystem::path& dir, const std::vector<std::string>& names);

// The files export reads, and the ones check reads.
std::vector<std::string> ExportedFileNames(bool templates);
std::vector<std::string> CheckedFileNames();

// The game's files as text sources, a record at a time (see
// render_sources.cpp).  Made from the small files of a game (settings, time,
// ships, IGMs, the picture library; the record lists of `g` are not used) and
// the names of its planets and players as the records hold them.  Every
// record's text is read back as import reads it before it is given out;
// where the text would not give the record, or a small file, back exactly,
// std::logic_error.
class SourceRenderer {
 public:
  SourceRenderer(const GameFiles& g, const std::vector<std::string>& planetNames,
                 const std::vector<std::string>& playerNames);
  ~SourceRenderer();
  SourceRenderer(const SourceRenderer&) = delete;
  SourceRenderer& operator=(const SourceRenderer&) = delete;

  // game.txt, settings.txt, ships.txt, igms.txt and the pictures.
  const SourceFiles& Small() const { return small_; }
  // One record's lines, after the blank line that parts it from the one
  // before.
  std::string Planet(const PlanetRecord& p) const;
  std::string Player(const PlayerRecord& p) const;
  std::string Npc(const NpcRecord& n) const;

  struct Context;

 private:
  template <class R, class B, class P>
  std::string Render(const char* file, const R& rec, B block, P parse) const;

  std::unique_ptr<Context> c_;
  std::vector<std::string> ignored_;  // warnings of the read-back
  SourceParser parser_;
  SourceFiles small_;
};

// The comment lines that open planets.txt, players.txt and npcs.txt.
std::string PlanetsHeader(bool templates);
std::string PlayersHeader();
std::string NpcsHeader(bool templates);

// All the sources of `g` at once (the records held in memory).
SourceFiles RenderSources(const GameFiles& g);

// A whole file read under ReadDenyWrite, so no game writes it meanwhile; a
// file a game holds is waited for as the editors wait (RetryWhileLocked).
// Missing: false.  Held past the wait, or unreadable: DataError.
bool ReadWholeFile(FileState& fs, const std::string& path, std::string& bytes);

// A C file, closed when dropped.
using CFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// A work file: made unnamed beside `near` where that directory exists and
// its file system allows it (in the temporary directory otherwise), and gone
// when closed.
CFile NewStagedFile(const std::filesystem::path& near);

// The files of `dir` that voskdata moves, all in memory: PLANETS.DAT and
// ENEMIES.DAT, or their templates PLANETS.ORG and ENEMIES.ORG.  Bytes after
// the last whole record of a record file are not part of any record: they
// are left out and a warning says so.  A directory without any of them is a
// DataError, as for export.
GameFiles ReadGameDir(FileState& fs, const std::filesystem::path& dir, bool templates,
                      std::vector<std::string>& warnings);

// `export`: the game's files in `dir` (PLANETS.ORG and ENEMIES.ORG instead of
// PLANETS.DAT and ENEMIES.DAT with `templates`) as sources in `out`.  The
// record files are held open under ReadDenyWrite for the whole run and read
// a record at a time: their names first, then the records, whose text goes
// to work files; only when every record has been rendered and read back are
// the sources saved.  Bytes after the last whole record of a record file are
// not part of any record: they are left out and a warning says so.  Returns
// the number of source files.
size_t ExportGame(FileState& fs, const std::filesystem::path& dir, const std::filesystem::path& out, bool templates,
                  std::vector<std::string>& warnings);

// `import`: the sources in `src` into the game directory `dir` (made when
// missing).  The small sources are read whole, planets.txt, players.txt and
// npcs.txt a record at a time into work files; a fault in any source stops
// it before any game file is touched (SourceError).  Returns the names
// written.
std::vector<std::string> ImportGame(FileState& fs, const std::filesystem::path& src, const std::filesystem::path& dir,
                                    bool templates, std::vector<std::string>& warnings);

// One game file to write: its DOS name and bytes, or a staged file that holds
// them, and the size of its records (0: not a record file).
struct GameImage {
  std::string name;
  std::string bytes;
  std::FILE* staged = nullptr;
  size_t recordSize = 0;
};

// Writes the files into `dir` (made when missing, and its MAIL directory
// with it) as one transaction of the write path: in place, all or nothing,
// a file a game holds waited for.  Only what differs is written: a file that
// already holds its image is left alone, and in one of the image's length
// only the records that differ are written.  Any failure leaves every file
// as it was (DataError).  Returns the names written.
std::vector<std::string> WriteGameDir(FileState& fs, const std::filesystem::path& dir,
                                      const std::vector<GameImage>& files);
// The same for a game held in memory.
std::vector<std::string> WriteGameDir(FileState& fs, const std::filesystem::path& dir, const GameFiles& g);

// The sources in `dir`: the known .txt files and pictures/*; without
// `records`, planets.txt, players.txt and npcs.txt are left out.
SourceFiles LoadSources(const std::filesystem::path& dir, bool records = true);

// Writes the sources into `dir` (made when missing), each file replaced
// whole, `staged` ones copied from their work files, and removes the source
// files of an earlier export that these sources no longer have.
void SaveSources(const std::filesystem::path& dir, const SourceFiles& sources,
                 const std::map<std::string, CFile>& staged = {});

}  // namespace vosk::voskdata
