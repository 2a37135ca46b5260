// Menu chooser with its check mark, the MORE pause, the silent key wait and
// the cursor shapes.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.hpp"

namespace vosk {

inline constexpr uint8_t kCheckMark = 251;

// Returns the chosen key (upper case), or 27 for Escape.  The mark of item k
// stands at (column, firstRow - 1 + k).  With an empty key set it only makes
// startItem current.  Extended keys are taken whole: Up and Down move the
// mark (wrapping), Home and End move it to the first and last item, Delete
// chooses the current item and sets con.hotkeyDeleted; every other extended
// key does nothing (its scan code is never taken for a letter).
uint8_t ChooseHotkey(Console& con, std::string_view keys, int column, int firstRow, int startItem);
// The same chooser with a current item of its own (`item`, kept by the
// caller) and action keys: a key of actionKeys (upper case; typed in either
// case) is tested before the key set, is stored in `action` and gives the
// key of the current item.  Action is 0 when no action key ended the choice.
// Extended keys act as in ChooseHotkey.
uint8_t ChooseWithActions(Console& con, std::string_view keys, int column, int firstRow, int& item,
                          std::string_view actionKeys, uint8_t& action);
// Shows the MORE prompt and waits for any key, an extended one read whole.
void PauseMore(Console& con);
// Waits silently for one key of the set; Enter gives the first key.  An
// extended key is read whole and chooses nothing.
uint8_t ChooseKey(Console& con, std::string_view keys);
bool KeyWaiting(Console& con);
uint8_t ReadKey(Console& con);
// Reads one key; an extended key is read whole and comes back as 0, so that
// its scan code is never taken for a typed character.  For prompts that only
// want typed keys.
uint8_t ReadWholeKey(Console& con);

void CursorHide(Console& con);
void CursorNormal(Console& con);
void CursorBlock(Console& con);

// On a terminal the adapter is always a colour EGA-class one with a VGA font.
inline constexpr int AdapterKind() { return 3; }
inline constexpr int CharHeight() { return 16; }

// The screen memory of the old machine is the text screen's cell image; this
// only empties the stack of open pop-up boxes.
void PointScreenMemory(Console& con);

uint8_t UpCaseKey(uint8_t k);

}  // namespace vosk
