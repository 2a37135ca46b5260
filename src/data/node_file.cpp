/*
 * Reads and writes the 16 fixed lines of a NODEn.DAT and fills in the defaults for a new node.
 * Lines are addressed 1 to 16 through NodeLines' checked operator[]. Reads go through the shared
 * text driver with lock retries. Writes build the whole file text and queue it as one replace in a
 * WriteTransaction.
 */
#include "data/node_file.hpp"

#include "fileio/retry.hpp"
#include "fileio/shared_text.hpp"
#include "platform/program_end.hpp"

namespace vosk {
namespace {

constexpr int kRangeCheck = 201;

// Maps line numbers 1 to 16 onto array indexes 0 to 15. For example, 16 gives 15, while 0 or 17
// gives run-time error 201.
int Index(int n) {
  if (n < 1 || n > kNodeLineCount) throw RunError{kRangeCheck};
  return n - 1;
}

// Lines 2 to 16 of a node made from nothing.
constexpr std::array<std::string_view, kNodeLineCount - 1> kDefaultLines = {
    "BBSNAME A Pretty Cool BBS",
    "BBSTYPE QBBS",
    ";COMPORT 0",
    ";FOSSIL",
    "LOCKBAUD 0",
    "STATUS ON",
    "STATFORE 3",
    "STATBACK 7",
    ";COLOR1",
    ";NODIRECT",
    ";UNUSED",
    "BBSDROP C:\\BBS",
    ";UNUSED",
    ";UNUSED",
    ";UNUSED",
};

}  // namespace

std::string& NodeLines::operator[](int n) { return lines[Index(n)]; }
const std::string& NodeLines::operator[](int n) const { return lines[Index(n)]; }

std::string NodeFileName(int32_t node) { return "NODE" + std::to_string(node) + ".DAT"; }

std::string NodeHeader(int32_t node) {
  return "**Morrow's Node Data System, for node " + std::to_string(node);
}

void ReadNodeFile(FileState& fs, std::string_view programDir, int32_t node, NodeLines& lines) {
  SharedText f;
  // The open uses programDir plus the name, while RetryWhileLocked is passed only the bare file
  // name.
  AssignShared(f, std::string(programDir) + NodeFileName(node));
  if (int rc = RetryWhileLocked(fs, NodeFileName(node), [&] { return OpenRead(fs, f); }); rc != 0)
    throw RunError{rc};
  // All 16 lines are always read, each limited to kNodeLineLength characters.
  for (std::string& line : lines.lines) line = ReadLine(f, kNodeLineLength);
  if (int rc = Close(fs, f); rc != 0) throw RunError{rc};
}

void QueueNodeFile(WriteTransaction& tx, std::string_view programDir, int32_t node, const NodeLines& lines) {
  std::string content;
  for (const std::string& line : lines.lines) {
    // Appending with a count cuts a longer line to 50 characters and takes a shorter line whole.
    content.append(line, 0, kNodeLineLength);
    content.append("\r\n");
  }
  tx.Replace(std::string(programDir) + NodeFileName(node), std::move(content));
}

void WriteNodeFile(FileState& fs, std::string_view programDir, int32_t node, const NodeLines& lines) {
  WriteTransaction tx(fs, std::string(programDir));
  QueueNodeFile(tx, programDir, node, lines);
  // As after any open and close of a text file, the next open of a record
  // file takes the compatibility mode unless its caller selects another.
  SetShareMode(fs, ShareMode::ReadWriteCompat);
  CommitOrThrow(tx);
}

void SetNodeDefaults(NodeLines& lines) {
  for (int n = 2; n <= kNodeLineCount; ++n) lines[n] = kDefaultLines[static_cast<size_t>(n - 2)];
}

}  // namespace vosk
