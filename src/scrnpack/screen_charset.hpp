// A screen's characters between the UTF-8 of a Linux editor and the code
// page 437 bytes that a screen library holds and the game shows.
//
// Every CP437 byte is a glyph on the PC screen, but a few of them are never
// shown as one, because the game's writer or the library's readers act on
// them: 0 (drawn as a blank, it has no glyph of its own), BEL 7 rings, BS 8
// moves back, TAB 9 moves to the next stop, LF 10 and CR 13 end the line,
// FF 12 clears the screen, Ctrl-Z 26 ends the library's text and ESC 27
// starts an ANSI sequence.  These acting bytes pass both ways as themselves
// (an ANSI screen keeps its escape sequences, a tab stays a tab); the glyphs
// the code page draws for them (a bullet, a ringed box, the left and right
// arrows, a note ...) cannot be put in a screen, since the game would act on
// the byte instead of showing it.
// Every other byte, the rest of the control range (1 a smiling face, 30 an
// up-pointing triangle, 127 a house) included, is its glyph.
//
// ASCII is the same in both, so colour codes (a back-quote and a character)
// and the "@#" of section headers are never changed by a conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vosk::scrnpack {

// Whether the game acts on this byte of a screen instead of showing its glyph.
constexpr bool IsActingByte(uint8_t b) {
  return b == 0 || b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13 || b == 26 || b == 27;
}

// What the game does with an acting byte, in a few words ("a bell").
std::string_view ActingByteUse(uint8_t b);

// The first character of a UTF-8 text that the code page cannot hold as a
// glyph, with its place (line and column from 1, columns in characters).
struct Unconvertible {
  size_t line = 0;
  size_t column = 0;
  char32_t codePoint = 0;
  // The acting byte whose glyph it is; none when the code page has no such
  // character at all.
  std::optional<uint8_t> actingByte;
};

// Looks at a screen file's text a line at a time (without line ends, as the
// add pass reads it) and decides what the add does with it.  A leading
// byte-order mark is not a character: it is dropped by the conversion.
class Utf8Survey {
 public:
  void Line(std::string_view line);

  // Valid UTF-8 throughout (no overlong forms, no surrogates).
  bool Valid() const { return valid_; }
  // Any character outside ASCII (a byte-order mark counts).
  bool NonAscii() const { return nonAscii_; }
  // A valid UTF-8 text with characters outside ASCII is converted.
  bool Convert() const { return valid_ && nonAscii_; }
  // The first character that a conversion cannot take, and how many there
  // are in all (only meaningful while the text is valid UTF-8).
  const std::optional<Unconvertible>& FirstUnconvertible() const { return first_; }
  size_t UnconvertibleCount() const { return unconvertible_; }

 private:
  size_t lines_ = 0;
  bool valid_ = true;
  bool nonAscii_ = false;
  std::optional<Unconvertible> first_;
  size_t unconvertible_ = 0;
};

// One line of a text that a survey found convertible, as CP437 bytes; a
// byte-order mark at the start of the first line is dropped.
std::string Utf8LineToCp437(std::string_view line, bool firstLine);

// One line of CP437 bytes as UTF-8: every byte becomes its glyph except the
// acting bytes, which stay as they are.
std::string Cp437LineToUtf8(std::string_view line);

}  // namespace vosk::scrnpack
