// The two field editors: a text or a 32-bit number edited in place on one
// screen line.  A field starts at its origin (x, y) and covers maxLen + 1
// columns: maxLen for the text and one blank after it, where the cursor
// stands when the text is full.  Con.insertMode is shared by both editors
// and kept between calls (underline cursor inserts, block cursor overwrites).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace vosk {

// Edits a text.  When column and row are both above 0 the cursor moves there
// first; otherwise the field starts at the cursor.  When background is above
// 0 the field is drawn in foreground on background; with 0 the current
// colours are used.  maxLen is at most 255.  The field shows the first maxLen
// characters of initial.  The first key typed replaces the value shown
// (Backspace as the first key empties the field).  Enter gives the edited
// text, cut to maxLen; Enter when no key changed the text, and Escape, give
// the initial text whole even when it is longer than maxLen.  Either way
// without trailing blanks and control characters.  On leaving, the field's
// text (Escape: the initial text) is written once more through the colour
// writer on black, so its colour codes show.
std::string InputLine(Console& con, int column, int row, int maxLen, int background,
                      int foreground, std::string_view initial);

// Whether a typed key goes into a field as a character of its text.  Control
// characters (0-31 and 127) never do: Enter, Escape and Backspace edit the
// field, and the others (Ctrl-C, Tab, a typed bell...) are dropped, as if not
// typed, so they neither replace the value shown nor end up in a record.  No
// text of these files wants them: names, descriptions, boasts and messages
// are colour-coded text, whose codes are printable back-quote pairs, shown
// by the game to remote terminals that would act on a raw control byte; and
// paths, file names and drop-file names are DOS names.  (A text that already
// holds control bytes keeps them and shows them as their glyphs.)  Every
// other byte, the CP437 letters and lines above 127 included, is text.
bool IsFieldCharacter(uint8_t key);

// The same, telling the caller whether the result is the initial text kept
// (Enter with no key having changed it, or Escape).  A caller that joins
// parts can then put back an untouched part as it was, trailing blanks and
// all.
std::string InputLine(Console& con, int column, int row, int maxLen, int background,
                      int foreground, std::string_view initial, bool& kept);
// The same for a text stored between separators: the characters of
// `refused` are not taken (dropped as control characters are), so typing
// cannot split the entry.
std::string InputLine(Console& con, int column, int row, int maxLen, int background, int foreground,
                      std::string_view initial, bool& kept, std::string_view refused);

// A field reaching the window's right edge (80 wide at column 1) has no
// column for its closing blank: the cursor after its last character stays on
// the field's last cell, where a typed character replaces the last one, and
// nothing spills onto the next row.

// Edits a number the same way.  Left with Enter and no editing key, or with
// Escape, it gives back value whole, even one wider than the field shows.
// After an edit the result is the typed digits read as a decimal number
// (digits beyond the 32-bit range read as 0, an empty field as 0); a text
// that is not purely digits, a minus sign included, gives back value.  On
// leaving, the field shows the result, not what was typed.
int32_t InputNumber(Console& con, int column, int row, int maxLen, int background, int foreground,
                    int32_t value);
// The same for a caller that does not store every number as typed: `fit`
// turns a number read from the field into the value stored (a clamp to a
// range, the low 16 bits), which the field then shows and the call returns.
// A value kept (no edit, Escape, a refused text) is not passed through fit.
int32_t InputNumber(Console& con, int column, int row, int maxLen, int background, int foreground,
                    int32_t value, const std::function<int32_t(int32_t)>& fit);

}  // namespace vosk
