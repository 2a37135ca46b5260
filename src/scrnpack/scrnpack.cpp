// The screen library keeps its write-beside-and-rename (replace_file.hpp)
// rather than the in-place write path of the game's data files
// (write_path.hpp), on purpose: the game only reads the library, opening it
// for one screen at a time, so a rename never leaves a game writing into a
// removed file, and a reader that has it open keeps reading the old library
// whole.  A journaled in-place write would save the old library before
// writing the new one over it (everything after the changed section moves),
// which doubles the bytes written and costs about eight times the time of
// the rename (write_path_bench: 20 MB, 466 ms against 55 ms).
#include "scrnpack/scrnpack.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "console/console.hpp"
#include "console/exit_handler.hpp"
#include "console/file_helpers.hpp"
#include "platform/program_end.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "fileio/file_state.hpp"
#include "fileio/replace_file.hpp"
#include "fileio/retry.hpp"
#include "fileio/shared_text.hpp"
#include "platform/cp437.hpp"
#include "platform/dos_file.hpp"
#include "platform/dos_path.hpp"
#include "platform/text_screen.hpp"
#include "scrnpack/command_line.hpp"
#include "scrnpack/line_io.hpp"
#include "scrnpack/screen_charset.hpp"
#include "scrnpack/text_stream.hpp"

namespace vosk {

using scrnpack::ByteWriter;
using scrnpack::Command;
using scrnpack::FileFailure;
using scrnpack::LineReader;

namespace {

// The library header of a section, and the end marker of a library.
constexpr std::string_view kHeaderMark = "@#";
// The old readers see a line as its first 255 characters; every decision
// about a line (is it a header, does it end a section) is made on those.
constexpr size_t kSeen = kMaxText;

// How many times the copy over the library tries to open its source.
constexpr int kSourceOpenTries = 101;

// The exit code of a command line that names no work to do the way it
// should; the same as for a missing file: nothing was done.
constexpr int kMisuse = 2;
// DOS error 13, invalid data: a screen or library the tool will not take.
constexpr int kInvalidData = 13;

// A refusal to go on that is not a failed file operation: the message is
// shown as it is and the code is the exit code.
struct Refusal {
  int code = 0;
  std::string message;
};

// The program ends here with this code (its messages already shown).
struct Stop {
  int code = 0;
};

std::string_view Seen(std::string_view line) { return line.substr(0, kSeen); }

uint8_t ReadDenyNoneMode() { return dos::ModeByte(dos::Access::Read, dos::Sharing::DenyNone); }

// A name as the user typed it, ready for the screen writer: UTF-8 letters
// that code page 437 has become that letter; other bytes stay as they are
// (and are shown as their glyphs).
std::string Shown(std::string_view name) {
  std::string r;
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<uint8_t>(name[i]);
    size_t len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
    if (len > 1 && i + len <= name.size()) {
      char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      bool ok = true;
      for (size_t k = 1; k < len && ok; ++k) {
        const auto c = static_cast<uint8_t>(name[i + k]);
        ok = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3F);
      }
      if (ok) {
        if (auto ch = UnicodeToCp437(cp); ch && *ch >= 0x80) {
          r += static_cast<char>(*ch);
          i += len;
          continue;
        }
      }
    }
    r += name[i++];
  }
  return r;
}

// The on-disk file a name stands for, symbolic links followed, so that a
// library reached through a link is replaced where it really lies.
std::string RealTarget(std::string_view name) {
  std::string path = ResolveDosPath(name);
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) != nullptr) return buf;
  return path;
}

