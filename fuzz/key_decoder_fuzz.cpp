// The key decoder with made-up timing: terminal bytes arrive in pieces with
// gaps of 0 to 255 ms between them, and keys are taken out at some of those
// moments.  Properties:
// - the keys form a BIOS key stream: a 0 is always followed by a scan code
//   the decoder makes, and no key is a LF or a DEL (they are Enter and
//   Backspace);
// - a control key (1-31) only comes from a control byte of the terminal,
//   never from a character (the code page's glyphs of its control
//   positions are dropped): there are never more control keys than the
//   input had control bytes;
// - how the bytes of one moment are split into reads does not matter, and
//   neither does when the keys are taken out: a second decoder fed byte by
//   byte and read only at the end gives the same keys;
// - nothing is ready that Next() does not give, MsUntilSettled() stays
//   within the Escape delay, and once the delay has passed after the last
//   byte nothing is pending.
//
// Input: the Escape delay byte, then pieces: a length byte, a gap byte, the
// bytes; a piece whose length byte has bit 7 set also takes the keys out.
#include <string>
#include <vector>

#include "harness.hpp"
#include "platform/key_decoder.hpp"

using namespace vosk;
using namespace vosk::fuzz;

namespace {

bool IsScanCode(uint8_t s) {
  switch (s) {
    case scan::kNul: case scan::kShiftTab:
    case scan::kF1: case scan::kF2: case scan::kF3: case scan::kF4: case scan::kF5:
    case scan::kF6: case scan::kF7: case scan::kF8: case scan::kF9: case scan::kF10:
    case scan::kHome: case scan::kUp: case scan::kPgUp: case scan::kLeft: case scan::kRight:
    case scan::kEnd: case scan::kDown: case scan::kPgDn: case scan::kIns: case scan::kDel:
      return true;
    default:
      return false;
  }
}

void Drain(KeyDecoder& d, int64_t now, std::vector<uint8_t>& keys) {
  const int wait = d.MsUntilSettled(now);
  FUZZ_CHECK(wait >= -1 && wait <= d.EscDelayMs(), "wait " + std::to_string(wait));
  while (d.Ready(now)) {
    const auto k = d.Next(now);
    FUZZ_CHECK(k.has_value(), "Ready() but no key");
    keys.push_back(*k);
  }
  FUZZ_CHECK(!d.Next(now).has_value(), "a key that Ready() did not announce");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int escDelay = 1 + in.Byte() % 100;
  KeyDecoder a(escDelay), b(escDelay);
  std::vector<uint8_t> keysA, keysB;
  int64_t now = 1000;
  size_t controlBytes = 0;
  while (!in.Empty()) {
    const uint8_t len = in.Byte();
    now += in.Byte();
    const std::string bytes = in.Bytes(len & 0x7F);
    for (char c : bytes) controlBytes += (c > 0 && c < 32) || c == 0x7F;
    a.Feed(bytes, now);
    for (char c : bytes) b.Feed(std::string_view(&c, 1), now);
    if (len & 0x80) Drain(a, now, keysA);
  }
  now += escDelay;
  Drain(a, now, keysA);
  Drain(b, now, keysB);
  FUZZ_CHECK(a.MsUntilSettled(now) == -1 && b.MsUntilSettled(now) == -1, "pending after the delay");
  FUZZ_CHECK(keysA == keysB, "splitting the reads or taking keys out early changed the keys");

  size_t controlKeys = 0;
  for (size_t i = 0; i < keysA.size(); ++i) {
    if (keysA[i] == 0) {
      FUZZ_CHECK(i + 1 < keysA.size() && IsScanCode(keysA[i + 1]),
                 "extended key without a scan code at " + std::to_string(i));
      ++i;
    } else {
      FUZZ_CHECK(keysA[i] != '\n' && keysA[i] != 0x7F, "raw LF or DEL key");
      controlKeys += keysA[i] < 32;
    }
  }
  FUZZ_CHECK(controlKeys <= controlBytes, "a control key from a character: " + std::to_string(controlKeys) +
                                              " control keys from " + std::to_string(controlBytes) + " control bytes");
  return 0;
}
