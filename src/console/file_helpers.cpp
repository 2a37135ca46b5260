/*
 * Answers whole-file questions on DOS names: whether a file is there, deleting it, copying its
 * bytes, appending one line, and finding the program and game directories. Opens pick their
 * sharing mode from fs.DosMajorVersion, and most are wrapped in RetryWhileLocked so a file held by
 * another program is waited for. Outcomes a caller can act on come back as FilePresence or
 * CopyResult values; other failures throw RunError or WriteFailed. The ReadDenyNone share mode
 * selected here stays set in fs for later opens.
 */
#include "console/file_helpers.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "fileio/replace_file.hpp"
#include "fileio/retry.hpp"
#include "fileio/shared_text.hpp"
#include "fileio/write_path.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {

namespace {

int TryOpenForReading(FileState& fs, std::string_view name) {
  dos::File f;
  // Below DOS 3 the mode byte is 0, with no sharing bits; from DOS 3 on the open lets other
  // programs read and write the file meanwhile.
  const uint8_t mode = fs.DosMajorVersion >= 3 ? dos::ModeByte(dos::Access::Read, dos::Sharing::DenyNone) : 0;
  return dos::OpenExisting(name, mode, f);
}

// Only these two codes mean absence; any other failure, such as a sharing conflict, means the file
// is there.
bool NotThere(int rc) { return rc == dos::kFileNotFound || rc == dos::kPathNotFound; }

// The source is opened deny-write so no other program can change it while it is being copied.
int CopyBytes(FileState& fs, std::string_view source, std::string_view destination, ReplaceMode replace) {
  if (source == destination) return kCopySameName;
  dos::File in;
  const uint8_t mode = fs.DosMajorVersion >= 3 ? dos::ModeByte(dos::Access::Read, dos::Sharing::DenyWrite) : 0;
  if (RetryWhileLocked(fs, source, [&] { return dos::OpenExisting(source, mode, in); }) != dos::kOk)
    return kCopyNoSource;

  // These flags carry the cause out of the nested lambdas, because rc alone cannot tell a full
  // disk from any other write failure.
  int runError = 0;
  bool shortWrite = false;
  const int rc = RetryWhileLocked(fs, destination, [&] {
    const int r = ReplaceFileWith(
        destination,
        [&](dos::File& out) -> int {
          std::array<char, 2048> block;
          // The writer may be called again by the retry, so each attempt rewinds the source and
          // copies from its first byte.
          if (int e = dos::Seek(in, 0); e != dos::kOk) {
            runError = dos::kReadFault;
            return e;
          }
          for (;;) {
            size_t got = 0;
            if (int e = dos::Read(in, block.data(), block.size(), got); e != dos::kOk) {
              runError = dos::kReadFault;
              return e;
            }
            if (got == 0) return dos::kOk;
            // A full disk takes fewer bytes than it was given: that is a
            // block not written whole, which the caller hears about; any
            // other failure to write is a run-time error.
            for (size_t done = 0; done < got;) {
              const ssize_t put = ::write(out.Descriptor(), block.data() + done, got - done);
              if (put < 0 && errno == EINTR) continue;
              if (put == 0 || (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))) {
                shortWrite = true;
                return dos::kWriteFault;
              }
              if (put < 0) {
                runError = dos::kWriteFault;
                return dos::kWriteFault;
              }
              done += static_cast<size_t>(put);
            }
          }
        },
        replace);
    // Because the mapped code is not kOk, an existing destination ends as kCopyNoDestination.
    return r == kFileExists ? dos::kFileNotFound : r;  // not retried: it stays there
  });
  // A read or write run error is checked before the full disk, so it wins even when both flags are
  // set.
  if (runError != 0) throw RunError{runError};
  if (shortWrite) return kCopyShortWrite;
  return rc == dos::kOk ? kCopied : kCopyNoDestination;
}

}  // namespace

FilePresence LookForFile(FileState& fs, std::string_view name) {
  SetShareMode(fs, ShareMode::ReadDenyNone);
  const int rc = TryOpenForReading(fs, name);
  if (rc == dos::kOk) return FilePresence::Present;
  // A sharing conflict gives Held at once; there is no retry here.
  return NotThere(rc) ? FilePresence::Absent : FilePresence::Held;
}