bool SameFile(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  return stat(ResolveDosPath(a).c_str(), &sa) == 0 && stat(ResolveDosPath(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string CountText(uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "U+2603": a code point as Unicode writes it, at least four hex digits.
std::string CodePointText(char32_t cp) {
  std::string hex;
  for (; cp != 0 || hex.size() < 4; cp >>= 4) hex.insert(hex.begin(), "0123456789ABCDEF"[cp & 0xF]);
  return "U+" + hex;
}

class Program {
 public:
  explicit Program(ScrnpackIo& io)
      : io_(io), con_(screen_, io.machine), fs_(io.machine), stream_(io.out, io.color, io.brightAsBold), errStream_(io.err, false) {
    screen_.echo = [this](uint8_t ch, uint8_t attr) { stream_.Byte(ch, attr); };
  }

  int Run(const std::vector<std::string>& args) {
    const Command command = scrnpack::ParseCommand(args);
    if (command.mode == Command::Mode::Misuse) {
      Complain(command.problem);
      return kMisuse;
    }
    int code = 0;
    try {
      Start();
      const std::vector<std::string>& f = command.files;
      switch (command.mode) {
        case Command::Mode::Extract: ExtractMode(f[0], f[1], f[2], command.utf8); break;
        case Command::Mode::Add: AddMode(f[0], f[1], command); break;
        default: Usage(); break;
      }
    } catch (const FileFailure& f) {
      Say(FailureText(f));
      code = f.code;
    } catch (const Refusal& r) {
      Say(r.message);
      code = r.code;
    } catch (const Stop& s) {
      code = s.code;
    }
    screen_.SetAttr(con_.startAttr);
    stream_.Finish();
    return code;
  }

 private:
  void Say(std::string_view text) { ColorWriteLn(con_, text); }

  // A misused command line: one line on what is wrong, then the short
  // usage, as plain text and glyphs (a typed name may hold any byte).
  void Complain(std::string_view problem) {
    for (char c : "scrnpack: " + Shown(problem) + "\n" + scrnpack::kShortUsage)
      errStream_.Byte(static_cast<uint8_t>(c), 0x07);
    errStream_.Finish();
  }

  std::string FailureText(const FileFailure& f) {
    return "  `9" + f.action + " `!" + Shown(f.file) + "`9 failed: DOS error " + std::to_string(f.code) + " (" +
           RunErrorText(f.code) + ").";
  }

  void Start() {
    Say("`r0");
    Say("  `!Scrnpack - A util for adding pictures/text to .DAT files for ");
    Say("  `!the game's screen libraries: ANSI and colour-coded screens stored");
    Say("  `!by name, put in, replaced, or taken out again for editing.");
    Say("");
  }

  void Usage() {
    Say("  `#Usage.  To add or update a file:");
    Say("  `%SCRNPACK <FILE TO ADD> <DAT FILE TO ADD IT TO>");
    Say("   `!Example:  `9scrnpack bank.ans plantxt.dat");
    Say("  `#To extract a file to edit:");
    Say("  `%SCRNPACK <FILE TO EXTRACT> <DAT FILE TO TAKE FROM> <FILE TO EXTRACT TO>");
    Say("   `!Example:  `9scrnpack bank plantxt.dat bank.ans");
    Say("  `#Options:");
    Say("   `%--new`9   with a screen file: make the library when it is not there");
    Say("   `%--raw`9   with a screen file: keep its bytes, no conversion from UTF-8");
    Say("   `%--utf8`9  with a section name: write the extracted screen in UTF-8");
    Say("");
  }

  // The existence test.  A file that is there but cannot be opened (no
  // permission, a directory, held by another program past the wait) is a
  // failed file operation, not a missing file.
  bool Present(const std::string& name) {
    try {
      if (FileExists(fs_, name)) return true;
    } catch (const RunError& e) {  // held past the wait, or unreadable
      throw FileFailure{e.number, "Opening", name};
    }
    dos::File f;
    const int rc = dos::OpenExisting(name, ReadDenyNoneMode(), f);
    if (rc == dos::kOk) return true;
    if (rc != dos::kFileNotFound && rc != dos::kPathNotFound) throw FileFailure{rc, "Opening", name};
    return false;
  }

  // A file or section that is not there: the message, an empty line, and
  // the program ends with DOS error 2, file not found.
  [[noreturn]] void Missing(std::string_view message, std::string_view hint = {}) {
    Say(message);
    if (!hint.empty()) Say(hint);
    Say("");
    throw Stop{dos::kFileNotFound};
  }

  // --- Extraction --------------------------------------------------------

  void ExtractMode(const std::string& name, const std::string& library, const std::string& output, bool utf8) {
    if (!Present(library)) Missing("  `9Sorry, could not find `!" + Shown(library) + "`9.");
    if (SameFile(library, output))
      throw Refusal{dos::kAccessDenied, "  `9Cannot extract into `!" + Shown(output) +
                                            "`9: it is the library itself.  Nothing was changed."};
    if (!ExtractScreen(name, library, output, utf8))
      Missing("  `9There is no section `!" + Shown(name) + "`9 in `!" + Shown(library) + "`9; no file was written.");
    Say("`r0  `9Extracted file to `!" + Shown(output) + "`9.");
    Say("");
  }

  // Copies the lines after the first line whose upper-cased text holds
  // "@#" + NAME, up to the next line holding "@#" or the end of the library,
  // as they are stored or, with utf8, as UTF-8.  No section, no output file
  // (false).  The output replaces a file of that name whole, so an existing
  // file is never left half-written.
  bool ExtractScreen(const std::string& name, const std::string& library, const std::string& output, bool utf8) {
    SharedText in;
    AssignShared(in, library);
    if (int rc = OpenRead(fs_, in); rc != 0) throw FileFailure{rc, "Opening", library};
    const std::string key = std::string(kHeaderMark) + UpperText(name);
    bool found = false;
    while (!found && !Eof(in)) found = UpperText(Seen(ReadLine(in, std::string::npos))).find(key) != std::string::npos;
    std::string section;
    while (found && !Eof(in)) {
      std::string line = ReadLine(in, std::string::npos);
      if (Seen(line).find(kHeaderMark) != std::string_view::npos) break;
      section += utf8 ? scrnpack::Cp437LineToUtf8(line) : line;
      section += "\r\n";
    }
    if (int rc = Close(fs_, in); rc != 0) throw FileFailure{rc, "Reading", library};
    if (!found) return false;
    if (int rc = ReplaceFile(RealTarget(output), section); rc != dos::kOk) throw FileFailure{rc, "Writing", output};
    return true;
  }

  // --- Adding ------------------------------------------------------------

  void AddMode(const std::string& screenFile, const std::string& library, const Command& command) {
    ColorWrite(con_, "`%");
    if (!Present(screenFile)) Missing("  `9Can't find `!" + Shown(screenFile) + "`9.");
    // Only --new makes a library, so that a mistyped name never does.
    creating_ = !Present(library);
    if (creating_ && !command.newLibrary)
      Missing("`r0  `9Can't find `!" + Shown(library) + "`9.", "  `9To start a new library with this screen, add `%--new`9.");
    if (!creating_ && command.newLibrary) Say("  `!" + Shown(library) + "`9 is there already: the screen goes into it.");
    try {
      struct KeyMode {
        std::function<void(bool)>& set;
        explicit KeyMode(std::function<void(bool)>& f) : set(f) {
          if (set) set(true);
        }
        ~KeyMode() {
          if (set) set(false);
        }
      } keyMode(io_.keyMode);
      AddScreen(screenFile, library, command.raw);
    } catch (const FileFailure& f) {
      Say(FailureText(f));
      LibraryKept(library, f.code);
    } catch (const Refusal& r) {
      Say(r.message);
      LibraryKept(library, r.code);
    }
    Say("");
    Say("`r0  ALL DONE!");
    screen_.SetAttr(con_.startAttr);
  }

  [[noreturn]] void LibraryKept(const std::string& library, int code) {
    const std::string held = std::string("; `!").append(kWorkFile);
    if (creating_)
      Say("  `9The library `!" + Shown(library) + "`9 was not made" + (workFileComplete_ ? held + "`9 holds it." : "."));
    else
      Say("  `9The library `!" + Shown(library) + "`9 is as it was" +
          (workFileComplete_ ? held + "`9 holds the new one." : "."));
    throw Stop{code};
  }

  // What the add pass noticed about its input, reported after it.
  struct Notes {
    uint64_t libraryLongLines = 0;
    uint64_t screenLongLines = 0;
    uint64_t screenSectionEnds = 0;  // screen lines that readers take for a section end
    LineReader::Tail screenTail;
  };

  // Copies the screen file into the work file, line by line, each with a
  // line end (converted from UTF-8 when so decided); at least one line, so
  // an empty screen gives one empty line.
  void CopyScreen(LineReader& screen, ByteWriter& work, Notes& notes, bool first) {
    std::string line;
    screen.Rewind();
    bool firstLine = true;
    do {
      screen.Next(line);
      if (convertScreen_) line = scrnpack::Utf8LineToCp437(line, firstLine);
      firstLine = false;
      work.Line(line);
      if (first) {
        if (line.size() > kSeen) ++notes.screenLongLines;
        if ((!line.empty() && line[0] == '@') || Seen(line).find(kHeaderMark) != std::string_view::npos)
          ++notes.screenSectionEnds;
      }
    } while (!screen.AtEnd());
    if (first && screen.StoppedAtMark()) notes.screenTail = screen.ReadTail();
  }

  // Decides whether the screen goes in converted from UTF-8: a file that is
  // valid UTF-8 and holds characters outside ASCII does, unless raw; a file
  // with a character the code page cannot show is refused whole.
  void SurveyScreen(LineReader& screen, const std::string& screenFile) {
    scrnpack::Utf8Survey survey;
    std::string line;
    do {
      screen.Next(line);
      survey.Line(line);
    } while (!screen.AtEnd());
    screen.Rewind();
    if (!survey.Convert()) return;
    if (const auto& bad = survey.FirstUnconvertible()) {
      std::string what = CodePointText(bad->codePoint);
      if (bad->actingByte)
        what.append(" is CP437 byte ")
            .append(std::to_string(*bad->actingByte))
            .append(", which the game takes for ")
            .append(scrnpack::ActingByteUse(*bad->actingByte))
            .append(", not a glyph");
      else
        what.append(" has no CP437 form");
      if (survey.UnconvertibleCount() > 1)
        what.append(" (").append(CountText(survey.UnconvertibleCount(), "such character", "such characters")).append(" in all)");
      throw Refusal{kInvalidData, "  `!" + Shown(screenFile) + "`9, line " + std::to_string(bad->line) + ", column " +
                                      std::to_string(bad->column) + ": " + what +
                                      ".`\\  `9The file is UTF-8 and cannot go in as CP437: nothing was written.  "
                                      "DOS error 13 (invalid data)."};
    }
    convertScreen_ = true;
    Say("  `9Converted `!" + Shown(screenFile) + "`9 from UTF-8 to CP437 (`%--raw`9 keeps its bytes).");
  }

  void HoldOnKey() {
    if (io_.machine.KeyWaiting()) {
      io_.machine.ReadKey();
      io_.machine.ReadKey();
    }
  }

  // The add-or-replace pass: the new library goes to the work file, then
  // over the library.
  void AddScreen(const std::string& screenFile, const std::string& library, bool raw) {
    const std::string name = SectionNameOf(screenFile);
    const std::string header = std::string(kHeaderMark) + name;
    if (name.empty())  // "@#" alone would be an end marker, not a header
      throw Refusal{13, "  `9`!" + Shown(screenFile) + "`9 gives no section name.  DOS error 13 (invalid data)."};
    // A line end would split the header line, and a Ctrl-Z in it would end
    // the library for the game's readers there.
    if (name.find_first_of("\r\n\x1a") != std::string::npos)
      throw Refusal{13, "  `9`!" + Shown(screenFile) +
                            "`9 gives a section name with a line end or a Ctrl-Z in it, which a library line cannot "
                            "hold.  DOS error 13 (invalid data)."};

    // Adding a library to itself would nest the whole library inside it.
    if (SameFile(screenFile, library))
      throw Refusal{dos::kAccessDenied, "  `9Cannot add `!" + Shown(screenFile) +
                                            "`9 to itself: it is the library."};
    // A new library of the work file's name would be the work file itself.
    if (creating_ && std::filesystem::absolute(ResolveDosPath(library)).lexically_normal() ==
                         std::filesystem::absolute(ResolveDosPath(kWorkFile)).lexically_normal())
      throw Refusal{dos::kAccessDenied, "  `9`!" + Shown(library) + "`9 is the work file `!" + std::string(kWorkFile) +
                                            "`9 itself; name the library otherwise."};
    for (const std::string* input : {&library, &screenFile})
      if (SameFile(kWorkFile, *input))
        throw Refusal{dos::kAccessDenied, "  `9`!" + Shown(*input) + "`9 is the work file `!" + std::string(kWorkFile) +
                                              "`9 itself; rename it first."};
    // A library that cannot be replaced would only fail after the whole pass
    // (and after waiting as if a game held it).
    const std::string target = RealTarget(library);
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const char* const action = creating_ ? "Creating" : "Writing";
    struct stat dirStat;
    if (creating_ && (stat(dir.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode)))
      throw FileFailure{dos::kPathNotFound, action, library};
    for (const std::string& path : {target, dir})
      if (access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        throw FileFailure{dos::kAccessDenied, action, library};

    dos::File libFile, screenHandle, workFile;
    if (!creating_)
      if (int rc = dos::OpenExisting(library, ReadDenyNoneMode(), libFile)) throw FileFailure{rc, "Opening", library};
    if (int rc = dos::OpenExisting(screenFile, ReadDenyNoneMode(), screenHandle))
      throw FileFailure{rc, "Opening", screenFile};
    LineReader screen(screenHandle, screenFile);
    if (!raw) SurveyScreen(screen, screenFile);  // before anything is written
    if (int rc = dos::Create(kWorkFile, workFile)) throw FileFailure{rc, "Creating", std::string(kWorkFile)};

    // A new library is read as an empty one: the screen becomes its one
    // section, followed by the end marker.
    std::optional<LineReader> lib;
    if (!creating_) lib.emplace(libFile, library);
    ByteWriter work(workFile, std::string(kWorkFile));
    Notes notes;
    bool notFound = true;

    // An "@#" line followed only by empty lines is the end marker: it is held
    // back until a line with text shows it was not the end after all.
    bool heldMarker = false;
    uint64_t heldEmpty = 0;
    auto releaseHeld = [&] {
      if (heldMarker) work.Line(kHeaderMark);
      for (; heldEmpty > 0; --heldEmpty) work.Line("");
      heldMarker = false;
    };

    std::string line;
    while (lib && !lib->AtEnd()) {
      lib->Next(line);
      HoldOnKey();
      if (line.size() > kSeen) ++notes.libraryLongLines;
      if (line == kHeaderMark) {
        releaseHeld();
        heldMarker = true;
        continue;
      }
      if (heldMarker && line.empty()) {
        ++heldEmpty;
        continue;
      }
      releaseHeld();
      work.Line(line);
      if (Seen(line) != header) continue;

      // Replace the section: its header stays, its lines go, the screen
      // comes in their place, then the line that ended the section.
      Say("`r0  Overwriting old @#" + Shown(name) + "...");
      bool ended = false;
      while (!ended && !lib->AtEnd()) {
        lib->Next(line);
        if (line.size() > kSeen) ++notes.libraryLongLines;
        ended = !line.empty() && line[0] == '@';
      }
      CopyScreen(screen, work, notes, notFound);
      notFound = false;
      // A section that ran to the end of the library gets the end marker
      // the library was missing.
      work.Line(ended ? std::string_view(line) : kHeaderMark);
    }
    if (lib && lib->StoppedAtMark() && lib->ReadTail().text)
      throw Refusal{13, "  `9`!" + Shown(library) +
                            "`9 has a Ctrl-Z end mark with more text after it, which the game's readers never "
                            "reach.  DOS error 13 (invalid data)."};

    if (notFound) {
      Say("");
      Say(creating_ ? "`r0`9  Making the new library `!" + Shown(library) + "`9."
                    : std::string("`r0`9  Could not find anything to replace, so adding it."));
      // The end marker (or, when the library had none, a new line) becomes
      // the new section's header; empty lines after the marker are dropped.
      work.Line(header);
      CopyScreen(screen, work, notes, true);
      work.Line(kHeaderMark);
    } else {
      releaseHeld();
    }

    work.Flush();
    if (int rc = dos::Close(workFile)) throw FileFailure{rc, "Writing", std::string(kWorkFile)};
    dos::Close(libFile);
    dos::Close(screenHandle);
    workFileComplete_ = true;

    Report(notes, screenFile, library);
    CopyFileOver(std::string(kWorkFile), library);
  }

  void Report(const Notes& n, const std::string& screenFile, const std::string& library) {
    if (n.libraryLongLines > 0)
      Say("  `9Note: `!" + Shown(library) + "`9 has " + CountText(n.libraryLongLines, "line", "lines") +
          " longer than 255 characters; kept whole.");
    if (n.screenLongLines > 0)
      Say("  `9Note: `!" + Shown(screenFile) + "`9 has " + CountText(n.screenLongLines, "line", "lines") +
          " longer than 255 characters; added whole, but the game shows only the first 255 of each.");
    if (n.screenSectionEnds > 0)
      Say("  `9Note: `!" + Shown(screenFile) + "`9 has " +
          CountText(n.screenSectionEnds, "line that begins with @ or holds @#", "lines that begin with @ or hold @#") +
          "; readers of the library take such a line for the end of the section.");
    if (n.screenTail.text)
      Say("  `9Note: the text of `!" + Shown(screenFile) + "`9 ends at its Ctrl-Z; the " +
          CountText(n.screenTail.bytes, "byte", "bytes") + " after it were left out.");
  }

  // Puts the source's bytes in place of the destination: they go to a new
  // file beside it, which is flushed and renamed over it, so the old file
  // stays whole until the new one is complete.  A destination held by a
  // running game is waited for (RetryWhileLocked).  A new library is only
  // linked in where no file of its name has appeared meanwhile.
  void CopyFileOver(const std::string& source, const std::string& destination) {
    bool sourceFailed = false;
    const std::string target = RealTarget(destination);
    const ReplaceMode mode = creating_ ? ReplaceMode::CreateOnly : ReplaceMode::Replace;
    auto copy = [&](dos::File& out) -> int {
      dos::File in;
      int r = dos::kOk;
      for (int tries = 0; tries < kSourceOpenTries; ++tries)
        if ((r = dos::OpenExisting(source, dos::ModeByte(dos::Access::Read, dos::Sharing::DenyWrite), in)) == dos::kOk)
          break;
      // The kernel copies the bytes itself where it can; the block loop
      // takes over where it cannot (other file systems, old kernels).
      while (r == dos::kOk) {
        const ssize_t n = copy_file_range(in.Descriptor(), nullptr, out.Descriptor(), nullptr, size_t{1} << 30, 0);
        if (n > 0) continue;
        if (n == 0) return dos::kOk;
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return dos::kWriteFault;
        if (errno == EIO) return dos::kReadFault;
        break;  // not supported here: copy by blocks from where it stopped
      }
      std::vector<char> block(scrnpack::kIoBlock);
      while (r == dos::kOk) {
        size_t got = 0;
        if ((r = dos::Read(in, block.data(), block.size(), got)) != dos::kOk || got == 0) break;
        if (int w = dos::Write(out, block.data(), got); w != dos::kOk) return w;
      }
      sourceFailed = r != dos::kOk;
      return r;
    };
    const int rc = RetryWhileLocked(fs_, [&] {
      sourceFailed = false;
      return ReplaceFileWith(target, copy, mode);
    });
    if (rc == kFileExists)
      throw Refusal{rc, "  `!" + Shown(destination) + "`9 appeared while it was being made, and was left alone."};
    if (rc != dos::kOk) throw FileFailure{rc, sourceFailed ? "Reading" : "Replacing", sourceFailed ? source : destination};
  }

  ScrnpackIo& io_;
  TextScreen screen_;
  Console con_;
  FileState fs_;
  scrnpack::TextStream stream_;
  scrnpack::TextStream errStream_;
  bool workFileComplete_ = false;
  bool creating_ = false;       // the add makes a new library (--new)
  bool convertScreen_ = false;  // the screen goes in converted from UTF-8
};

}  // namespace

std::string SectionNameOf(std::string_view screenFile) {
  const size_t slash = screenFile.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? screenFile : screenFile.substr(slash + 1);
  const size_t dot = last.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && last.size() - dot - 1 <= 3) last = last.substr(0, dot);
  return UpperText(last.substr(0, kSeen - kHeaderMark.size()));
}

int RunScrnpack(const std::vector<std::string>& args, ScrnpackIo& io) { return Program(io).Run(args); }

}  // namespace vosk
