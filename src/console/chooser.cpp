#include "console/chooser.hpp"

#include "console/screen_writer.hpp"

namespace vosk {

uint8_t UpCaseKey(uint8_t k) { return (k >= 'a' && k <= 'z') ? static_cast<uint8_t>(k - 32) : k; }

uint8_t ReadKey(Console& con) { return con.machine.ReadKey(); }

bool KeyWaiting(Console& con) { return con.machine.KeyWaiting(); }

uint8_t ChooseHotkey(Console& con, std::string_view keys, int column, int firstRow, int startItem) {
  TextScreen& scr = con.screen;
  con.hotkeyDeleted = false;
  if (startItem != 0) con.hotkeyItem = startItem;
  if (keys.empty()) return 0;
  const int count = static_cast<int>(keys.size());
  // A current item left over from a longer menu is brought into this one.
  if (con.hotkeyItem < 1 || con.hotkeyItem > count) con.hotkeyItem = 1;

  auto drawMark = [&] {
    scr.GotoXY(column, firstRow - 1 + con.hotkeyItem);
    scr.Write(kCheckMark);
  };
  auto eraseMark = [&] {
    scr.Write(8);
    scr.Write(' ');
  };

  drawMark();
  uint8_t result = 0;
  for (;;) {
    uint8_t k = UpCaseKey(ReadKey(con));
    if (k == 0) {
      k = UpCaseKey(ReadKey(con));
      if (k == 72 || k == 80) {
        if (k == 72)
          con.hotkeyItem = con.hotkeyItem == 1 ? count : con.hotkeyItem - 1;
        else
          con.hotkeyItem = con.hotkeyItem == count ? 1 : con.hotkeyItem + 1;
        eraseMark();
        drawMark();
        continue;
      }
      if (k == 83) {
        result = static_cast<uint8_t>(keys[con.hotkeyItem - 1]);
        con.hotkeyDeleted = true;
        break;
      }
    }
    if (k == 27) {
      result = 27;
      break;
    }
    if (keys.find(static_cast<char>(k)) != std::string_view::npos) {
      result = k;
      break;
    }
    if (k == ' ' || k == 13) {
      result = static_cast<uint8_t>(keys[con.hotkeyItem - 1]);
      break;
    }
  }
  eraseMark();
  return result;
}

void PauseMore(Console& con) {
  static constexpr std::string_view kPrompt = "  `![`9MORE`!]";
  static constexpr int kWidth = 8;  // the prompt without its colour codes
  con.screen.SetTextColor(2);
  ColorWrite(con, kPrompt);
  ReadKey(con);  // an extended key leaves its second byte for the next reader
  std::string erase(kWidth, '\b');
  erase.append(kWidth, ' ');
  erase.append(kWidth, '\b');
  ColorWrite(con, erase);
}

uint8_t ChooseKey(Console& con, std::string_view keys) {
  for (;;) {
    uint8_t k = UpCaseKey(ReadKey(con));
    if (k == 13) return keys.empty() ? 13 : UpCaseKey(static_cast<uint8_t>(keys[0]));
    for (char c : keys)
      if (UpCaseKey(static_cast<uint8_t>(c)) == k) return k;
  }
}

void CursorHide(Console& con) { con.screen.SetShape(CursorShape::Hidden); }
void CursorNormal(Console& con) { con.screen.SetShape(CursorShape::Underline); }
void CursorBlock(Console& con) { con.screen.SetShape(CursorShape::Block); }

void PointScreenMemory(Console& con) { con.boxes.clear(); }

}  // namespace vosk
