// The write path's cost: a ship swap (two 146-byte records) through a
// journaled transaction against the two bare record writes it replaced, and
// a 20 MB screen library written in place under a journal against the
// write-beside-and-rename that scrnpack keeps.  Every variant runs in a
// fresh directory under $BENCH_DIR (default: the temporary directory), so
// the numbers include the file system's flushes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fileio/file_state.hpp"
#include "fileio/replace_file.hpp"
#include "fileio/write_path.hpp"
#include "platform/dos_file.hpp"
#include "platform/machine.hpp"

namespace {

struct NullMachine : vosk::Machine {
  uint8_t ReadKey() override { return 0; }
  bool KeyWaiting() override { return false; }
  void Delay(int) override {}
  int64_t MonotonicMs() override { return 0; }
  vosk::TimeOfDay Now() override { return {}; }
};

struct Dir {
  std::string path;
  Dir() {
    const char* base = getenv("BENCH_DIR");
    std::string t = std::string(base ? base : std::filesystem::temp_directory_path().c_str()) + "/wpbench-XXXXXX";
    path = mkdtemp(t.data());
  }
  ~Dir() { std::filesystem::remove_all(path); }
  std::string operator/(const char* n) const { return path + "/" + n; }
};

void Fill(const std::string& file, size_t size) { std::ofstream(file, std::ios::binary) << std::string(size, 'x'); }

constexpr size_t kShip = 146;

void BM_ShipSwapBareWrites(benchmark::State& state) {
  Dir d;
  Fill(d / "SHIP.DAT", 50 * kShip);
  const std::string a(kShip, 'a'), b(kShip, 'b');
  for (auto _ : state) {
    for (int n : {3, 40}) {
      vosk::dos::File f;
      vosk::dos::OpenExisting(d / "SHIP.DAT", 0x41, f);
      vosk::dos::SeekRecord(f, n, kShip);
      vosk::dos::WriteRecord(f, n == 3 ? a.data() : b.data(), kShip);
    }
  }
}
BENCHMARK(BM_ShipSwapBareWrites);

void BM_ShipSwapTransaction(benchmark::State& state) {
  Dir d;
  Fill(d / "SHIP.DAT", 50 * kShip);
  NullMachine m;
  vosk::FileState fs(m);
  const std::string a(kShip, 'a'), b(kShip, 'b');
  for (auto _ : state) {
    vosk::WriteTransaction tx(fs, d.path + "/");
    tx.WriteAt(d / "SHIP.DAT", 3 * kShip, a);
    tx.WriteAt(d / "SHIP.DAT", 40 * kShip, b);
    if (tx.Commit() != 0) state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_ShipSwapTransaction);

constexpr size_t kLibrary = size_t{20} << 20;

void BM_LibraryRename(benchmark::State& state) {
  Dir d;
  Fill(d / "PLGRAPH.DAT", kLibrary);
  const std::string content(kLibrary, 'y');
  for (auto _ : state)
    if (vosk::ReplaceFile(d / "PLGRAPH.DAT", content) != 0) state.SkipWithError("replace failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLibrary));
}
BENCHMARK(BM_LibraryRename)->Unit(benchmark::kMillisecond);

void BM_LibraryInPlaceJournal(benchmark::State& state) {
  Dir d;
  Fill(d / "PLGRAPH.DAT", kLibrary);
  NullMachine m;
  vosk::FileState fs(m);
  std::string content(kLibrary, 'y');
  for (auto _ : state) {
    content[0] = content[0] == 'y' ? 'z' : 'y';  // never the bytes already there
    vosk::WriteTransaction tx(fs, d.path + "/");
    tx.Replace(d / "PLGRAPH.DAT", content);
    if (tx.Commit() != 0) state.SkipWithError("commit failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLibrary));
}
BENCHMARK(BM_LibraryInPlaceJournal)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
