#include "console/screen_writer.hpp"

namespace vosk {
namespace {

bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }

// seq is the collected sequence; positions are 1-based as in the sequence's
// own description ("[" at position 1).  Anything past the end is no digit.
int At(const std::string& seq, size_t pos) {
  if (pos < 1 || pos > seq.size()) return 0;
  return static_cast<unsigned char>(seq[pos - 1]);
}

// A number of at most two digits at pos; 1 when pos holds no digit.
int NumberAt(const std::string& seq, size_t pos) {
  if (!IsDigit(At(seq, pos))) return 1;
  int n = At(seq, pos) - '0';
  if (IsDigit(At(seq, pos + 1))) n = 10 * n + (At(seq, pos + 1) - '0');
  return n;
}

bool IsFinal(uint8_t ch) {
  switch (ch) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'J': case 'K':
    case 'f': case 'k': case 'm': case 's': case 'u': case 14:
      return true;
    default:
      return false;
  }
}

void LineEnd(Console& con) {
  con.screen.Write(13);
  con.screen.Write(10);
}

void AnsiAttribute(Console& con, int a) {
  AnsiState& s = con.ansi;
  TextScreen& scr = con.screen;
  if (a == 0) {
    s.anyRecognised = true;
    s.blink = false;
    s.bold = false;
    s.resetSeen = true;
  } else if (a == 1) {
    s.bold = true;
  } else if (a == 2) {
    scr.ClrScr();
    s.anyRecognised = true;
  } else if (a == 5) {
    s.blink = true;
    s.anyRecognised = true;
  } else if (a >= 30 && a <= 37) {
    int n = a - 30;
    s.anyRecognised = true;
    s.fgGiven = true;
    s.currentAnsiColor = n;
    if (s.bold && s.blink)
      scr.SetTextColor(kAnsiBrightColor[n] + 128);
    else if (s.bold)
      scr.SetTextColor(kAnsiBrightColor[n]);
    else if (s.blink)
      scr.SetTextColor(kAnsiNormalColor[n] + 128);
    else
      scr.SetTextColor(kAnsiNormalColor[n]);
  } else if (a >= 40 && a <= 47) {
    s.anyRecognised = true;
    scr.SetTextBackground(kAnsiNormalColor[a - 40]);
    s.bgGiven = true;
  }
}

void AttributeList(Console& con, const std::string& seq) {
  AnsiState& s = con.ansi;
  TextScreen& scr = con.screen;
  // The final character (the last position) is never scanned.
  for (size_t p = 2; p < seq.size();) {
    if (IsDigit(At(seq, p))) {
      AnsiAttribute(con, NumberAt(seq, p));
      p += 2;  // the second digit, or the character after a single digit
    } else {
      p += 1;
    }
  }
  int& c = s.currentAnsiColor;
  if (s.resetSeen) {
    if (!s.fgGiven && !s.bgGiven) {
      scr.SetTextColor(7);
      scr.SetTextBackground(0);
      c = 7;
    }
    if (s.bgGiven && !s.fgGiven) {
      scr.SetTextColor(7);
      c = 7;
    }
    if (s.bold && !s.fgGiven) scr.SetTextColor(kAnsiBrightColor[c]);
    if (s.blink && !s.fgGiven) scr.SetTextColor(kAnsiNormalColor[c] + 128);
    if (s.blink && s.bold && !s.fgGiven) scr.SetTextColor(kAnsiBrightColor[c] + 128);
    if (s.fgGiven && !s.bgGiven) scr.SetTextBackground(0);
  }
  if (!s.anyRecognised) scr.SetTextColor(kAnsiBrightColor[c]);
  if (s.bold && !s.fgGiven) scr.SetTextColor(kAnsiBrightColor[c]);
  s.resetSeen = s.anyRecognised = s.fgGiven = s.bgGiven = false;
}

