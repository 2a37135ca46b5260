#include "console/error_log.hpp"

#include <string>

#include "console/file_helpers.hpp"
#include "console/exit_handler.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "platform/program_end.hpp"

namespace vosk {

bool IoRetryCheck(Console& con, FileState& fs, int32_t timeout, int32_t error, std::string_view name) {
  Machine& m = con.machine;
  if (timeout == 0) {
    con.ioRetryStartMs = m.MonotonicMs();
    return false;
  }
  if (error == 0) return true;
  if (m.MonotonicMs() - con.ioRetryStartMs <= int64_t{timeout} * 10) {
    m.Delay(kIoRetryPauseMs);
    return false;
  }
  PlainWriteLn(con);
  const std::string message = "  `bERROR`8 `%" + LongToStr(error) + " `9with file `!" + std::string(name) +
                              " `9" + RunErrorText(error);
  PlainReportLine(con, StripCodes(message));
  AppendLine(fs, StripCodes(TimeStamp(m)) + " " + StripCodes(message), "ERROR.LOG");
  throw ProgramStop{0};
}

}  // namespace vosk
