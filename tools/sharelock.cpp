// sharelock: holds a file open with a DOS open mode, as a running game would.
//
//   sharelock [--create] FILE MODEBYTE SECONDS
//
// Opens FILE (an existing file; with --create a missing one is created
// first) with the DOS open-mode byte MODEBYTE (decimal or 0x hex: access in
// bits 0-2, sharing in bits 4-6), prints one line -- "OPEN ok mode=0x11" or
// "OPEN failed error=5" -- and holds the file for SECONDS (a negative number:
// until killed).  Exits 0 after holding, the DOS error when the open failed,
// 1 for a usage error.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_file.hpp"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sharelock [--create] FILE MODEBYTE SECONDS\n"
               "  MODEBYTE: DOS open mode, decimal or 0x hex (access bits 0-2: 0 read,\n"
               "            1 write, 2 read/write; sharing bits 4-6: 0 compatibility,\n"
               "            1 deny all, 2 deny write, 3 deny read, 4 deny none)\n"
               "  SECONDS:  how long to hold the file; negative holds until killed\n");
  return 1;
}

bool ParseLong(const char* text, int base, long& out) {
  if (*text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtol(text, &end, base);
  return errno == 0 && *end == '\0';
}

void HoldFor(long seconds) {
  if (seconds < 0) {
    for (;;) pause();
  }
  timespec left{seconds, 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  bool create = false;
  if (arg < argc && (std::strcmp(argv[arg], "--create") == 0 || std::strcmp(argv[arg], "-c") == 0)) {
    create = true;
    ++arg;
  }
  if (argc - arg != 3) return Usage();
  const char* file = argv[arg];
  const char* modeText = argv[arg + 1];
  long mode = 0, seconds = 0;
  bool hex = modeText[0] == '0' && (modeText[1] == 'x' || modeText[1] == 'X');
  if (!ParseLong(hex ? modeText + 2 : modeText, hex ? 16 : 10, mode) || mode < 0 || mode > 255) return Usage();
  if (!ParseLong(argv[arg + 2], 10, seconds)) return Usage();

  vosk::dos::File f;
  int rc = vosk::dos::kOk;
  if (create) {
    rc = vosk::dos::OpenExisting(file, static_cast<uint8_t>(mode), f);
    if (rc == vosk::dos::kFileNotFound) {
      rc = vosk::dos::Create(file, f);
      if (rc == vosk::dos::kOk) {
        vosk::dos::Close(f);
        rc = vosk::dos::OpenExisting(file, static_cast<uint8_t>(mode), f);
      }
    }
  } else {
    rc = vosk::dos::OpenExisting(file, static_cast<uint8_t>(mode), f);
  }
  if (rc != vosk::dos::kOk) {
    std::printf("OPEN failed error=%d\n", rc);
    std::fflush(stdout);
    return rc;
  }
  std::printf("OPEN ok mode=0x%02X\n", static_cast<unsigned>(mode));
  std::fflush(stdout);
  HoldFor(seconds);
  return 0;
}
