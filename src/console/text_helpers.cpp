/*
 * String, number and clock helpers on byte strings. The colour-code helpers share one rule: a
 * back-quote and the character after it form one code, and after "`r" or "`R" one more character
 * belongs to it. StripCodes, CutToWidth, FitToWidth and CenterText therefore agree on what counts
 * as visible. Results that can grow past 255 characters pass through Cut255.
 */
#include "console/text_helpers.hpp"

#include <cstdlib>

namespace vosk {

std::string Cut255(std::string s) {
  if (s.size() > kMaxText) s.resize(kMaxText);
  return s;
}

std::string UpperText(std::string_view s) {
  std::string r(s);
  // Only ASCII a to z change; bytes above 127 are left as they are.
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

// Every byte from 0 to 32 counts as trailing space, control characters included.
void TrimRight(std::string& s) {
  while (!s.empty() && static_cast<uint8_t>(s.back()) <= 32) s.pop_back();
}

std::string TrimmedRight(std::string s) {
  TrimRight(s);
  return s;
}

std::string ReverseText(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

std::string PadRight(std::string_view s, int width) {
  std::string r(s);
  // A width of zero or less returns the text unchanged.
  if (width > static_cast<int>(kMaxText)) width = kMaxText;
  while (static_cast<int>(r.size()) < width) r.push_back(' ');
  return r;
}

// Fields are separated by '|' and numbered from 1: for "a|b|c", n 2 gives "b", and n 4 gives an
// empty string. When the separator is the last character the field is not cleared, so "a|" with n
// 2 gives "a".
std::string ListField(std::string_view list, int n) {
  int count = 1;
  std::string field;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '|') {
      ++count;
      if (count == n + 1) break;
      if (i + 1 != list.size()) field.clear();
    } else {
      field.push_back(list[i]);
    }
  }
  return count < n ? std::string() : Cut255(field);
}

std::string StripCodes(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '`') {
      r.push_back(s[i]);
      continue;
    }
    if (i + 1 < s.size()) {
      ++i;
      // A lone back-quote at the end is dropped, and so is "`r" at the very end.
      if ((s[i] == 'r' || s[i] == 'R') && i + 1 < s.size()) ++i;
    }
  }
  return r;
}

void CutToWidth(std::string& s, int width) {
  // Codes before the last kept visible character stay, and everything after it goes: "`1abc" with
  // width 2 becomes "`1ab".
  if (static_cast<int>(StripCodes(s).size()) <= width) return;
  int visible = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '`') {
      if (i + 1 < s.size()) {
        ++i;
        if ((s[i] == 'r' || s[i] == 'R') && i + 1 < s.size()) ++i;
      }
      continue;
    }
    if (++visible == width) {
      s.resize(i + 1);
      return;
    }
  }
  if (width <= 0) s.clear();
}

std::string FitToWidth(std::string_view s, int width) {
  std::string r(s);
  int visible = static_cast<int>(StripCodes(r).size());
  for (int i = visible; i < width; ++i) r.push_back(' ');
  // The text is padded to width visible characters first, then cut both to 255 bytes and to width
  // visible characters.
  r = Cut255(r);
  CutToWidth(r, width);
  return r;
}

std::string CenterText(std::string_view s, int width) {
  int visible = static_cast<int>(StripCodes(s).size());
  // Padding is the rounded-down half on each side, so an odd difference leaves the result one
  // short: 5 visible in width 10 gives 9.
  int p = (width - visible) / 2;
  if (p < 0) p = 0;
  std::string pad(p, ' ');
  return Cut255(pad + std::string(s) + pad);
}

std::string YesNoText(bool b) { return b ? "`%Yes" : "`4No "; }

std::string LongToStr(int32_t v) { return std::to_string(v); }

int32_t StrToLong(std::string_view text) {
  std::string s(text);
  bool minus = false;
  const size_t startLen = s.size();
  // Every minus sign at a checked position is removed and makes the result negative: "3-4" becomes
  // "34" and then -34.
  for (size_t i = 0; i < startLen && i < s.size(); ++i) {
    if (s[i] == '-') {
      minus = true;
      s.erase(i, 1);  // the next character moves here and is not examined
    }
  }
  // What is left is read like a decimal literal: leading blanks, an optional
  // sign (the second of two minus signs survives the scan above), digits.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i == s.size()) return 0;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + (s[i] - '0');
    // The bound allows INT32_MAX + 1 so that "-2147483648" still reads; the later check rejects it
    // when positive.
    if (v > int64_t{INT32_MAX} + 1) return 0;  // out of range is not a number
  }
  if (negative != minus) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return 0;
  return static_cast<int32_t>(v);
}

std::string TwoDigits(int32_t v) {
  std::string s = LongToStr(v);
  // Only a one-character result gets a leading zero, so -5 stays "-5".
  return s.size() == 1 ? "0" + s : s;
}

std::string FormatThousands(int32_t v) {
  std::string s = LongToStr(v);
  if (s.size() < 4) return s;
  bool minus = s[0] == '-';
  std::string digits = minus ? s.substr(1) : s;
  std::string out;
  int n = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    out.insert(out.begin(), digits[i]);
    // A comma goes before every third digit from the right except at the front: 1234567 gives
    // "1,234,567", and -1234 gives "-1,234".
    if (++n % 3 == 0 && i > 0) out.insert(out.begin(), ',');
  }
  return minus ? "-" + out : out;
}

int32_t ClampLong(int32_t v, int32_t low, int32_t high) {
  // When low is above high, the result is low.
  if (v > high) v = high;
  if (v < low) v = low;
  return v;
}

int32_t ClockCentis(Machine& m) {
  TimeOfDay t = m.Now();
  // Hundredths of a second since midnight: 23:59:59.99 gives 8639999.
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

int32_t WaitCentis(Machine& m, int32_t n) {
  // The delay is given in milliseconds, so n hundredths become n * 10.
  if (n > 0) m.Delay(n * 10);
  return ClockCentis(m);
}

std::string TimeStamp(Machine& m) {
  TimeOfDay t = m.Now();
  int hour = t.hour;
  const char* half = hour < 12 ? "AM" : "PM";
  // Hour 0 shows as 12 AM, hour 12 stays 12 PM, and 13 becomes 1 PM.
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  return "`9" + LongToStr(hour) + "`%:`9" + TwoDigits(t.minute) + " " + half + " ON " + "`9" +
         TwoDigits(t.month) + "`%-`9" + TwoDigits(t.day) + " ";
}

void Chirp(TextScreen& screen) { screen.Bell(); }

}  // namespace vosk