bool FileExists(FileState& fs, std::string_view name) {
  SetShareMode(fs, ShareMode::ReadDenyNone);
  const int rc = RetryWhileLocked(fs, name, [&] { return TryOpenForReading(fs, name); });
  if (rc == dos::kOk) return true;
  if (NotThere(rc)) return false;
  throw RunError{rc};
}

void DeleteIfExists(FileState& fs, std::string_view name) {
  if (!FileExists(fs, name)) return;
  // A file that vanishes between the check and the delete counts as deleted.
  const int rc = RetryWhileLocked(fs, name, [&] { return dos::Delete(name); });
  if (rc != dos::kOk && !NotThere(rc)) throw RunError{rc};
}

int CopyFileBytes(FileState& fs, std::string_view source, std::string_view destination) {
  // The whole source is read into memory and closed at the end of the block, so it is no longer
  // open while the transaction writes the destination.
  if (source == destination) return kCopySameName;
  std::string content;
  {
    dos::File in;
    const uint8_t mode = fs.DosMajorVersion >= 3 ? dos::ModeByte(dos::Access::Read, dos::Sharing::DenyWrite) : 0;
    if (RetryWhileLocked(fs, source, [&] { return dos::OpenExisting(source, mode, in); }) != dos::kOk)
      return kCopyNoSource;
    std::array<char, 2048> block;
    for (;;) {
      size_t got = 0;
      if (dos::Read(in, block.data(), block.size(), got) != dos::kOk) throw RunError{dos::kReadFault};
      if (got == 0) break;
      content.append(block.data(), got);
    }
  }
  WriteTransaction tx(fs, "");
  tx.Replace(std::string(destination), std::move(content));
  switch (tx.Commit()) {
    case dos::kOk: return kCopied;
    case dos::kAccessDenied:
    case dos::kFileNotFound:
    case dos::kPathNotFound: return kCopyNoDestination;
    case dos::kWriteFault:
      // Only a write fault whose reason is the disk-full text becomes kCopyShortWrite; any other
      // reason falls through and ends the program.
      if (tx.FailedReason() == dos::CauseText(dos::Cause::DiskFull)) return kCopyShortWrite;
      [[fallthrough]];
    default: throw WriteFailed{{dos::kWriteFault}, tx.FailedFile(), tx.FailedReason()};
  }
}

int CopyToNewFile(FileState& fs, std::string_view source, std::string_view destination) {
  return CopyBytes(fs, source, destination, ReplaceMode::CreateOnly);
}

void AppendLine(FileState& fs, std::string_view line, std::string_view name) {
  SharedText f;
  AssignShared(f, name);
  // Appending opens the file when it is there and creates it only when it is
  // not; a file held by another program is waited for and never made anew.
  SetShareMode(fs, ShareMode::ReadDenyNone);
  // A nonzero result after the retries skips the write silently.
  if (RetryWhileLocked(fs, name, [&] { return Append(fs, f); }) != 0) return;
  WriteLine(f, line);
  Close(fs, f);
}

std::string ProgramDirOf(std::string_view fullPath, std::string_view programName) {
  // For example, "C:\VOSK\VOSKSET.EXE" with "VOSKSET.EXE" keeps the first 8 characters,
  // "C:\VOSK\"; a path shorter than the name leaves an empty string, which becomes "\".
  std::string dir(fullPath.substr(0, fullPath.size() >= programName.size() ? fullPath.size() - programName.size() : 0));
  if (dir.empty() || dir.back() != '\\') dir.push_back('\\');
  return dir;
}

std::string CurrentGameDir() {
  std::string buf(PATH_MAX, '\0');
  // ERANGE means the buffer was too small, so it is doubled and tried again; any other failure
  // falls back to the relative "./".
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "./";
    buf.resize(buf.size() * 2);
  }
  // The buffer is still PATH_MAX long or more, so it is cut at the terminating NUL.
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  if (buf.empty() || buf.back() != '/') buf.push_back('/');
  return buf;
}

}  // namespace vosk
