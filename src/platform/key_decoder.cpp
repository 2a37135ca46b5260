#include "platform/key_decoder.hpp"

#include <algorithm>
#include <array>

#include "platform/cp437.hpp"

namespace vosk {
namespace {

constexpr uint8_t kEsc = 0x1B;
// Longer than any key sequence; a run-away sequence is discarded.
constexpr size_t kMaxSequence = 32;

// One key sequence, written without its ESC and in normal form (see
// Normalize): modifier parameters removed, rxvt's ^ $ @ endings as ~, rxvt's
// lower-case arrows as upper case.
struct KeySequence {
  std::string_view seq;
  uint8_t scan;
  std::string_view from;  // the terminals that send it
};

using namespace scan;

constexpr std::array kSequences = {
    // Cursor keys.
    KeySequence{"[A", kUp, "xterm, rxvt, tmux, Linux console (normal mode)"},
    KeySequence{"[B", kDown, "xterm, rxvt, tmux, Linux console (normal mode)"},
    KeySequence{"[C", kRight, "xterm, rxvt, tmux, Linux console (normal mode)"},
    KeySequence{"[D", kLeft, "xterm, rxvt, tmux, Linux console (normal mode)"},
    KeySequence{"OA", kUp, "xterm, rxvt, tmux (application mode)"},
    KeySequence{"OB", kDown, "xterm, rxvt, tmux (application mode)"},
    KeySequence{"OC", kRight, "xterm, rxvt, tmux (application mode)"},
    KeySequence{"OD", kLeft, "xterm, rxvt, tmux (application mode)"},
    // Editing keys.
    KeySequence{"[H", kHome, "xterm (normal mode)"},
    KeySequence{"OH", kHome, "xterm (application mode)"},
    KeySequence{"[1~", kHome, "tmux, Linux console, VT220"},
    KeySequence{"[7~", kHome, "rxvt"},
    KeySequence{"[F", kEnd, "xterm (normal mode)"},
    KeySequence{"OF", kEnd, "xterm (application mode)"},
    KeySequence{"[4~", kEnd, "tmux, Linux console, VT220"},
    KeySequence{"[8~", kEnd, "rxvt"},
    KeySequence{"[2~", kIns, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[3~", kDel, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[5~", kPgUp, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[6~", kPgDn, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[Z", kShiftTab, "xterm, rxvt, tmux"},
    // Function keys.
    KeySequence{"OP", kF1, "xterm, tmux"},
    KeySequence{"OQ", kF2, "xterm, tmux"},
    KeySequence{"OR", kF3, "xterm, tmux"},
    KeySequence{"OS", kF4, "xterm, tmux"},
    KeySequence{"[P", kF1, "xterm with a modifier (ESC [ 1 ; 2 P)"},
    KeySequence{"[Q", kF2, "xterm with a modifier"},
    KeySequence{"[R", kF3, "xterm with a modifier"},
    KeySequence{"[S", kF4, "xterm with a modifier"},
    KeySequence{"[11~", kF1, "rxvt, VT220"},
    KeySequence{"[12~", kF2, "rxvt, VT220"},
    KeySequence{"[13~", kF3, "rxvt, VT220"},
    KeySequence{"[14~", kF4, "rxvt, VT220"},
    KeySequence{"[15~", kF5, "xterm, rxvt, tmux"},
    KeySequence{"[17~", kF6, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[18~", kF7, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[19~", kF8, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[20~", kF9, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[21~", kF10, "xterm, rxvt, tmux, Linux console"},
    KeySequence{"[[A", kF1, "Linux console"},
    KeySequence{"[[B", kF2, "Linux console"},
    KeySequence{"[[C", kF3, "Linux console"},
    KeySequence{"[[D", kF4, "Linux console"},
    KeySequence{"[[E", kF5, "Linux console"},
};

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameter(uint8_t b) { return b >= 0x20 && b <= 0x3F; }  // parameters and intermediates

// seq is a complete sequence without its ESC.  Returns its normal form.
std::string Normalize(std::string_view seq) {
  if (seq.size() == 3 && seq[0] == '[' && seq[1] == '[') return std::string(seq);
  char intro = seq.front();
  char final = seq.back();
  std::string_view params = seq.substr(1, seq.size() - 2);
  if (final >= 'a' && final <= 'd' && params.empty()) final = static_cast<char>(final - 'a' + 'A');
  if (intro == '[' && (final == '~' || final == '^' || final == '$' || final == '@')) {
    // Numbered keys: the number before any ';modifier'.
    std::string_view number = params.substr(0, params.find(';'));
    if (number.empty() || !std::all_of(number.begin(), number.end(),
                                       [](char c) { return c >= '0' && c <= '9'; }))
      return {};
    // Built by appending: GCC 12 at -O3 reports a false -Wrestrict overlap
    // inside std::string's operator+ of temporaries here.
    std::string key;
    key.reserve(number.size() + 2);
    key.push_back('[');
    key.append(number);
    key.push_back('~');
    return key;
  }
  // Lettered keys: parameters only carry modifiers ("1;5"), or mark a reply
  // or a mouse report ('<', '?'), which the table does not hold.
  if (!params.empty() && !std::all_of(params.begin(), params.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == ';'; }))
    return {};
  return std::string{intro, final};
}

// Decodes a complete UTF-8 sequence; nullopt when malformed.
std::optional<char32_t> DecodeUtf8(std::string_view s) {
  auto lead = static_cast<uint8_t>(s[0]);
  char32_t cp;
  char32_t min;
  if (lead >= 0xF0) {
    cp = lead & 0x07;
    min = 0x10000;
  } else if (lead >= 0xE0) {
    cp = lead & 0x0F;
    min = 0x800;
  } else {
    cp = lead & 0x1F;
    min = 0x80;
  }
  for (size_t i = 1; i < s.size(); ++i) cp = (cp << 6) | (static_cast<uint8_t>(s[i]) & 0x3F);
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

size_t Utf8Length(uint8_t lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

// The code page draws its control positions as glyphs (13 is a note, 27 a
// left arrow, 127 a house).  A typed or pasted glyph of one of them is a
// character the sysop sees, not a key: it must never act as Enter, Escape,
// Backspace or Ctrl-C.  Only the terminal's own control bytes are keys.
bool IsControlPosition(uint8_t ch) { return ch < 32 || ch == 127; }

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t nowMs) {
  for (char c : bytes) {
    if (!pending_.empty() && nowMs - lastByteMs_ >= escDelayMs_) Settle();
    lastByteMs_ = nowMs;
    Process(static_cast<uint8_t>(c));
  }
}

bool KeyDecoder::Ready(int64_t nowMs) {
  if (!pending_.empty() && nowMs - lastByteMs_ >= escDelayMs_) Settle();
  return !keys_.empty();
}

std::optional<uint8_t> KeyDecoder::Next(int64_t nowMs) {
  if (!Ready(nowMs)) return std::nullopt;
  uint8_t k = keys_.front();
  keys_.pop_front();
  return k;
}

int KeyDecoder::MsUntilSettled(int64_t nowMs) const {
  if (pending_.empty()) return -1;
  return static_cast<int>(std::max<int64_t>(0, lastByteMs_ + escDelayMs_ - nowMs));
}

void KeyDecoder::Settle() {
  std::string rest = std::move(pending_);
  pending_.clear();
  if (static_cast<uint8_t>(rest[0]) != kEsc) return;  // a broken UTF-8 character
  if (rest.size() > kMaxSequence) return;             // a run-away sequence
  // Escape typed by hand, maybe followed by more keys.
  Key(27);
  for (size_t i = 1; i < rest.size(); ++i) Process(static_cast<uint8_t>(rest[i]));
}

void KeyDecoder::Process(uint8_t b) {
  bool afterCr = afterCr_;
  afterCr_ = false;

  if (!pending_.empty()) {
    auto first = static_cast<uint8_t>(pending_[0]);
    if (first == kEsc) {
      if (pending_.size() == 1) {
        if (b == '[' || b == 'O') {
          pending_ += static_cast<char>(b);
          return;
        }
        // ESC then another key: Escape, then that key (Alt+key on many terminals).
        pending_.clear();
        Key(27);
        Process(b);
        return;
      }
      if (pending_.size() > kMaxSequence) {
        // Discarding a run-away sequence up to its final byte.
        if (IsFinal(b)) pending_.clear();
        return;
      }
      if (pending_ == "\x1b[" && b == '[') {  // the Linux console's ESC [ [ A
        pending_ += static_cast<char>(b);
        return;
      }
      // rxvt ends shifted editing keys with '$' (ESC [ 5 $), which is an
      // intermediate byte elsewhere.
      bool rxvtShift = b == '$' && pending_.size() > 2 && pending_[1] == '[' &&
                       std::all_of(pending_.begin() + 2, pending_.end(),
                                   [](char c) { return c >= '0' && c <= '9'; });
      if (IsFinal(b) || rxvtShift || pending_ == "\x1b[[") {
        pending_ += static_cast<char>(b);
        DecodeEscape();
        return;
      }
      if (IsParameter(b)) {
        pending_ += static_cast<char>(b);
        return;
      }
      // A control byte or a non-ASCII byte cannot be part of the sequence:
      // drop the broken sequence and take the byte on its own.
      pending_.clear();
      Process(b);
      return;
    }
    // Inside a UTF-8 character.
    if ((b & 0xC0) == 0x80) {
      pending_ += static_cast<char>(b);
      if (pending_.size() == Utf8Length(first)) {
        if (auto cp = DecodeUtf8(pending_))
          if (auto ch = UnicodeToCp437(*cp); ch && !IsControlPosition(*ch)) Key(*ch);
        pending_.clear();
      }
      return;
    }
    pending_.clear();  // a broken character is dropped
  }

  switch (b) {
    case kEsc:
      pending_.assign(1, static_cast<char>(b));
      return;
    case 13:
      Key(13);
      afterCr_ = true;
      return;
    case 10:
      if (!afterCr) Key(13);
      return;
    case 127:
      Key(8);
      return;
    case 0:
      Extended(kNul);
      return;
    default:
      break;
  }
  if (b < 0x80)
    Key(b);
  else if (b >= 0xC2 && b <= 0xF4)
    pending_.assign(1, static_cast<char>(b));
  // Stray continuation bytes and impossible lead bytes are dropped.
}

void KeyDecoder::DecodeEscape() {
  std::string seq = Normalize(std::string_view(pending_).substr(1));
  pending_.clear();
  for (const KeySequence& k : kSequences) {
    if (k.seq == seq) {
      Extended(k.scan);
      return;
    }
  }
  // Not a key we know: swallowed whole.
}

}  // namespace vosk
