// The character set the terminal is spoken to in, chosen once at start, and
// the bytes that show each screen byte in it.
//
// - Utf8: every CP437 byte as its Unicode glyph in UTF-8 (cp437.hpp), the
//   control range included (1 a smiling face, 27 an arrow, 251 the check
//   mark).
// - Cp437: for terminals that speak code page 437 themselves (SyncTERM and
//   its kind): the bytes 32-126 and 128-255 go out as they are.
// - Ascii: one printable ASCII stand-in per byte, for terminals of unknown
//   charset: box lines as + - |, shades and blocks as #, the check mark as *,
//   accented letters without their accents, and ? where nothing fits.
//
// In every set a glyph is one column wide, and no screen byte ever reaches
// the terminal as a control byte: the bytes 0-31 and 127, which a CP437
// terminal would act on (CR, LF, ESC, BEL...), go out as their ASCII
// stand-ins there too.
#pragma once

#include <cstdint>
#include <string_view>

namespace vosk {

enum class Charset : uint8_t { Utf8, Cp437, Ascii };

// The environment that decides the set, as getenv gives it (nullptr: unset).
struct CharsetEnvironment {
  const char* voskCharset = nullptr;  // VOSK_CHARSET
  const char* term = nullptr;         // TERM
  const char* lcAll = nullptr;        // LC_ALL
  const char* lcCtype = nullptr;      // LC_CTYPE
  const char* lang = nullptr;         // LANG
};

// The choice, in this order:
// 1. VOSK_CHARSET names a set: "cp437" (also "437", "ibm437"), "utf-8"
//    ("utf8") or "ascii", in any case.  Another value is ignored.
// 2. TERM names a terminal that speaks CP437: "syncterm" (and "syncterm-..."
//    forms), "ansi-bbs".
// 3. The locale's character set is UTF-8: the first of LC_ALL, LC_CTYPE and
//    LANG that is set and not empty ends in ".UTF-8" or ".utf8" (any case,
//    before an "@modifier").
// 4. Otherwise Ascii.
Charset ChooseCharset(const CharsetEnvironment& env);
// The same, from this process's environment.
Charset CharsetFromEnvironment();

// "UTF-8", "CP437" or "ASCII".
std::string_view CharsetName(Charset set);

// The bytes that show screen byte `ch` in `set`: 1 to 3 bytes, never a
// control byte.
std::string_view GlyphBytes(Charset set, uint8_t ch);

}  // namespace vosk
