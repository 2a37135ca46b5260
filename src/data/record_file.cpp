#include "data/record_file.hpp"

#include "console/file_helpers.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {

int64_t AppendRecordBytes(FileState& fs, std::string_view path, const uint8_t* bytes, size_t size) {
  dos::File f;
  int64_t index = 0;
  if (!FileExists(fs, path)) {
    CheckDosResult(CreateRecordFile(fs, path, f));
  } else {
    SetShareMode(fs, ShareMode::WriteExclusive);
    CheckDosResult(OpenRecordFile(fs, path, f));
    CheckDosResult(dos::RecordCount(f, size, index));
  }
  CheckDosResult(dos::SeekRecord(f, index, size));
  CheckDosResult(dos::WriteRecord(f, bytes, size));
  CheckDosResult(dos::Close(f));
  return index;
}

}  // namespace vosk
