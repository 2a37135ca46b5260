#include "console/file_helpers.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "fileio/replace_file.hpp"
#include "fileio/shared_text.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {

bool FileExists(FileState& fs, std::string_view name) {
  SetShareMode(fs, ShareMode::ReadDenyNone);
  dos::File f;
  const uint8_t mode = fs.DosMajorVersion >= 3 ? dos::ModeByte(dos::Access::Read, dos::Sharing::DenyNone) : 0;
  return dos::OpenExisting(name, mode, f) == dos::kOk;
}

void DeleteIfExists(FileState& fs, std::string_view name) {
  if (FileExists(fs, name)) dos::Delete(name);
}

int CopyFileBytes(FileState& fs, std::string_view source, std::string_view destination) {
  if (source == destination) return kCopySameName;
  dos::File in;
  const uint8_t mode = fs.DosMajorVersion >= 3 ? dos::ModeByte(dos::Access::Read, dos::Sharing::DenyWrite) : 0;
  if (dos::OpenExisting(source, mode, in) != dos::kOk) return kCopyNoSource;

  int runError = 0;
  bool shortWrite = false;
  const int rc = ReplaceFileWith(destination, [&](dos::File& out) -> int {
    std::array<char, 2048> block;
    for (;;) {
      size_t got = 0;
      if (int e = dos::Read(in, block.data(), block.size(), got); e != dos::kOk) {
        runError = dos::kReadFault;
        return e;
      }
      if (got == 0) return dos::kOk;
      // A full disk takes fewer bytes than it was given: that is a block not
      // written whole, which the caller hears about; any other failure to
      // write is a run-time error.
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
  });
  if (runError != 0) throw RunError{runError};
  if (shortWrite) return kCopyShortWrite;
  return rc == dos::kOk ? kCopied : kCopyNoDestination;
}

void AppendLine(FileState& fs, std::string_view line, std::string_view name) {
  SharedText f;
  AssignShared(f, name);
  const int rc = FileExists(fs, name) ? Append(fs, f) : Create(fs, f);
  if (rc != 0) return;
  WriteLine(f, line);
  Close(fs, f);
}

std::string ProgramDirOf(std::string_view fullPath, std::string_view programName) {
  std::string dir(fullPath.substr(0, fullPath.size() >= programName.size() ? fullPath.size() - programName.size() : 0));
  if (dir.empty() || dir.back() != '\\') dir.push_back('\\');
  return dir;
}

std::string CurrentGameDir() {
  std::string buf(PATH_MAX, '\0');
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "./";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  if (buf.empty() || buf.back() != '/') buf.push_back('/');
  return buf;
}

}  // namespace vosk
