// NODEn.DAT: the set-up file of one node of the board, 16 text lines of at
// most 50 characters each, every line ending in CR LF.  The game reads the
// file of the node it was started on.  Lines are addressed by position:
//
//    1  header: "**Morrow's Node Data System, for node " and n
//    2  BBSNAME and the board's name
//    3  BBSTYPE and one of the BbsTypes names (decides the drop file)
//    4  ";COMPORT 0" (port from the drop file), "COMPORT n", or a
//       non-standard port such as "PORT1 03F8 4"
//    5  ";FOSSIL" (internal routines), "FOSSIL" or "XFOSSIL"
//    6  LOCKBAUD and a speed, 0 when the port is not locked
//    7  STATUS ON        8  STATFORE 3        9  STATBACK 7
//   10  "COLOR1", off as ";COLOR1" or ";NODE1"
//   11  "NODIRECT" or ";NODIRECT"
//   12  "ALLNODES" or ";UNUSED" (which DORINFOx.DEF to read)
//   13  BBSDROP and the drop file's directory
//   14  "NOOPEN" or ";UNUSED"   15  "NORESET" or ";UNUSED"   16  ";UNUSED"
//
// A line starting with ";" is switched off.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fileio/file_state.hpp"
#include "fileio/write_path.hpp"

namespace vosk {

inline constexpr int kNodeLineCount = 16;
inline constexpr size_t kNodeLineLength = 50;

// `NodeLines`: the 16 lines of one node file, numbered 1 to 16.  A number
// outside 1 to 16 is a fault of the caller (run-time error 201).
struct NodeLines {
  std::array<std::string, kNodeLineCount> lines;

  std::string& operator[](int n);
  const std::string& operator[](int n) const;
  bool operator==(const NodeLines&) const = default;
};

// "NODE" + n + ".DAT", n in decimal without leading zeros (NODE0.DAT,
// NODE1000.DAT).
std::string NodeFileName(int32_t node);
// Line 1 of a node's file.
std::string NodeHeader(int32_t node);

// Reads programDir + NodeFileName(node) through the shared text driver: at
// most 50 characters of each of the 16 lines, the rest of a longer line
// skipped; lines the file lacks are empty.  A file held by a game is waited
// for as every open is; any failure to open or read that remains ends the
// program as a run-time error with the DOS error number.
void ReadNodeFile(FileState& fs, std::string_view programDir, int32_t node, NodeLines& lines);

// Writes the 16 lines, each cut to 50 characters and followed by CR LF, as
// programDir + NodeFileName(node) (created when missing).  The file is
// rewritten in place as one transaction, so a failed write leaves the old
// file as it was and a game that has it open keeps the same file.  A node
// file held by a running game is waited for; a failure that remains ends the
// program (WriteFailed).
void WriteNodeFile(FileState& fs, std::string_view programDir, int32_t node, const NodeLines& lines);
// The same write queued into a caller's transaction.
void QueueNodeFile(WriteTransaction& tx, std::string_view programDir, int32_t node, const NodeLines& lines);

// Sets lines 2 to 16 to the values of a new node; line 1 is left for the
// caller, which writes the header of the node it makes the file for.
void SetNodeDefaults(NodeLines& lines);

// `BbsTypes`: the BBS packages line 3 may name, in menu order, each with its
// menu key and the drop file the game reads for it ("N/A": none).
struct BbsType {
  char key;
  std::string_view name;
  std::string_view dropFile;
};

inline constexpr std::array<BbsType, 13> BbsTypes = {{
    {'1', "QBBS", "DORINFOx.DEF"},
    {'2', "PCBoard12", "PCBOARD.SYS"},
    {'3', "WWIV", "CHAIN.TXT"},
    {'4', "PCBoard15", "PCBOARD.SYS"},
    {'5', "RBBS16+", "DORINFOx.DEF"},
    {'6', "Phoenix", "INFO.BBS"},
    {'7', "Wildcat", "CALLINFO.BBS"},
    {'8', "PCBoard14", "PCBOARD.SYS"},
    {'9', "DOORSYS", "DOOR.SYS"},
    {'A', "Spitfire", "SFDOORS.DAT"},
    {'B', "2am-bbs", "JUMPER.DAT"},
    {'C', "TriBBS", "TRIBBS.SYS"},
    {'D', "Local", "N/A"},
}};

}  // namespace vosk
