// The text sources of a game: UTF-8 files of "key: value" lines grouped into
// records, as demo/README.md and voskdata(1) describe them.
//
// Reading turns every value into the CP437 bytes the records hold and keeps
// the file and line of each entry, so a fault names where it is.  Writing
// goes the other way: record bytes become UTF-8 values.  Bytes that a value
// cannot carry (the glyphs the PC screen acts on as control codes, blanks at
// either end) are written as '?' or dropped, and the exporter keeps the exact
// bytes beside the value (see `Presentable`).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vosk::voskdata {

// A fault in a source: "FILE:LINE: what" (the line left out when 0).
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void Fail(const std::string& file, int line, const std::string& what);

// The sources of one game in memory: file name relative to the source
// directory ("planets.txt", "pictures/P3.txt") -> its bytes.
using SourceFiles = std::map<std::string, std::string>;

std::string Lower(std::string_view s);
std::string Trim(std::string_view s);

// UTF-8 source text to CP437 bytes.  Control characters, characters outside
// code page 437 and the glyphs that the screen acts on (bell, backspace, tab,
// line feed, form feed, carriage return, the end-of-file mark, escape, and
// byte 0) are faults at `file`:`line`.
std::string ToCp437(std::string_view utf8, const std::string& file, int line);
// CP437 bytes to UTF-8, glyph for glyph.
std::string ToUtf8(std::string_view cp437);
// Whether ToCp437 takes the glyph of this byte.
bool ValueByte(uint8_t b);
// The bytes a value line can carry for `text`: the bytes ValueByte refuses
// become '?', and blanks at either end go (values are trimmed).  A text equal
// to its Presentable form is written exactly by its value.
std::string Presentable(std::string_view cp437);

// Lower-case hexadecimal and back; FromHex fails on odd lengths or non-hex.
std::string ToHex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string& bytes);

// The screen columns that colour-coded text takes: every byte but the
// back-quote codes ("`x", "`rN").  Sets `movesOff` when the text holds a code
// that clears the screen or ends the line (`c, `C, `\).
size_t VisibleWidth(std::string_view text, bool* movesOff = nullptr);

// One "key: value" line.
struct Entry {
  std::string key;    // lower case
  std::string value;  // CP437, trimmed
  int line = 0;
  bool used = false;
};

// One record of a source file: the entries from its opening key up to the
// next record's opening key.  Every reader marks the entries it takes; the
// ones left are unknown keys.
class Record {
 public:
  Record(std::string file, int line) : file_(std::move(file)), line_(line) {}

  void Add(Entry e) { entries_.push_back(std::move(e)); }
  const std::string& File() const { return file_; }
  int Line() const { return line_; }
  std::vector<Entry>& Entries() { return entries_; }

  // The one entry of `key`, or null; a key given twice is a fault.
  const Entry* Find(std::string_view key);
  // Every entry of a repeatable key, in order.
  std::vector<const Entry*> All(std::string_view key);
  // A whole number in min..max: the entry's value, or `fallback` without one.
  int64_t Number(std::string_view key, int64_t min, int64_t max, int64_t fallback);
  int64_t ParseNumber(const Entry& e, std::string_view text, int64_t min, int64_t max) const;
  void NoUnknownKeys() const;

 private:
  std::string file_;
  int line_;
  std::vector<Entry> entries_;
};

// The lines of a file, CR LF or LF ended.
std::vector<std::string> SplitLines(std::string_view text);

// The lines of a source one at a time, CR LF or LF ended, from text in
// memory or read from a file a buffer at a time (the file is not closed).
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  explicit LineReader(std::FILE* file) : file_(file) {}

  bool Next(std::string& line);

 private:
  bool Fill();

  std::string_view text_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  size_t at_ = 0;
};

// One "key: value" line of `file`, or nothing for a blank or "#" line.
std::optional<Entry> ParseEntry(const std::string& file, int lineNo, std::string_view line);

// The records of one source file, one at a time: blank lines and lines
// starting with "#" are skipped; every other line is "key: value".  A line
// whose key is `opener` starts a new record; an empty `opener` makes the
// whole file one record.
class RecordReader {
 public:
  RecordReader(std::string name, LineReader& lines, std::string_view opener)
      : name_(std::move(name)), lines_(lines), opener_(opener) {}

  // The next record into `r`; false after the last.
  bool Next(Record& r);

 private:
  bool NextEntry(Entry& e);

  std::string name_;
  LineReader& lines_;
  std::string opener_;
  std::string line_;
  int lineNo_ = 0;
  std::optional<Entry> pending_;  // the opener line of the next record
  bool started_ = false;
};

// A whole source file's records (see RecordReader).
std::vector<Record> ReadRecords(const std::string& name, std::string_view text, std::string_view opener);

// "name 12, other name -3": a list of names with a whole number after each.
std::vector<std::pair<std::string, int64_t>> NamedNumbers(Record& r, const Entry& e, int64_t min, int64_t max);

}  // namespace vosk::voskdata
