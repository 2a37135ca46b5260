#include "console/chooser.hpp"

#include "console/screen_writer.hpp"

namespace vosk {

uint8_t UpCaseKey(uint8_t k) { return (k >= 'a' && k <= 'z') ? static_cast<uint8_t>(k - 32) : k; }

uint8_t ReadKey(Console& con) { return con.machine.ReadKey(); }

bool KeyWaiting(Console& con) { return con.machine.KeyWaiting(); }

uint8_t ReadWholeKey(Console& con) {
  const uint8_t k = ReadKey(con);
  if (k == 0) ReadKey(con);
  return k;
}

namespace {

// Scan codes of the extended keys the choosers use.
constexpr uint8_t kHomeScan = 71, kUpScan = 72, kEndScan = 79, kDownScan = 80, kDeleteScan = 83;

// The chooser loop shared by every menu: `item` is the current item it keeps.
// The keys of actionKeys (upper case) are tested before the key set; such a
// key is stored in `action` and gives the key of the current item.
uint8_t RunChooser(Console& con, std::string_view keys, int column, int firstRow, int& item,
                   std::string_view actionKeys, uint8_t* action) {
  TextScreen& scr = con.screen;
  const int count = static_cast<int>(keys.size());
  // A current item left over from a longer menu is brought into this one.
  if (item < 1 || item > count) item = 1;

  auto drawMark = [&] {
    scr.GotoXY(column, firstRow - 1 + item);
    scr.Write(kCheckMark);
  };
  auto eraseMark = [&] {
    scr.Write(8);
    scr.Write(' ');
  };
  auto currentKey = [&] { return static_cast<uint8_t>(keys[static_cast<size_t>(item - 1)]); };

  auto moveMark = [&](int to) {
    item = to;
    eraseMark();
    drawMark();
  };

  drawMark();
  uint8_t result = 0;
  for (;;) {
    const uint8_t k = UpCaseKey(ReadKey(con));
    if (k == 0) {
      // An extended key is taken whole: the keys that move the mark move it,
      // Delete chooses, and any other does nothing.  Its scan code is never
      // a typed key (Page Down's 81 is not "Q", Home's 71 not "G").
      const uint8_t scanCode = UpCaseKey(ReadKey(con));
      if (scanCode == kUpScan) {
        moveMark(item == 1 ? count : item - 1);
      } else if (scanCode == kDownScan) {
        moveMark(item == count ? 1 : item + 1);
      } else if (scanCode == kHomeScan) {
        moveMark(1);
      } else if (scanCode == kEndScan) {
        moveMark(count);
      } else if (scanCode == kDeleteScan) {
        result = currentKey();
        con.hotkeyDeleted = true;
        break;
      }
      continue;
    }
    if (action != nullptr && actionKeys.find(static_cast<char>(k)) != std::string_view::npos) {
      *action = k;
      result = currentKey();
      break;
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
      result = currentKey();
      break;
    }
  }
  eraseMark();
  return result;
}

}  // namespace

uint8_t ChooseHotkey(Console& con, std::string_view keys, int column, int firstRow, int startItem) {
  con.hotkeyDeleted = false;
  if (startItem != 0) con.hotkeyItem = startItem;
  if (keys.empty()) return 0;
  return RunChooser(con, keys, column, firstRow, con.hotkeyItem, {}, nullptr);
}

uint8_t ChooseWithActions(Console& con, std::string_view keys, int column, int firstRow, int& item,
                          std::string_view actionKeys, uint8_t& action) {
  con.hotkeyDeleted = false;
  action = 0;
  if (keys.empty()) return 0;
  return RunChooser(con, keys, column, firstRow, item, actionKeys, &action);
}

void PauseMore(Console& con) {
  static constexpr std::string_view kPrompt = "  `![`9MORE`!]";
  static constexpr int kWidth = 8;  // the prompt without its colour codes
  con.screen.SetTextColor(2);
  ColorWrite(con, kPrompt);
  // An extended key is taken whole: its scan code must not reach the next
  // reader as a typed key.
  ReadWholeKey(con);
  std::string erase(kWidth, '\b');
  erase.append(kWidth, ' ');
  erase.append(kWidth, '\b');
  ColorWrite(con, erase);
}

uint8_t ChooseKey(Console& con, std::string_view keys) {
  for (;;) {
    const uint8_t k = UpCaseKey(ReadWholeKey(con));
    if (k == 0) continue;  // an extended key chooses nothing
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
