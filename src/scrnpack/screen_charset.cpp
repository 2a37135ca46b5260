#include "scrnpack/screen_charset.hpp"

#include "platform/cp437.hpp"

namespace vosk::scrnpack {

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

// Decodes the UTF-8 character at `i`, moving `i` past it.  Only the shortest
// forms of code points up to U+10FFFF, surrogates excluded, are valid; on an
// invalid sequence `i` is left alone and nothing is returned.
std::optional<char32_t> DecodeAt(std::string_view s, size_t& i) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t len = 0;
  char32_t cp = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return std::nullopt;
  }
  if (s.size() - i < len) return std::nullopt;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

// The CP437 byte that shows this character, if there is one.
std::optional<uint8_t> GlyphByte(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  const std::optional<uint8_t> b = UnicodeToCp437(cp);
  if (!b || IsActingByte(*b)) return std::nullopt;
  return b;
}

}  // namespace

std::string_view ActingByteUse(uint8_t b) {
  switch (b) {
    case 7: return "a bell";
    case 8: return "a backspace";
    case 9: return "a tab";
    case 10:
    case 13: return "a line end";
    case 12: return "a clear screen";
    case 26: return "the end of the library's text";
    case 27: return "the start of an ANSI sequence";
    default: return "a blank";
  }
}

void Utf8Survey::Line(std::string_view line) {
  ++lines_;
  if (!valid_) return;
  size_t column = 0;
  for (size_t i = 0; i < line.size();) {
    const std::optional<char32_t> cp = DecodeAt(line, i);
    if (!cp) {
      valid_ = false;
      return;
    }
    if (*cp < 0x80) {
      ++column;
      continue;
    }
    nonAscii_ = true;
    if (lines_ == 1 && column == 0 && i == 3 && *cp == kByteOrderMark) continue;
    ++column;
    if (GlyphByte(*cp)) continue;
    ++unconvertible_;
    if (!first_) first_ = Unconvertible{lines_, column, *cp, UnicodeToCp437(*cp)};
  }
}

std::string Utf8LineToCp437(std::string_view line, bool firstLine) {
  std::string out;
  out.reserve(line.size());
  size_t i = 0;
  if (firstLine && line.starts_with("\xEF\xBB\xBF")) i = 3;
  while (i < line.size()) {
    const size_t at = i;
    const std::optional<char32_t> cp = DecodeAt(line, i);
    if (!cp) {  // not from a survey that passed: the byte stays
      out += line[at];
      ++i;
      continue;
    }
    const std::optional<uint8_t> b = GlyphByte(*cp);
    if (b)
      out += static_cast<char>(*b);
    else
      out.append(line.substr(at, i - at));
  }
  return out;
}

std::string Cp437LineToUtf8(std::string_view line) {
  std::string out;
  out.reserve(line.size() * 3);
  for (char c : line) {
    const auto b = static_cast<uint8_t>(c);
    if (IsActingByte(b))
      out += c;
    else
      out.append(Cp437ToUtf8(b));
  }
  return out;
}

}  // namespace vosk::scrnpack
