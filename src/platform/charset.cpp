#include "platform/charset.hpp"

#include <array>
#include <cstdlib>
#include <string>

#include "platform/cp437.hpp"

namespace vosk {
namespace {

// One ASCII stand-in per CP437 byte, sixteen to a line.
constexpr std::string_view kAsciiText =
    " oo*****#o#oo?" "?*"   // 0x00 faces, suits, bullets, notes
    "><|!PS-|^v><L-^v"   // 0x10 pointers, arrows
    " !\"#$%&'()*+,-./"  // 0x20 ASCII
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~?"   // 0x7F the house
    "CueaaaaceeeiiiAA"   // 0x80 accented letters
    "EaAooouuyOUcLYPf"   // 0x90 letters, currency
    "aiounNao?--?" "?!<>"   // 0xA0 letters, signs, fractions, quotes
    "###|++++++|+++++"   // 0xB0 shades, box lines
    "++++-++++++++-++"   // 0xC0 box lines
    "+++++++++++#####"   // 0xD0 box lines, blocks
    "aBGpSsutFOOd8fen"   // 0xE0 Greek, mathematics
    "=+><||/~o..*n2# ";  // 0xF0 mathematics; 0xFB the check mark
static_assert(kAsciiText.size() == 256);

constexpr std::array<char, 256> kAscii = [] {
  std::array<char, 256> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = kAsciiText[i];
  return t;
}();

// The bytes a CP437 terminal is sent: the byte itself, except the control
// bytes, which it would act on.
constexpr std::array<char, 256> kCp437Raw = [] {
  std::array<char, 256> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = (i < 0x20 || i == 0x7F) ? kAscii[i] : static_cast<char>(i);
  return t;
}();

constexpr bool AllPrintable(const std::array<char, 256>& t, bool highToo) {
  for (char c : t) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F || (b > 0x7F && !highToo)) return false;
  }
  return true;
}
static_assert(AllPrintable(kAscii, false) && AllPrintable(kCp437Raw, true));
static_assert(kAscii[0xFB] == '*' && kAscii[0xC9] == '+' && kAscii[0xCD] == '-' && kAscii[0xBA] == '|' &&
              kAscii[0xB1] == '#');
// The renderer may send the bytes 32-126 of the screen as they are in any set.
static_assert([] {
  for (int b = 0x20; b < 0x7F; ++b)
    if (kAscii[size_t(b)] != b || kCp437Raw[size_t(b)] != b || Cp437ToUtf8(uint8_t(b)) != std::string_view(&kAscii[size_t(b)], 1))
      return false;
  return true;
}());

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool Set(const char* v) { return v != nullptr && *v != '\0'; }

// "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro": the part after the dot.
bool LocaleIsUtf8(std::string_view locale) {
  const size_t at = locale.find('@');
  if (at != std::string_view::npos) locale = locale.substr(0, at);
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string codeset = Lower(locale.substr(dot + 1));
  return codeset == "utf-8" || codeset == "utf8";
}

}  // namespace

Charset ChooseCharset(const CharsetEnvironment& env) {
  if (Set(env.voskCharset)) {
    const std::string v = Lower(env.voskCharset);
    if (v == "cp437" || v == "437" || v == "ibm437") return Charset::Cp437;
    if (v == "utf-8" || v == "utf8") return Charset::Utf8;
    if (v == "ascii") return Charset::Ascii;
  }
  if (Set(env.term)) {
    const std::string t = Lower(env.term);
    if (t == "syncterm" || t.rfind("syncterm-", 0) == 0 || t == "ansi-bbs") return Charset::Cp437;
  }
  for (const char* locale : {env.lcAll, env.lcCtype, env.lang})
    if (Set(locale)) return LocaleIsUtf8(locale) ? Charset::Utf8 : Charset::Ascii;
  return Charset::Ascii;
}

Charset CharsetFromEnvironment() {
  CharsetEnvironment env;
  env.voskCharset = std::getenv("VOSK_CHARSET");
  env.term = std::getenv("TERM");
  env.lcAll = std::getenv("LC_ALL");
  env.lcCtype = std::getenv("LC_CTYPE");
  env.lang = std::getenv("LANG");
  return ChooseCharset(env);
}

std::string_view CharsetName(Charset set) {
  switch (set) {
    case Charset::Utf8: return "UTF-8";
    case Charset::Cp437: return "CP437";
    case Charset::Ascii: return "ASCII";
  }
  return "UTF-8";
}

std::string_view GlyphBytes(Charset set, uint8_t ch) {
  switch (set) {
    case Charset::Cp437: return {&kCp437Raw[ch], 1};
    case Charset::Ascii: return {&kAscii[ch], 1};
    case Charset::Utf8: break;
  }
  return Cp437ToUtf8(ch);
}

}  // namespace vosk
