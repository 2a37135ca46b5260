// Terminal input to BIOS keys.
//
// The programs read the keyboard the way the PC BIOS delivers it: one byte per
// key, and an extended key (arrows, Home, F1, ...) as 0 followed by its scan
// code.  KeyDecoder turns the bytes a terminal sends into that stream.  It is
// pure: bytes and the time they arrived go in, keys come out, so tests drive
// it with a table and a made-up clock.
//
// Rules:
// - Escape sequences are matched against one table (key_decoder.cpp) that
//   names the terminals sending them; modifier forms such as ESC [ 1 ; 5 A
//   count as the plain key.  A complete sequence that is not in the table is
//   swallowed whole.
// - A lone ESC is the Escape key (27) once escDelayMs pass with no further
//   byte.  A sequence left unfinished that long was typed by hand: it becomes
//   Escape followed by its other bytes as ordinary keys.
// - 127 is Backspace (8).  CR and LF are Enter (13); a LF right after a CR is
//   dropped, so a pasted CR LF is one Enter.  Byte 0 (Ctrl-@) is the BIOS's
//   extended key 3.  Other control bytes pass as they are (Ctrl-C is 3).
// - UTF-8 input becomes its CP437 byte where the code page has the
//   character; otherwise, and for malformed UTF-8, it is dropped.  So is a
//   character whose CP437 byte is a control position (1-31 and 127: the
//   glyphs such as a note, a left arrow or a house): only the terminal's
//   real control bytes are control keys.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace vosk {

// BIOS scan codes of the extended keys the decoder produces.
namespace scan {
inline constexpr uint8_t kNul = 3, kShiftTab = 15;
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                         kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace scan

class KeyDecoder {
 public:
  static constexpr int kDefaultEscDelayMs = 25;

  explicit KeyDecoder(int escDelayMs = kDefaultEscDelayMs) : escDelayMs_(escDelayMs) {}

  // Bytes read from the terminal at time nowMs (any monotonic millisecond clock).
  void Feed(std::string_view bytes, int64_t nowMs);

  // Settles a partial sequence whose time has run out, then tells whether a
  // key byte is ready.
  bool Ready(int64_t nowMs);
  // The next key byte, if one is ready at nowMs.
  std::optional<uint8_t> Next(int64_t nowMs);

  // Milliseconds from nowMs until a partial sequence settles by time alone
  // (0 when it is due); -1 when nothing is pending.  A reader waits at most
  // this long for more input.
  int MsUntilSettled(int64_t nowMs) const;

  int EscDelayMs() const { return escDelayMs_; }

 private:
  void Process(uint8_t b);
  void Settle();  // time ran out on the partial sequence
  void DecodeEscape();
  void Key(uint8_t b) { keys_.push_back(b); }
  void Extended(uint8_t scanCode) {
    keys_.push_back(0);
    keys_.push_back(scanCode);
  }

  int escDelayMs_;
  std::deque<uint8_t> keys_;
  std::string pending_;  // an unfinished escape sequence or UTF-8 character
  int64_t lastByteMs_ = 0;
  bool afterCr_ = false;
};

}  // namespace vosk