// final is passed on its own: a sequence that outgrew 255 characters no
// longer holds it.
void AnsiSequence(Console& con, const std::string& seq, uint8_t final) {
  TextScreen& scr = con.screen;
  AnsiState& s = con.ansi;
  const int x = scr.WhereX();
  const int y = scr.WhereY();
  switch (final) {
    case 'K':
    case 'k':
      scr.ClrEol();
      break;
    case 's':
      s.savedX = x;
      s.savedY = y;
      break;
    case 'u':
      scr.GotoXY(s.savedX, s.savedY);
      break;
    case 'A': {
      int n = NumberAt(seq, 2);
      if (y - n >= 1) scr.GotoXY(x, y - n);
      break;
    }
    case 'B': {
      int n = NumberAt(seq, 2);
      if (y + n <= TextScreen::kRows) scr.GotoXY(x, y + n);
      break;
    }
    case 'C': {
      int n = NumberAt(seq, 2);
      if (x + n <= TextScreen::kCols) scr.GotoXY(x + n, y);
      break;
    }
    case 'D': {
      int n = NumberAt(seq, 2);
      if (x - n >= 1) scr.GotoXY(x - n, y);
      break;
    }
    case 'H':
    case 'f': {
      int row = NumberAt(seq, 2);
      size_t colPos;
      if (!IsDigit(At(seq, 2)))
        colPos = 3;
      else if (!IsDigit(At(seq, 3)))
        colPos = 4;
      else
        colPos = 5;
      int col = colPos >= seq.size() ? 1 : NumberAt(seq, colPos);
      scr.GotoXY(col, row);
      break;
    }
    case 'm':
    case 'J':
      AttributeList(con, seq);
      break;
    case 14:
      scr.Write(seq);
      LineEnd(con);
      break;
    default:
      break;
  }
}

void ColorCode(Console& con, uint8_t code, int background) {
  TextScreen& scr = con.screen;
  switch (code) {
    case '0': scr.SetTextColor(10); break;
    case '!': scr.SetTextColor(11); break;
    case '@': scr.SetTextColor(9); break;
    case '#': scr.SetTextColor(13); break;
    case '$': scr.SetTextColor(14); break;
    case '%': scr.SetTextColor(15); break;
    case '*': scr.SetTextColor(0); break;
    case 'b': scr.SetTextColor(20); break;
    case 'c':
    case 'C':
      scr.ClrScr();
      ResetAnsiState(con);
      LineEnd(con);
      LineEnd(con);
      break;
    case '\\': LineEnd(con); break;
    case 'r':
      if (background >= '0' && background <= '8') scr.SetTextBackground(background - '0');
      break;
    default:
      if (code >= '1' && code <= '9') scr.SetTextColor(code - '0');
      break;
  }
}

}  // namespace

void ResetAnsiState(Console& con) {
  con.ansi.inEscape = false;
  con.ansi.bold = false;
  con.ansi.blink = false;
  con.ansi.collected.clear();
}

void AnsiWrite(Console& con, std::string_view text) {
  AnsiState& s = con.ansi;
  TextScreen& scr = con.screen;
  s.inEscape = false;
  s.collected.clear();
  s.blink = false;
  s.bold = false;
  const size_t len = text.size();
  for (size_t i = 0; i < len; ++i) {
    const uint8_t ch = static_cast<uint8_t>(text[i]);
    if (ch == 12) {
      scr.ClrScr();
    } else if (ch == 9) {
      // Blanks to the next tab stop; a window narrower than a tab stop has
      // none, so there a tab is one window width of blanks.
      scr.Write(' ');
      const int width = scr.WinRight() - scr.WinLeft() + 1;
      for (int n = 1; n < width && scr.WhereX() % 8 != 0; ++n) scr.Write(' ');
    } else if (ch == 27) {
      s.inEscape = true;
      s.justSawEsc = true;
    } else if (ch == '`') {
      if (i + 1 >= len) continue;  // a lone back-quote at the end shows nothing
      const uint8_t code = static_cast<uint8_t>(text[++i]);
      int background = -1;
      if (code == 'r') {
        if (i + 1 >= len) continue;  // "`r" at the very end: no digit to read
        background = static_cast<uint8_t>(text[++i]);
      }
      ColorCode(con, code, background);
    } else if (s.inEscape) {
      if (s.justSawEsc && ch != '[') {
        // The escape did not start a sequence: show it, drop this character.
        s.inEscape = false;
        s.collected.clear();
        s.bold = false;
        s.blink = false;
        scr.Write(27);
        continue;
      }
      s.justSawEsc = false;
      if (s.collected.size() < 255) s.collected.push_back(static_cast<char>(ch));
      if (ch == 13) {
        // A carriage return gives the sequence up; nothing of it is shown,
        // and nothing of it is kept for a later sequence.
        s.inEscape = false;
        s.collected.clear();
      } else if (IsFinal(ch)) {
        s.inEscape = false;
        AnsiSequence(con, s.collected, ch);
        s.collected.clear();
      }
    } else {
      scr.Write(ch);
    }
  }
}

void ColorWrite(Console& con, std::string_view text) { AnsiWrite(con, text); }

void ColorWriteLn(Console& con, std::string_view text) {
  AnsiWrite(con, text);
  LineEnd(con);
}

void PlainWrite(Console& con, std::string_view text) { con.screen.Write(text); }

void PlainWriteLn(Console& con, std::string_view text) {
  con.screen.Write(text);
  LineEnd(con);
}

}  // namespace vosk
