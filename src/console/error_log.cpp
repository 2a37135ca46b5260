/*
 * Repeats file operations within a timeout, reports a failure that outlasts it on screen and in
 * ERROR.LOG, then ends the program. It also rolls back half-made changes at start-up and shows
 * waits for held files on the bottom screen row. IoRetryCheck and IoRetryTimedOut share the clock
 * in con.ioRetryStartMs, so a call with timeout 0 must start it first. BottomRowHolds keeps the
 * row it covers until Settled puts it back.
 */
#include "console/error_log.hpp"

#include <string>

#include "console/chooser.hpp"
#include "console/file_helpers.hpp"
#include "console/exit_handler.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"
#include "fileio/write_path.hpp"
#include "platform/program_end.hpp"

namespace vosk {

// Error 0 is never lasting; for any other error only dos::LastCause decides, not the number
// itself.
bool IsLastingFailure(int error) {
  if (error == 0) return false;
  const dos::Cause cause = dos::LastCause();
  return cause == dos::Cause::NoPermission || cause == dos::Cause::ReadOnlyFs || cause == dos::Cause::DiskFull;
}

bool IoRetryTimedOut(Console& con, int32_t timeout) {
  // The timeout is in hundredths and the clock in milliseconds, hence the factor 10: a timeout of
  // 300 runs out after 3000 ms. int64_t keeps the product from overflowing.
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
  // A separator is added only when missing, so "/games" and "/games/" both give
  // "/games/ERROR.LOG"; an empty gameDir leaves the bare name.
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

void BottomRowHolds::Show(std::string_view text, uint8_t attr) {
  TextScreen& s = con_.screen;
  // The row is saved only on the first Show of a wait, so later messages cannot overwrite the
  // original cells that Settled restores.
  if (!showing_)
    for (int x = 1; x <= TextScreen::kCols; ++x) saved_[static_cast<size_t>(x - 1)] = s.At(x, TextScreen::kRows);
  showing_ = true;
  for (int x = 1; x <= TextScreen::kCols; ++x) {
    const size_t i = static_cast<size_t>(x - 1);
    s.At(x, TextScreen::kRows) = Cell{i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '}, attr};
  }
}

void BottomRowHolds::Waiting(std::string_view name) {
  std::string text = "Waiting for ";
  text.append(name).append(", in use by another program...");
  Show(text, 0x1E);
}

bool BottomRowHolds::WaitAgain(std::string_view name) {
  // The question must be read whole: a name too long for the row loses its
  // directory, then its start.
  constexpr std::string_view kAsk = " is in use by another program.  R to wait again, any other key to stop.";
  constexpr size_t kRoom = TextScreen::kCols - kAsk.size();
  std::string_view shown = name;
  if (shown.size() > kRoom && shown.find_last_of("\\/") != std::string_view::npos)
    shown.remove_prefix(shown.find_last_of("\\/") + 1);
  std::string text;
  // With a kRoom of 10, "MAIL/IGM2.DAT" first loses "MAIL/", giving 8 characters that fit. A
  // 15-character name without a separator becomes "..." plus its last 7 characters, exactly 10 in
  // all.
  if (shown.size() > kRoom) text.append("...").append(shown.substr(shown.size() - (kRoom - 3)));
  else text.append(shown);
  text.append(kAsk);
  Show(text, 0x4F);
  uint8_t key = ReadKey(con_);
  // An extended key's scan code is read as well, so it cannot reach the next reader, and the key
  // stops the wait.
  if (key == 0) {
    ReadKey(con_);
    return false;
  }
  if (key != 'R' && key != 'r') return false;
  Waiting(name);
  return true;
}

void BottomRowHolds::Settled() {
  if (!showing_) return;
  for (int x = 1; x <= TextScreen::kCols; ++x)
    con_.screen.At(x, TextScreen::kRows) = saved_[static_cast<size_t>(x - 1)];
  showing_ = false;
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
