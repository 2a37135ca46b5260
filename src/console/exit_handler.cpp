#include "console/exit_handler.hpp"

#include "console/chooser.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"

namespace vosk {

std::string RunErrorText(int number) {
  switch (number) {
    case 1: return "Invalid function number";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case 12: return "Invalid file access code";
    case 15: return "Invalid drive number";
    case 16: return "Cannot remove current directory";
    case 17: return "Cannot rename across drives";
    case 18: return "No more files";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid numeric format";
    case 150: return "Disk is write-protected";
    case 151: return "Bad drive request struct length";
    case 152: return "Drive not ready";
    case 154: return "CRC error in data";
    case 156: return "Disk seek error";
    case 157: return "Unknown media type";
    case 158: return "Sector Not Found";
    case 159: return "Printer out of paper";
    case 160: return "Device write fault";
    case 161: return "Device read fault";
    case 162: return "Hardware failure";
    case 163: return "Strange Ass Error?! (unknown)";
    case 200: return "Division by zero";
    case 201: return "Range check error";
    case 202: return "Stack overflow error";
    case 203: return "Heap overflow error";
    case 204: return "Invalid pointer operation";
    case 205: return "Floating point overflow";
    case 206: return "Floating point underflow";
    case 207: return "Invalid floating point operation";
    case 208: return "Overlay manager not installed";
    case 209: return "Overlay file read error";
    case 210: return "Object not initialized";
    case 211: return "Call to abstract method";
    case 212: return "Stream registration error";
    case 213: return "Collection index out of range";
    case 214: return "Collection overflow error";
    case 215: return "Arithmetic overflow error";
    case 216: return "General Protection fault";
    case 255: return "Control Break Exit";
    default: return "Unknown Error";
  }
}

void ExitHandler(Console& con, int exitCode) {
  CursorNormal(con);
  if (exitCode != 0) {
    ColorWriteLn(con, "  `b** `%ABNORMAL EXIT `b**");
    ColorWriteLn(con, "");
    ColorWriteLn(con, "  `0ERROR : `b" + LongToStr(exitCode) + " `0" + RunErrorText(exitCode));
    ColorWriteLn(con, "");
  }
  con.screen.SetAttr(con.startAttr);
}

}  // namespace vosk
