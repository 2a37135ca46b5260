// The one interpreter of colour-coded text: back-quote codes and ANSI
// sequences, written at the cursor of the text screen.
#pragma once

#include <string_view>

#include "console/console.hpp"

namespace vosk {

inline constexpr int kAnsiNormalColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
inline constexpr int kAnsiBrightColor[8] = {8, 12, 10, 14, 9, 13, 11, 15};

void AnsiWrite(Console& con, std::string_view text);
void ColorWrite(Console& con, std::string_view text);
void ColorWriteLn(Console& con, std::string_view text = {});
void ResetAnsiState(Console& con);

// Plain text at the cursor: no codes interpreted.
void PlainWrite(Console& con, std::string_view text);
void PlainWriteLn(Console& con, std::string_view text = {});

}  // namespace vosk
