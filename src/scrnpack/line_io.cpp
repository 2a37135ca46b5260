/*
 * Reads text in 64 KiB blocks through dos::Read, and writes through a buffer of the same size with
 * dos::Write. Fill refills the block and sets eof_ on a read of zero bytes. AtEnd and Next stop at
 * a Ctrl-Z, leave it unread and set mark_, so that ReadTail can count what follows it. Rewind
 * seeks back and clears both flags.
 */
#include "scrnpack/line_io.hpp"

#include <cstring>

namespace vosk::scrnpack {

LineReader::LineReader(dos::File& file, std::string name)
    : file_(file), name_(std::move(name)), buf_(kIoBlock) {}

bool LineReader::Fill() {
  if (eof_) return false;
  size_t got = 0;
  if (int rc = dos::Read(file_, buf_.data(), buf_.size(), got); rc != dos::kOk)
    throw FileFailure{rc, "Reading", name_};
  pos_ = 0;
  end_ = got;
  if (got == 0) eof_ = true;
  return got > 0;
}

bool LineReader::AtEnd() {
  if (mark_) return true;
  if (pos_ == end_ && !Fill()) return true;
  if (buf_[pos_] == kCtrlZ) mark_ = true;
  return mark_;
}

void LineReader::Next(std::string& line) {
  line.clear();
  if (mark_) return;
  for (;;) {
    if (pos_ == end_ && !Fill()) return;
    const char* const base = buf_.data();
    const char* p = base + pos_;
    const char* const e = base + end_;
    // The first CR, LF or Ctrl-Z: each search looks only as far as the one
    // before it found something.
    const char* q = e;
    // Narrowing q keeps later searches short. For "ab\rcd\n", the LF search sets q at offset 5;
    // the CR search then scans only 5 bytes and moves q to 2.
    for (char stop : {'\n', '\r', kCtrlZ})
      if (const void* hit = std::memchr(p, stop, static_cast<size_t>(q - p))) q = static_cast<const char*>(hit);
    line.append(p, q);
    pos_ = static_cast<size_t>(q - base);
    if (q == e) continue;  // the line goes on in the next block
    if (*q == kCtrlZ) {    // stays unread: the text has ended
      mark_ = true;
      return;
    }
    ++pos_;
    // A CR at the very end of a block makes Fill run to see whether an LF follows, so a CR LF
    // split across two blocks still ends one line.
    if (*q == '\r' && (pos_ < end_ || Fill()) && buf_[pos_] == '\n') ++pos_;
    return;
  }
}

LineReader::Tail LineReader::ReadTail() {
  Tail t;
  if (!mark_) return t;
  ++pos_;  // the Ctrl-Z itself
  for (;;) {
    for (; pos_ < end_; ++pos_) {
      ++t.bytes;
      if (buf_[pos_] != kCtrlZ) t.text = true;
    }
    if (!Fill()) return t;
  }
}

void LineReader::Rewind() {
  if (int rc = dos::Seek(file_, 0); rc != dos::kOk) throw FileFailure{rc, "Reading", name_};
  pos_ = end_ = 0;
  eof_ = mark_ = false;
}

ByteWriter::ByteWriter(dos::File& file, std::string name)
    : file_(file), name_(std::move(name)), buf_(kIoBlock) {}

void ByteWriter::Text(std::string_view s) {
  if (s.size() > buf_.size() - used_) {
    Flush();
    // A string too large for even an empty buffer goes straight to the file after the pending
    // bytes are flushed, so output order is kept.
    if (s.size() >= buf_.size()) {
      if (int rc = dos::Write(file_, s.data(), s.size()); rc != dos::kOk)
        throw FileFailure{rc, "Writing", name_};
      return;
    }
  }
  std::memcpy(buf_.data() + used_, s.data(), s.size());
  used_ += s.size();
}

void ByteWriter::Flush() {
  if (used_ == 0) return;
  const size_t n = used_;
  used_ = 0;
  if (int rc = dos::Write(file_, buf_.data(), n); rc != dos::kOk) throw FileFailure{rc, "Writing", name_};
}

}  // namespace vosk::scrnpack
