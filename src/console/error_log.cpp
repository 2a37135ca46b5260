#include "console/error_log.hpp"

#include <string>

#include "console/file_helpers.hpp"
#include "console/exit_handler.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "fileio/write_path.hpp"
#include "platform/program_end.hpp"

namespace vosk {

bool IsLastingFailure(int error) {
  if (error == 0) return false;
  const dos::Cause cause = dos::LastCause();
  return cause == dos::Cause::NoPermission || cause == dos::Cause::ReadOnlyFs || cause == dos::Cause::DiskFull;
}

bool IoRetryTimedOut(Console& con, int32_t timeout) {
  return con.machine.MonotonicMs() - con.ioRetryStartMs > int64_t{timeout} * 10;
}

void IoRetryReport(Console& con, FileState& fs, int32_t error, std::string_view name, bool lasting) {
  std::string message = "  `bERROR`8 `%";
  message.append(LongToStr(error)).append(" `9with file `!").append(name).append(" `9").append(RunErrorText(error));
  if (lasting) message.append(" (").append(dos::CauseText(dos::LastCause())).append(")");
  PlainWriteLn(con);
  PlainWriteLn(con, StripCodes(message));
  AppendLine(fs, StripCodes(TimeStamp(con.machine)) + " " + StripCodes(message), "ERROR.LOG");
  throw ProgramStop{0};
}

void RollBackUnfinishedChanges(FileState& fs, std::string_view gameDir) {
  std::vector<std::string> rolledBack;
  const int rc = RecoverJournals(fs, gameDir, rolledBack);
  std::string log(gameDir);
  if (!log.empty() && log.back() != '/') log.push_back('/');
  log.append("ERROR.LOG");
  for (const std::string& name : rolledBack)
    AppendLine(fs, StripCodes(TimeStamp(fs.machine)) + " Rolled back an unfinished change of " + name, log);
  if (rc != dos::kOk) {
    AppendLine(fs, StripCodes(TimeStamp(fs.machine)) + " Could not roll back an unfinished change: " +
                   RunErrorText(rc), log);
    throw RunError{rc};
  }
}

bool IoRetryCheck(Console& con, FileState& fs, int32_t timeout, int32_t error, std::string_view name) {
  Machine& m = con.machine;
  if (timeout == 0) {
    con.ioRetryStartMs = m.MonotonicMs();
    return false;
  }
  if (error == 0) return true;
  if (!IoRetryTimedOut(con, timeout)) {
    m.Delay(kIoRetryPauseMs);
    return false;
  }
  IoRetryReport(con, fs, error, name);
}

}  // namespace vosk
