/*
 * Reads and writes the text sources: UTF-8 "key: value" lines become entries whose values are
 * CP437 bytes, entries are grouped into records, and CP437 bytes go back to UTF-8 or hex for
 * export. LineReader gives lines from memory or from a FILE in 64 KiB reads, and RecordReader
 * turns them into entries through ParseEntry and cuts records at the opener key. Record lookups
 * mark each entry they take, so NoUnknownKeys can name the first entry no reader asked for. Every
 * fault goes through Fail as a SourceError that carries the file and line.
 */
#include "voskdata/source_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "platform/cp437.hpp"

namespace vosk::voskdata {

// A line of 0 or less leaves out the ":LINE" part, so the message names only the file.
void Fail(const std::string& file, int line, const std::string& what) {
  throw SourceError(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what);
}

std::string Lower(std::string_view s) {
  // ASCII letters only: the C locale's tolower, without its cost.
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Only spaces and tabs count as blanks; a text of nothing but blanks gives "".
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

bool ValueByte(uint8_t b) {
  // The length 9 is given so that the leading '\0' is part of the set; a view built from a plain C
  // string would stop there and hold nothing. Every byte from 0x20 up is taken.
  return b >= 0x20 || std::string_view("\0\a\b\t\n\f\r\x1a\x1b", 9).find(static_cast<char>(b)) == std::string_view::npos;
}

std::string ToCp437(std::string_view utf8, const std::string& file, int line) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0x20 && lead < 0x7F) {  // printable ASCII is its own CP437 byte
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // The lead byte's top bits give the sequence length and its low bits start the code point;
    // each continuation byte adds six bits. For "é" (C3 A9), C3 gives cp 0x03 and len 2, and A9
    // adds 0x29, so 0x03 << 6 | 0x29 = 0xE9.
    char32_t cp = 0;
    size_t len = 0;
    if (lead < 0x80) {
      cp = lead;
      len = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      len = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      len = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      len = 4;
    } else {
      Fail(file, line, "the text is not UTF-8");
    }
    if (i + len > utf8.size()) Fail(file, line, "the text is not UTF-8");
    for (size_t k = 1; k < len; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + k]);
      if ((cont & 0xC0) != 0x80) Fail(file, line, "the text is not UTF-8");
      cp = cp << 6 | (cont & 0x3F);
    }
    // ASCII control bytes skip the fast path and land here with len 1.
    if (cp < 0x20 || cp == 0x7F) Fail(file, line, "control characters (tabs included) are not allowed");
    const std::optional<uint8_t> b = UnicodeToCp437(cp);
    if (!b) Fail(file, line, "character " + std::string(utf8.substr(i, len)) + " is not in code page 437");
    // A character can be in code page 437 and still map to a byte the screen acts on, so the byte
    // is checked again after mapping.
    if (!ValueByte(*b))
      Fail(file, line, "character " + std::string(utf8.substr(i, len)) + " is a control code on the PC screen");
    out.push_back(static_cast<char>(*b));
    i += len;
  }
  return out;
}

std::string ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += Cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

// Tabs are already '?' by this point, so the trim removes only spaces at either end.
std::string Presentable(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out)
    if (!ValueByte(static_cast<uint8_t>(c))) c = '?';
  return Trim(out);
}

// Each byte becomes two digits, high nibble first, so byte 0xA7 gives "a7".
std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(bytes.size() * 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = kDigits[static_cast<uint8_t>(bytes[i]) >> 4];
    out[2 * i + 1] = kDigits[static_cast<uint8_t>(bytes[i]) & 15];
  }
  return out;
}

bool FromHex(std::string_view hex, std::string& bytes) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // The pairs read before a fault stay in `bytes` when false is returned.
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  int high = -1;  // the first digit of a pair, once read
  for (char c : hex) {
    if (c == ' ') continue;  // blanks may part the pairs
    const int d = digit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<char>(high << 4 | d));
      high = -1;
    }
  }
  // An odd digit count leaves `high` set: "a7 b" reads 0xA7 and then fails on the unpaired 'b'.
  return high < 0;
}

size_t VisibleWidth(std::string_view text, bool* movesOff) {
  size_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') {
      ++width;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone back-quote at the end shows nothing
    const char code = text[i + 1];
    if ((code == 'c' || code == 'C' || code == '\\') && movesOff) *movesOff = true;
    // A "`r" code takes one more byte. With the loop's own step, "`r5ab" skips three bytes and
    // counts only "ab", so the width is 2.
    i += code == 'r' && i + 2 < text.size() ? 2 : 1;
  }
  return width;
}

const Entry* Record::Find(std::string_view key) {
  const Entry* found = nullptr;
  // The scan goes on past the first match so that a second entry of the key is caught.
  for (Entry& e : entries_) {
    if (e.key != key) continue;
    if (found) Fail(file_, e.line, std::string("\"").append(key) + "\" is given twice");
    e.used = true;
    found = &e;
  }
  return found;
}

std::vector<const Entry*> Record::All(std::string_view key) {
  std::vector<const Entry*> out;
  for (Entry& e : entries_)
    if (e.key == key) {
      e.used = true;
      out.push_back(&e);
    }
  return out;
}

int64_t Record::Number(std::string_view key, int64_t min, int64_t max, int64_t fallback) {
  const Entry* e = Find(key);
  // The fallback is returned as given, without the range check that a present value gets.
  return e ? ParseNumber(*e, e->value, min, max) : fallback;
}

