// Fast line reading and buffered writing for the add pass, over DOS files.
//
// Lines end at CR LF, a bare LF or a bare CR, as the shared text driver reads
// them; a Ctrl-Z (0x1A) ends the text.  Lines come back whole, whatever their
// length, so that nothing of a library is lost on its way through the pass.
// A failed read or write throws FileFailure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.hpp"

namespace vosk::scrnpack {

inline constexpr char kCtrlZ = 0x1A;
inline constexpr size_t kIoBlock = 64 * 1024;

// A file operation that failed: what was done ("Reading", "Creating", ...),
// on which file (as the user named it), with which DOS error.
struct FileFailure {
  int code = 0;
  std::string action;
  std::string file;
};

class LineReader {
 public:
  LineReader(dos::File& file, std::string name);

  // True when no text is left: at the end of the file or at a Ctrl-Z.
  bool AtEnd();
  // The next line without its line end ("" once at the end).
  void Next(std::string& line);
  // Whether the text ended at a Ctrl-Z (valid once AtEnd() is true).
  bool StoppedAtMark() const { return mark_; }

  struct Tail {
    uint64_t bytes = 0;    // bytes after the first Ctrl-Z
    bool text = false;     // any of them is not a Ctrl-Z
  };
  // Reads what follows the Ctrl-Z that ended the text.
  Tail ReadTail();

  // Back to the start of the file.
  void Rewind();

 private:
  bool Fill();

  dos::File& file_;
  std::string name_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false, mark_ = false;
};

class ByteWriter {
 public:
  ByteWriter(dos::File& file, std::string name);
  void Text(std::string_view s);
  void Line(std::string_view s) {
    Text(s);
    Text("\r\n");
  }
  void Flush();

 private:
  dos::File& file_;
  std::string name_;
  std::vector<char> buf_;
  size_t used_ = 0;
};

}  // namespace vosk::scrnpack
