// Text, colour-code, number and clock helpers shared by the editors.  Texts
// are code page 437 bytes; every result is cut at 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.hpp"
#include "platform/text_screen.hpp"

namespace vosk {

inline constexpr size_t kMaxText = 255;

std::string Cut255(std::string s);

// Text.
std::string UpperText(std::string_view s);
void TrimRight(std::string& s);
std::string TrimmedRight(std::string s);
std::string ReverseText(std::string_view s);
std::string PadRight(std::string_view s, int width);
std::string ListField(std::string_view list, int n);

// Colour-coded text.
std::string StripCodes(std::string_view s);
void CutToWidth(std::string& s, int width);
std::string FitToWidth(std::string_view s, int width);
std::string CenterText(std::string_view s, int width);
std::string YesNoText(bool b);

// Numbers.
std::string LongToStr(int32_t v);
int32_t StrToLong(std::string_view s);
std::string TwoDigits(int32_t v);
std::string FormatThousands(int32_t v);
int32_t ClampLong(int32_t v, int32_t low, int32_t high);

// Clock.
int32_t ClockCentis(Machine& m);
// Waits at least n hundredths of a second (monotonic, so midnight cannot
// stretch it); returns the time of day at the end.
int32_t WaitCentis(Machine& m, int32_t n);
std::string TimeStamp(Machine& m);

// Sound: a chirp is one terminal bell.
void Chirp(TextScreen& screen);

}  // namespace vosk