int64_t Record::ParseNumber(const Entry& e, std::string_view text, int64_t min, int64_t max) const {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // from_chars takes no leading '+', and trailing bytes leave p short of end, so "+3" and "12x"
  // fail; a value too large for int64 sets ec.
  if (text.empty() || ec != std::errc() || p != end)
    Fail(file_, e.line, "\"" + ToUtf8(text) + "\" is not a whole number");
  if (v < min || v > max)
    Fail(file_, e.line, std::to_string(v) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
  return v;
}

// The first unused entry in file order throws, so one call reports only one unknown key.
void Record::NoUnknownKeys() const {
  for (const Entry& e : entries_)
    if (!e.used) Fail(file_, e.line, "unknown key \"" + ToUtf8(e.key) + "\"");
}

// A final line break adds no empty line: "a\nb\n" gives two lines, and "a\n\nb" gives three.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string line(text.substr(0, nl));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

bool LineReader::Fill() {
  if (!file_) return false;
  // Dropping the consumed prefix keeps the buffer to the unread text plus one read, and it moves
  // positions, so `at_` is reset to 0.
  buffer_.erase(0, at_);
  at_ = 0;
  const size_t had = buffer_.size();
  buffer_.resize(had + 65536);
  const size_t n = std::fread(buffer_.data() + had, 1, 65536, file_);
  buffer_.resize(had + n);
  return n > 0;
}

bool LineReader::Next(std::string& line) {
  if (!file_) {
    if (text_.empty()) return false;
    const size_t nl = text_.find('\n');
    line.assign(text_.substr(0, nl));
    text_.remove_prefix(nl == std::string_view::npos ? text_.size() : nl + 1);
  } else {
    size_t nl;
    // Reads go on until a line break is buffered or a read returns nothing; a last line without a
    // break is still returned.
    while ((nl = buffer_.find('\n', at_)) == std::string::npos)
      if (!Fill()) break;
    if (at_ >= buffer_.size()) return false;
    const size_t end = nl == std::string::npos ? buffer_.size() : nl;
    line.assign(buffer_, at_, end - at_);
    at_ = nl == std::string::npos ? buffer_.size() : nl + 1;
  }
  // Both paths strip one CR, so CR LF and LF files give the same lines.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::optional<Entry> ParseEntry(const std::string& file, int lineNo, std::string_view line) {
  size_t b = 0, e = line.size();
  while (b < e && (line[b] == ' ' || line[b] == '\t')) ++b;
  while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t')) --e;
  const std::string_view trimmed = line.substr(b, e - b);
  if (trimmed.empty() || trimmed[0] == '#') return std::nullopt;
  // Only the first colon splits, so "name: a: b" has the value "a: b".
  const size_t colon = trimmed.find(':');
  if (colon == std::string_view::npos) Fail(file, lineNo, "expected \"key: value\"");
  Entry entry;
  entry.key = Lower(Trim(trimmed.substr(0, colon)));
  // The key is lowered but not converted, while the value must pass ToCp437, so a tab inside a
  // value is a fault at this line.
  entry.value = ToCp437(Trim(trimmed.substr(colon + 1)), file, lineNo);
  entry.line = lineNo;
  return entry;
}

bool RecordReader::NextEntry(Entry& e) {
  while (lines_.Next(line_)) {
    // The count runs over every line, blank and comment lines included, so entry lines match the
    // file's own lines.
    if (std::optional<Entry> entry = ParseEntry(name_, ++lineNo_, line_)) {
      e = std::move(*entry);
      return true;
    }
  }
  return false;
}

bool RecordReader::Next(Record& r) {
  if (opener_.empty()) {
    if (started_) return false;
    started_ = true;
    r = Record(name_, 1);
    Entry e;
    while (NextEntry(e)) r.Add(std::move(e));
    return true;
  }
  if (!started_) {
    started_ = true;
    Entry e;
    if (!NextEntry(e)) return false;
    if (e.key != opener_) Fail(name_, e.line, "the first record must start with \"" + opener_ + ":\"");
    // `pending_` carries the opener line that ended one record into the next call.
    pending_ = std::move(e);
  }
  if (!pending_) return false;
  r = Record(name_, pending_->line);
  r.Add(std::move(*pending_));
  pending_.reset();
  Entry e;
  while (NextEntry(e)) {
    if (e.key == opener_) {
      pending_ = std::move(e);
      break;
    }
    r.Add(std::move(e));
  }
  return true;
}

std::vector<Record> ReadRecords(const std::string& name, std::string_view text, std::string_view opener) {
  LineReader lines(text);
  RecordReader reader(name, lines, opener);
  std::vector<Record> records;
  Record r(name, 0);
  while (reader.Next(r)) records.push_back(std::move(r));
  return records;
}

std::vector<std::pair<std::string, int64_t>> NamedNumbers(Record& r, const Entry& e, int64_t min, int64_t max) {
  std::vector<std::pair<std::string, int64_t>> out;
  std::string_view rest = e.value;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string part = Trim(rest.substr(0, comma));
    // A trailing comma ends the list, but an empty part between two commas fails.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // The number follows the last space, so a name may hold spaces: "other name -3" gives ("other
    // name", -3).
    const size_t blank = part.rfind(' ');
    if (part.empty() || blank == std::string::npos)
      Fail(r.File(), e.line, "expected \"name number, name number, ...\"");
    out.emplace_back(Trim(std::string_view(part).substr(0, blank)),
                     r.ParseNumber(e, std::string_view(part).substr(blank + 1), min, max));
  }
  return out;
}

}  // namespace vosk::voskdata
