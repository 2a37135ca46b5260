// MAIL\IGMn.DAT: the in-game modules (IGMs) installed on planet n, one text
// line each, three fields separated by "|":
//
//   name (kept up to 40 characters) | path (50) | special (40)
//
// The special field says how the game's statistics list the IGM: empty =
// normally, "NOLOCATION" = name but not location, "NOSHOW" = not at all.  A
// line is written as name|path|special and ends in CR LF.
//
// In memory a planet's file is 8 slots; a slot with an empty name is empty.
// Lines after the eighth filled slot are not read, and a rewrite drops them.
// The MAIL directory belongs to the game's installation and is never created
// here; its name and the file's are found case-insensitively.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fileio/file_state.hpp"
#include "fileio/write_path.hpp"

namespace vosk {

inline constexpr int kIgmSlotCount = 8;
inline constexpr size_t kIgmNameMax = 40;
inline constexpr size_t kIgmPathMax = 50;
inline constexpr size_t kIgmSpecialMax = 40;

inline constexpr std::string_view kIgmNoLocation = "NOLOCATION";
inline constexpr std::string_view kIgmNoShow = "NOSHOW";

struct IgmSlot {
  std::string Name;
  std::string Path;
  std::string Special;

  bool IsEmpty() const { return Name.empty(); }
  bool operator==(const IgmSlot&) const = default;
};

// Slot k (1 to 8) is element k - 1.
using IgmSlots = std::array<IgmSlot, kIgmSlotCount>;

// "MAIL\IGM" + n + ".DAT", n in decimal without leading zeros.
std::string IgmFileName(int32_t planet);

// One slot's line without its line end: Name|Path|Special.
std::string IgmLine(const IgmSlot& slot);

// The slot a non-empty line fills: the three list fields cut to 40, 50 and
// 40 characters; a special field equal to the path is made empty (a line
// ending in "|" right after the path gives the path again as field 3).  The
// two are compared before they are cut, so a path longer than 40 characters
// with no special field does not come back with its first 40 characters as
// one.
IgmSlot ParseIgmLine(std::string_view line);

// Empties the slots and fills them from the file `name`, skipping empty
// lines, until 8 are filled or the text ends.  A missing file leaves them
// empty; a file that filled no slot is deleted.  A file held by a game node is
// waited for (10 seconds); a failure to open it after that, or to read or
// close it, ends the program as a run-time error.
void ReadIgmSlots(FileState& fs, std::string_view name, IgmSlots& slots);

// Gives the file `name` the lines of the filled slots, in slot order; with no
// filled slot the file is left empty.  The file is rewritten in place and cut
// to size as one transaction (the game's open of it stays valid), in the
// game directory, the current directory.  A held file is waited for; a
// failure that remains (a missing MAIL directory, a full disk, a file that
// may not be written) ends the program (WriteFailed) with the file as it was.
void RewriteIgmFile(FileState& fs, std::string_view name, const IgmSlots& slots);

// Adds the slot's line at the end of the file `name` (created when missing),
// as a line of its own even when the file ends without CR LF or with a
// Ctrl-Z, in one write.  A failure ends the program (WriteFailed): it is
// never ignored.
void AppendIgmLine(FileState& fs, std::string_view name, const IgmSlot& slot);

// The same steps queued into a caller's transaction: a move is an append to
// the target and a rewrite of the source in one transaction, so a failure
// of either leaves the entry where it was.
void QueueIgmRewrite(WriteTransaction& tx, std::string_view name, const IgmSlots& slots);
void QueueIgmAppend(WriteTransaction& tx, std::string_view name, const IgmSlot& slot);

// The number of lines in the file, empty ones included; a file of 0 bytes
// counts 1 and a missing one 0.  Open failures are handled as in reading.
int CountIgmLines(FileState& fs, std::string_view name);

}  // namespace vosk
