// A record file as the trader editors page through it.  While a record is on
// screen the file stays open for reading and denies nothing, so a running
// game can go on writing.  The record's bytes as read are kept; leaving the
// record (], [, Q) closes the file and merges the sysop's changes into the
// record as the file holds it then, field by field, in one transaction: a
// field the sysop did not change keeps whatever the game wrote meanwhile, a
// field the sysop changed takes the sysop's value, and a record left
// unchanged is not written at all.  Every open, read and write waits while
// another program holds the file; a sysop who stops waiting ends the program
// as run-time error 5.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/screen_writer.hpp"
#include "config/write_back.hpp"
#include "data/game.hpp"
#include "data/record_file.hpp"
#include "data/trader_records.hpp"
#include "fileio/retry.hpp"
#include "fileio/write_path.hpp"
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
    const int rc =
        RetryWhileLocked(game_.files, Name(), [&] { return dos::ReadRecord(file_, image.data(), image.size()); });
    if (rc != dos::kOk) Halt();
    record_.Bytes() = image;
    base_.Bytes() = image;
    return true;
  }

  // Merges the sysop's changes to the buffer into record n.  False when the
  // file has gone (the not-found screen has been shown).  A file still held
  // when the sysop stops waiting, or one that may not be written, ends the
  // program as run-time error 5; any other failure is shown, naming the file
  // and why, and halts.
  bool WriteBack(int n) {
    Close();
    WriteTransaction tx(game_.files, game_.programDir);
    QueueRecordMerge(tx, path_, int64_t{n} - 1, base_, record_);
    const int rc = tx.Commit();
    if (rc == dos::kFileNotFound || rc == dos::kPathNotFound) {
      failures_.notFoundOnWrite();
      return false;
    }
    if (rc != dos::kOk) {
      // A hold the sysop stopped waiting for, or a file that may not be
      // written, ends the program naming it (run-time error 5); any other
      // failure (a full disk) is named, then halts.
      if (rc == dos::kAccessDenied) throw WriteFailed{{rc}, tx.FailedFile(), tx.FailedReason()};
      ColorWriteLn(con_, WriteFailureText(tx.FailedFile(), tx.FailedReason()));
      Halt();
    }
    base_ = record_;
    return true;
  }

  // The buffer was just read from the file some other way (a search): it is
  // the record as read from now on.
  void Adopt() { base_ = record_; }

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
  std::string Name() const { return DosNameIn(game_, path_); }

  // False when the file cannot be opened at all.  A file still held when the
  // sysop stops waiting ends the program as run-time error 5.
  bool Open(ShareMode kind) {
    SetShareMode(game_.files, kind);
    const int rc = RetryWhileLocked(game_.files, Name(), [&] { return OpenRecordFile(game_.files, path_, file_); });
    if (rc == dos::kAccessDenied) throw RunError{rc};
    return rc == dos::kOk;
  }

  void Seek(int n) { CheckDosResult(dos::SeekRecord(file_, int64_t{n} - 1, Record::kSize)); }

  [[noreturn]] void Halt() {
    dos::Close(file_);
    ColorWriteLn(con_, failures_.readError);
    ColorWriteLn(con_, "Halting!!!");
    throw ProgramStop{0};
  }

  Console& con_;
  Game& game_;
  std::string path_;
  Record& record_;
  Failures failures_;
  dos::File file_;
  int count_ = 0;
  Record base_;  // the record as read, before the sysop's edits
};

}  // namespace vosk
