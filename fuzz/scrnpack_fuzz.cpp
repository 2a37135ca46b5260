// scrnpack's add and extract over a random library and a random screen
// under a random name, with random keys waiting during the add pass, with
// or without --raw and --new.
// Properties:
// - an add that fails, is refused or is cut short leaves the library as it
//   was, byte for byte; a missing library is made only with --new;
// - a screen that is valid UTF-8 with a character the game cannot show is
//   refused (code 13) unless --raw;
// - what the program prints is UTF-8 with no control byte but the line end
//   (and SGR sequences when colour is on), whatever the names and files hold;
// - for a clean screen and library (no Ctrl-Z, no screen line that a reader
//   takes for a section end, no other line naming the section, no library
//   line that begins with "@" but holds no "@#"), extracting
//   the section after the add gives the screen's lines back, each ending in
//   CR LF (with --utf8 when the add converted the screen from UTF-8: less a
//   leading byte-order mark, control bytes that are glyphs as those glyphs),
//   and adding the same screen again changes nothing;
// - no file is left open, no work file but temp.dat is left behind.
//
// Input: the library and the screen (file slots), a flag byte (bit 0
// colour, bits 1-7 the name's length), the name, the number of keys, keys,
// an option byte (bit 0 --raw, bit 1 --new).
#include <filesystem>
#include <string>
#include <vector>

#include "console/text_helpers.hpp"
#include "fileio/work_files.hpp"
#include "harness.hpp"
#include "platform/cp437.hpp"
#include "scrnpack/screen_charset.hpp"
#include "scrnpack/scrnpack.hpp"

using namespace vosk;
using namespace vosk::fuzz;

namespace {

constexpr char kLibrary[] = "LIB.DAT";
constexpr char kOutput[] = "out/EXTRACT.ANS";

// The lines of a text as scrnpack reads them: ends at CR LF, LF or CR; at
// least one line; no empty line after a final line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  do {
    line.clear();
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') line += text[i++];
    if (i < text.size()) i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    lines.push_back(line);
  } while (i < text.size());
  return lines;
}

std::string Seen(const std::string& line) { return line.substr(0, 255); }

// A converted screen's line as --utf8 gives it back: a leading byte-order
// mark is gone, and a control byte that the game shows as a glyph (1 a
// smiling face, 127 a house) comes back as that glyph.
std::string AsExtractedUtf8(const std::string& line, bool first) {
  std::string r;
  for (size_t i = first && line.starts_with("\xEF\xBB\xBF") ? 3 : 0; i < line.size(); ++i) {
    const auto b = static_cast<uint8_t>(line[i]);
    if ((b < 0x20 || b == 0x7F) && !scrnpack::IsActingByte(b))
      r.append(Cp437ToUtf8(b));
    else
      r += line[i];
  }
  return r;
}

void CheckPrinted(const std::string& out, bool color) {
  for (size_t i = 0; i < out.size();) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (b == 0x1B) {
      FUZZ_CHECK(color, "an escape sequence without colour");
      size_t j = i + 1;
      FUZZ_CHECK(j < out.size() && out[j] == '[', "ESC not followed by [");
      for (++j; j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';');) ++j;
      FUZZ_CHECK(j < out.size() && out[j] == 'm', "an escape sequence other than SGR");
      i = j + 1;
      continue;
    }
    FUZZ_CHECK(b >= 0x20 || b == '\n', "control byte " + std::to_string(b) + " printed");
    FUZZ_CHECK(b != 0x7F, "DEL printed");
    const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    FUZZ_CHECK(len != 0 && (b < 0x80 || b >= 0xC2) && i + len <= out.size(), "not UTF-8 at " + std::to_string(i));
    for (size_t k = 1; k < len; ++k) FUZZ_CHECK((uint8_t(out[i + k]) & 0xC0) == 0x80, "not UTF-8");
    i += len;
  }
}

struct Outcome {
  Ended ended;
  int code = -1;
};

