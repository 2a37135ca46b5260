// A record file as the trader editors page through it.  While a record is on
// screen the file stays open for reading and denies nothing, so a running
// game can go on writing; leaving the record (], [, Q) closes it and writes
// the whole record back through one write-exclusive open of its own.  Every
// open, read and write is retried while another node holds the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "console/exit_handler.hpp"
#include "console/screen_writer.hpp"
#include "data/game.hpp"
#include "fileio/retry.hpp"
#include "platform/dos_file.hpp"
#include "platform/program_end.hpp"

namespace vosk {

template <class Record>
class RecordPager {
 public:
  struct Failures {
    // The editor's not-found screens: the file cannot be opened to read a
    // record, or to write one back (the changes are then lost).
    std::function<void()> notFoundOnRead;
    std::function<void()> notFoundOnWrite;
    // The first of the two lines that end the program when a record cannot
    // be read or written; "Halting!!!" follows.
    std::string readError;
  };

  RecordPager(Console& con, Game& game, std::string path, Record& record, Failures failures)
      : con_(con), game_(game), path_(std::move(path)), record_(record), failures_(std::move(failures)) {}

  // Opens the file for reading, takes the number of records and reads record
  // n into the buffer; the file stays open.  False when the file cannot be
  // opened (the not-found screen has been shown).
  bool Load(int n) {
    if (!OpenForReading()) return false;
    int64_t records = 0;
    CheckDosResult(dos::RecordCount(file_, Record::kSize, records));
    count_ = static_cast<int>(records);
    Seek(n);
    typename Record::Image image;
    const int rc = RetryWhileLocked(game_.files, [&] { return dos::ReadRecord(file_, image.data(), image.size()); });
    if (rc != dos::kOk) Halt();
    record_.Bytes() = image;
    return true;
  }

  // Writes the buffer back as record n.  False when the file has gone (the
  // not-found screen has been shown).
  bool WriteBack(int n) {
    Close();
    if (!Open(ShareMode::WriteExclusive)) {
      failures_.notFoundOnWrite();
      return false;
    }
    Seek(n);
    const auto& bytes = record_.Bytes();
    const int rc = RetryWhileLocked(game_.files, [&] { return dos::WriteRecord(file_, bytes.data(), bytes.size()); });
    if (rc != dos::kOk) Halt();
    CheckDosResult(dos::Close(file_));
    return true;
  }

  // Writes record n back and loads the next (delta 1) or the previous (delta
  // -1), wrapping around at the ends.  False when the file has gone.
  bool Step(int& n, int delta) {
    if (!WriteBack(n)) return false;
    n += delta;
    if (n > count_) n = 1;
    if (n < 1) n = count_;
    return Load(n);
  }

  // Closes the file, for a sub-screen that opens it on its own, and opens it
  // again for reading afterwards without reading the record again.
  void Close() { CheckDosResult(dos::Close(file_)); }
  bool OpenForReading() {
    if (Open(ShareMode::ReadDenyNone)) return true;
    failures_.notFoundOnRead();
    return false;
  }

  // The number of records at the most recent load.
  int Count() const { return count_; }

 private:
  static constexpr int kFileNotOpen = 103;

  // False when the file cannot be opened at all.  A sharing conflict that
  // outlasts the wait leaves the file closed: a run-time error.
  bool Open(ShareMode kind) {
    SetShareMode(game_.files, kind);
    const int rc = RetryWhileLocked(game_.files, [&] { return OpenRecordFile(game_.files, path_, file_); });
    if (rc != dos::kOk && rc != dos::kAccessDenied) return false;
    if (!file_.IsOpen()) throw RunError{kFileNotOpen};
    return true;
  }

  void Seek(int n) { CheckDosResult(dos::SeekRecord(file_, int64_t{n} - 1, Record::kSize)); }

  [[noreturn]] void Halt() {
    dos::Close(file_);
    ReportLine(con_, failures_.readError);
    ReportLine(con_, "Halting!!!");
    throw ProgramStop{0};
  }

  Console& con_;
  Game& game_;
  std::string path_;
  Record& record_;
  Failures failures_;
  dos::File file_;
  int count_ = 0;
};

}  // namespace vosk
