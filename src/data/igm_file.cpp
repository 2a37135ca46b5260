/*
 * Reads, counts and writes the per-planet IGM lists, which are CR LF text lines of three
 * "|"-separated fields. Reading goes through the shared text driver with lock retries and fills at
 * most kIgmSlotCount slots. Writes are queued into a WriteTransaction, either as a whole-file
 * replace or as a one-line append, and then committed. The Queue functions let a caller put
 * several such steps into one commit.
 */
#include "data/igm_file.hpp"

#include "console/file_helpers.hpp"
#include "console/text_helpers.hpp"
#include "fileio/retry.hpp"
#include "fileio/shared_text.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

// Takes list field n and cuts it to max characters; a shorter field comes back unchanged.
std::string Field(std::string_view line, int n, size_t max) {
  std::string f = ListField(line, n);
  if (f.size() > max) f.resize(max);
  return f;
}

// Opens an existing list for reading; a node holding it in a deny-read mode
// is waited for like any record file.
void OpenForReading(FileState& fs, SharedText& f, std::string_view name) {
  AssignShared(f, name);
  const int rc = RetryWhileLocked(fs, name, [&] { return OpenRead(fs, f); });
  if (rc != 0) throw RunError{rc};
}

void CloseRead(FileState& fs, SharedText& f) {
  if (const int rc = Close(fs, f); rc != 0) throw RunError{rc};
}

}  // namespace

std::string IgmFileName(int32_t planet) { return "MAIL\\IGM" + std::to_string(planet) + ".DAT"; }

std::string IgmLine(const IgmSlot& slot) { return slot.Name + "|" + slot.Path + "|" + slot.Special; }

IgmSlot ParseIgmLine(std::string_view line) {
  IgmSlot slot{Field(line, 1, kIgmNameMax), Field(line, 2, kIgmPathMax), Field(line, 3, kIgmSpecialMax)};
  if (ListField(line, 3) == ListField(line, 2)) slot.Special.clear();
  return slot;
}

void ReadIgmSlots(FileState& fs, std::string_view name, IgmSlots& slots) {
  // The slots are cleared first, so entries from an earlier read never survive a missing or short
  // file.
  slots = IgmSlots{};
  if (!FileExists(fs, name)) return;
  SharedText f;
  OpenForReading(fs, f, name);
  int filled = 0;
  while (filled < kIgmSlotCount && !Eof(f)) {
    const std::string line = ReadLine(f);
    // A blank line uses no slot, so slot k holds the k-th non-empty line.
    if (line.empty()) continue;
    slots[static_cast<size_t>(filled++)] = ParseIgmLine(line);
  }
  CloseRead(fs, f);
  // This runs after the close, so a file holding only blank lines is deleted once it is no longer
  // open here.
  if (filled == 0) DeleteIfExists(fs, name);
}

void QueueIgmRewrite(WriteTransaction& tx, std::string_view name, const IgmSlots& slots) {
  std::string content;
  for (const IgmSlot& slot : slots) {
    // Empty slots write no line, so a rewrite packs the filled slots together; for example, slots
    // 1 and 3 filled give a two-line file.
    if (slot.IsEmpty()) continue;
    content += IgmLine(slot);
    content += "\r\n";
  }
  tx.Replace(std::string(name), std::move(content));
}

void QueueIgmAppend(WriteTransaction& tx, std::string_view name, const IgmSlot& slot) {
  tx.AppendLine(std::string(name), IgmLine(slot));
}

void RewriteIgmFile(FileState& fs, std::string_view name, const IgmSlots& slots) {
  WriteTransaction tx(fs, "");
  QueueIgmRewrite(tx, name, slots);
  // As after any text file's open and close, record opens that follow take
  // the compatibility mode unless their caller selects another.
  SetShareMode(fs, ShareMode::ReadWriteCompat);
  CommitOrThrow(tx);
}

void AppendIgmLine(FileState& fs, std::string_view name, const IgmSlot& slot) {
  WriteTransaction tx(fs, "");
  QueueIgmAppend(tx, name, slot);
  SetShareMode(fs, ShareMode::ReadWriteCompat);
  CommitOrThrow(tx);
}

int CountIgmLines(FileState& fs, std::string_view name) {
  if (!FileExists(fs, name)) return 0;
  SharedText f;
  OpenForReading(fs, f, name);
  int count = 0;
  // The do-while reads one line before Eof is ever tested, which is how a 0-byte file counts 1.
  do {
    ReadLine(f);
    ++count;
  } while (!Eof(f));
  CloseRead(fs, f);
  return count;
}

}  // namespace vosk
