/*
 * Maps the five open kinds to DOS open-mode bytes and keeps FileState's DefaultOpenMode and
 * LastDosError current around record-file opens and creates.
 */
#include "fileio/file_state.hpp"

namespace vosk {

int OpenModeFor(int kind, int dosMajorVersion) {
  static constexpr uint8_t kDos2[5] = {0x00, 0x01, 0x02, 0x00, 0x01};
  static constexpr uint8_t kDos3[5] = {0x20, 0x11, 0x02, 0x40, 0x41};
  if (kind < 0 || kind > 4) return -1;
  // Example: kind 3 picks 0x00 when DosMajorVersion is 2 and 0x40 when it is 7.
  return dosMajorVersion < 3 ? kDos2[kind] : kDos3[kind];
}

void SetShareMode(FileState& fs, int kind) {
  int mode = OpenModeFor(kind, fs.DosMajorVersion);
  if (mode >= 0) fs.DefaultOpenMode = static_cast<uint8_t>(mode);
}

void SetShareMode(FileState& fs, ShareMode kind) { SetShareMode(fs, static_cast<int>(kind)); }

int OpenRecordFile(FileState& fs, std::string_view path, dos::File& file) {
  // Cleared first, so a successful open leaves 0 rather than an older error.
  fs.LastDosError = 0;
  int rc = dos::OpenExisting(path, fs.DefaultOpenMode, file);
  if (rc != dos::kOk) fs.LastDosError = static_cast<uint16_t>(rc);
  return rc;
}

int CreateRecordFile(FileState& fs, std::string_view path, dos::File& file) {
  int rc = dos::Create(path, file);
  if (rc != dos::kOk) fs.LastDosError = static_cast<uint16_t>(rc);
  return rc;
}

}  // namespace vosk