Outcome Scrnpack(const std::vector<std::string>& args, const std::string& keys, bool color) {
  testing::FakeMachine machine(keys);
  ScrnpackIo io(machine);
  std::string out;
  io.out = [&](std::string_view s) { out.append(s); };
  io.color = color;
  Outcome o;
  o.ended = Guarded([&] { o.code = RunScrnpack(args, io); });
  CheckPrinted(out, color);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  GameDir dir;
  const std::optional<std::string> library = FileSlot(in), screen = FileSlot(in);
  const uint8_t flags = in.Byte();
  const bool color = flags & 1;
  std::string name = in.Bytes(flags >> 1);
  for (char& c : name)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  const std::string keys = in.Bytes(in.Byte() % 8);
  const uint8_t options = in.Byte();
  const bool raw = options & 1, makeNew = options & 2;
  const std::string screenFile = "scr/" + name + ".ANS";
  if (library) WriteFile(kLibrary, *library);
  if (screen) WriteFile(screenFile, *screen);
  std::filesystem::create_directories("out");

  std::vector<std::string> addArgs = {screenFile, kLibrary};
  if (raw) addArgs.insert(addArgs.begin(), "--raw");
  if (makeNew) addArgs.insert(addArgs.begin(), "--new");

  // What the add should do with the screen's characters.
  scrnpack::Utf8Survey survey;
  const bool plainText = screen && screen->find('\x1a') == std::string::npos;
  if (plainText)
    for (const std::string& line : Lines(*screen)) survey.Line(line);
  const bool converts = plainText && !raw && survey.Convert();

  RunChecks checks;
  const Outcome add = Scrnpack(addArgs, keys, color);
  const std::optional<std::string> added = ReadFile(kLibrary);
  if (add.ended != Ended::Returned || add.code != 0) FUZZ_CHECK(added == library, "a failed add changed the library");
  if (!library && !makeNew) FUZZ_CHECK(!added, "a library was made without --new");
  if (converts && survey.FirstUnconvertible() && add.ended == Ended::Returned && (library || makeNew))
    FUZZ_CHECK(add.code == 13, "a UTF-8 character the game cannot show was not refused");
  const std::optional<std::string> before = library ? library : makeNew ? std::optional<std::string>("") : std::nullopt;

  const std::string section = SectionNameOf(screenFile);
  const std::string key = "@#" + section;
  bool clean = before && plainText && add.ended == Ended::Returned && add.code == 0 && !section.empty() &&
               before->find('\x1a') == std::string::npos;
  std::string expected;
  if (clean) {
    for (const std::string& line : Lines(*screen)) {
      clean = clean && (line.empty() || line[0] != '@') && line.find("@#") == std::string::npos;
      expected += (converts ? AsExtractedUtf8(line, expected.empty()) : line) + "\r\n";
    }
    // The readers disagree about a library line that begins with "@" but
    // holds no "@#": the add pass ends the section it replaces there, the
    // extraction and the game's display do not.  Such libraries are left out.
    for (const std::string& line : Lines(*before))
      clean = clean && (Seen(line) == key || UpperText(Seen(line)).find(key) == std::string::npos) &&
              (line.empty() || line[0] != '@' || Seen(line).find("@#") != std::string::npos);
  }
  if (clean) {
    std::vector<std::string> extractArgs = {section, kLibrary, kOutput};
    if (converts) extractArgs.insert(extractArgs.begin(), "--utf8");
    const Outcome extract = Scrnpack(extractArgs, "", color);
    FUZZ_CHECK(extract.ended == Ended::Returned && extract.code == 0, "extracting the section just added");
    const std::optional<std::string> got = ReadFile(kOutput);
    FUZZ_CHECK(got == expected, "the extracted section is not the screen added");

    const Outcome again = Scrnpack(addArgs, "", color);
    FUZZ_CHECK(again.ended == Ended::Returned && again.code == 0, "adding the screen again");
    FUZZ_CHECK(ReadFile(kLibrary) == added, "adding the same screen again changed the library");
  }
  checks.Finish();
  for (const auto& [file, bytes] : GameFiles())
    FUZZ_CHECK(WorkFileMaker(file.substr(file.find_last_of('/') + 1)) == 0, "a work file was left: " + file);
  return 0;
}
