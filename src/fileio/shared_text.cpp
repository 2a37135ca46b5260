#include "fileio/shared_text.hpp"

namespace vosk {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr int kNotOpen = 103;
constexpr int kNotOpenForInput = 104;
constexpr int kNotOpenForOutput = 105;

enum class OpenKind { Input, Output, Append };

void NoteError(SharedText& f, int rc) {
  if (rc != 0 && f.IoError == 0) f.IoError = rc;
}

// The read transfer: refill the buffer from the file.  A failed read counts
// as the end of the file and is noted.
void FillBuffer(SharedText& f) {
  size_t count = 0;
  int rc = dos::Read(f.Handle, f.Buffer.data(), f.Buffer.size(), count);
  NoteError(f, rc);
  f.BufferEnd = rc == 0 ? count : 0;
  f.BufferPos = 0;
}

// The write transfer: empty the buffer to the file.
void EmptyBuffer(SharedText& f) {
  if (f.BufferPos > 0) NoteError(f, dos::Write(f.Handle, f.Buffer.data(), f.BufferPos));
  f.BufferPos = 0;
  f.BufferEnd = 0;
}

// The next byte, refilling as needed; -1 at the end of the file.
int PeekByte(SharedText& f) {
  if (f.BufferPos >= f.BufferEnd) {
    FillBuffer(f);
    if (f.BufferEnd == 0) return -1;
  }
  return f.Buffer[f.BufferPos];
}

int OpenInner(FileState& fs, SharedText& f, OpenKind kind) {
  f.Handle = dos::File();
  f.State = kind == OpenKind::Input ? TextState::Input : TextState::Output;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  f.SawEndMark = false;
  f.IoError = 0;

  int rc = 0;
  switch (kind) {
    case OpenKind::Input:
      SetShareMode(fs, ShareMode::ReadDenyNone);
      rc = OpenRecordFile(fs, f.Path, f.Handle);
      break;
    case OpenKind::Output:
      rc = CreateRecordFile(fs, f.Path, f.Handle);
      break;
    case OpenKind::Append:
      // A missing file is created; one that is there but cannot be opened
      // now (held by another program) is never created anew over itself.
      SetShareMode(fs, ShareMode::ReadWriteCompat);
      rc = OpenRecordFile(fs, f.Path, f.Handle);
      if (rc == dos::kOk)
        NoteError(f, SeekToTextEnd(f.Handle));
      else if (rc == dos::kFileNotFound)
        rc = CreateRecordFile(fs, f.Path, f.Handle);
      break;
  }
  if (rc != 0) {
    f.Handle = dos::File();
    f.State = TextState::Closed;
  }
  SetShareMode(fs, ShareMode::ReadWriteCompat);
  return rc;
}

}  // namespace

void AssignShared(SharedText& f, std::string_view path) {
  f.Handle = dos::File();
  f.Path = std::string(path);
  f.State = TextState::Closed;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  f.SawEndMark = false;
  f.IoError = 0;
}

int OpenRead(FileState& fs, SharedText& f) { return OpenInner(fs, f, OpenKind::Input); }
int Create(FileState& fs, SharedText& f) { return OpenInner(fs, f, OpenKind::Output); }
int Append(FileState& fs, SharedText& f) { return OpenInner(fs, f, OpenKind::Append); }

std::string ReadLine(SharedText& f, size_t maxLength) {
  std::string line;
  if (f.State != TextState::Input) {
    NoteError(f, f.State == TextState::Closed ? kNotOpen : kNotOpenForInput);
    return line;
  }
  for (;;) {
    int c = PeekByte(f);
    if (c < 0) return line;
    if (c == kCtrlZ) {  // stays unread: the text has ended
      f.SawEndMark = true;
      return line;
    }
    ++f.BufferPos;
    if (c == '\r') {
      if (PeekByte(f) == '\n') ++f.BufferPos;
      return line;
    }
    if (c == '\n') return line;
    if (line.size() < maxLength) line += static_cast<char>(c);
  }
}

bool Eof(SharedText& f) {
  if (f.State != TextState::Input) return true;
  int c = PeekByte(f);
  if (c == kCtrlZ) f.SawEndMark = true;
  return c < 0 || c == kCtrlZ;
}

void WriteText(SharedText& f, std::string_view text) {
  if (f.State != TextState::Output) {
    NoteError(f, f.State == TextState::Closed ? kNotOpen : kNotOpenForOutput);
    return;
  }
  for (char c : text) {
    f.Buffer[f.BufferPos++] = static_cast<uint8_t>(c);
    if (f.BufferPos == f.Buffer.size()) EmptyBuffer(f);
  }
}

void WriteLine(SharedText& f, std::string_view text) {
  WriteText(f, text);
  WriteText(f, "\r\n");
}

int Close(FileState& fs, SharedText& f) {
  const bool wasOpen = f.State != TextState::Closed;
  if (f.State == TextState::Output) EmptyBuffer(f);
  if (f.Handle.IsOpen()) dos::Close(f.Handle);
  f.State = TextState::Closed;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  SetShareMode(fs, ShareMode::ReadWriteCompat);
  return wasOpen ? f.IoError : 0;
}

int SeekToTextEnd(dos::File& file) {
  int64_t size = 0;
  if (int rc = dos::SeekEnd(file, size)) return rc;
  int64_t p = size - 1;
  if (p < 0) return dos::kOk;  // empty: stays at 0
  p &= ~int64_t{kTextBufferSize - 1};  // start of the last 128-byte block
  if (int rc = dos::Seek(file, p)) return rc;
  uint8_t block[kTextBufferSize];
  size_t n = 0;
  int rc = dos::Read(file, block, sizeof block, n);
  if (rc != dos::kOk) {
    dos::Seek(file, size);  // never write over text we could not look at
    return rc;
  }
  for (size_t i = 0; i < n && block[i] != kCtrlZ; ++i) ++p;
  return dos::Seek(file, p);
}

}  // namespace vosk
