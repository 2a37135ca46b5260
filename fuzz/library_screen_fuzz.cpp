// The screen-library display: a section of a random library shown by name,
// interruptible or not, with random keys waiting.  No crash, no write, no
// file left open, and the screen it leaves renders truly.
//
// Input: the library (a file slot), a flag byte (bit 0 interruptible, bits
// 1-6 the name's length), the name, then the keys.
#include "console/library_screen.hpp"
#include "harness.hpp"

using namespace vosk;
using namespace vosk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  GameDir dir;
  if (auto library = FileSlot(in)) WriteFile("PLGRAPH.DAT", *library);
  const uint8_t flags = in.Byte();
  const std::string name = in.Bytes(flags >> 1 & 0x3F);
  World w;
  w.machine.Type(in.Rest());
  FileState fs(w.machine);
  RunChecks checks;
  Guarded([&] { ShowLibraryScreen(w.con, fs, name, dir.Path() + "PLGRAPH.DAT", flags & 1); });
  checks.Finish();
  FUZZ_CHECK(Writes().empty(), "the display wrote to a file");
  CheckScreenRenders(w.screen);
  return 0;
}
