// A small model of an xterm-like terminal: enough of ECMA-48 to check what the
// renderer sends.  It records an error for anything it does not know, and
// for any raw control byte, so stray bytes from the screen show up.  With
// back-colour-erase, erased cells take the current background; without it
// they take the default colours (39/49), which no screen cell ever has.
//
// A BBS terminal (`boldIsBright`) shows bold (SGR 1) with colours 30-37 as
// the bright colours 90-97.  An ANSI.SYS-level terminal (`ansiSysOnly`, which
// implies bold-is-bright) records an error for every sequence ANSI.SYS does
// not know and wraps as soon as the last column is written; ScreenDifferences then leaves out the bottom-right cell, which
// such a terminal cannot be drawn in without scrolling, and the cursor's
// visibility, which it cannot change.
//
// Shared by the renderer's tests and the fuzz targets, so it uses no test
// framework: ScreenDifferences() lists what the terminal shows wrongly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/text_screen.hpp"

namespace vosk::testing {

class VtModel {
 public:
  struct VCell {
    char32_t cp = ' ';
    int fg = 39, bg = 49;
    bool blink = false;
  };

  explicit VtModel(int cols = 80, int rows = 25, bool bce = true)
      : cols_(cols), rows_(rows), bce_(bce), cells_(cols * rows) {}

  void Feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
      auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i);
      } else if (b == '\r') {
        x = 1;
        pendingWrap_ = false;
        ++i;
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else if (b == '\b') {
        x = std::max(1, x - 1);
        pendingWrap_ = false;
        ++i;
      } else if (b == '\a') {
        ++bells;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        errors.push_back("raw control byte " + std::to_string(b));
        ++i;
      } else {
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (uint8_t(bytes[i + k]) & 0x3F);
        Put(cp);
        i += len;
      }
    }
  }

  // What a shell, or another program, may leave behind while we are stopped
  // or resized: any glyphs in any colours, the cursor anywhere, autowrap on,
  // some SGR in force.
  void Scramble(std::mt19937& rng) {
    for (VCell& c : cells_)
      c = VCell{char32_t('!' + rng() % 90), int(30 + rng() % 8), int(40 + rng() % 8), rng() % 9 == 0};
    sgr_ = VCell{' ', int(30 + rng() % 8), int(40 + rng() % 8), rng() % 2 == 0};
    if (boldIsBright || ansiSysOnly) bold_ = rng() % 2 == 0;
    x = 1 + int(rng() % cols_);
    y = 1 + int(rng() % rows_);
    autowrap = true;
    cursorVisible = rng() % 2 == 0;
    cursorStyle = int(rng() % 5);
    pendingWrap_ = false;
  }

  const VCell& At(int cx, int cy) const { return cells_[(cy - 1) * cols_ + (cx - 1)]; }
  std::string RowText(int cy) const {
    std::string s;
    for (int cx = 1; cx <= cols_; ++cx) s += EncodeUtf8(At(cx, cy).cp).View();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  int x = 1, y = 1;
  bool boldIsBright = false, ansiSysOnly = false;
  bool autowrap = true, cursorVisible = true;
  int cursorStyle = 0, bells = 0, scrolls = 0;
  std::vector<std::string> errors;

 private:
  VCell& Cell(int cx, int cy) { return cells_[(cy - 1) * cols_ + (cx - 1)]; }

  void LineFeed() {
    pendingWrap_ = false;
    if (y < rows_) {
      ++y;
      return;
    }
    ++scrolls;
    cells_.erase(cells_.begin(), cells_.begin() + cols_);
    cells_.resize(cols_ * rows_, Blank());
  }

  VCell Blank() const { return VCell{' ', 39, bce_ ? sgr_.bg : 49, false}; }

  void Put(char32_t cp) {
    if (pendingWrap_ && autowrap) {
      x = 1;
      LineFeed();
    }
    pendingWrap_ = false;
    VCell c = sgr_;
    c.cp = cp;
    if (bold_ && c.fg >= 30 && c.fg <= 37) c.fg += 60;
    Cell(x, y) = c;
    if (x < cols_) {
      ++x;
    } else if (ansiSysOnly && autowrap) {
      x = 1;  // ANSI.SYS wraps at once
      LineFeed();
    } else {
      pendingWrap_ = autowrap;
    }
  }

  size_t Escape(std::string_view s, size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      errors.push_back("ESC not followed by [");
      return i + 1;
    }
    size_t j = i + 2;
    std::string params, inter;
    while (j < s.size() && uint8_t(s[j]) >= 0x30 && uint8_t(s[j]) <= 0x3F) params += s[j++];
    while (j < s.size() && uint8_t(s[j]) >= 0x20 && uint8_t(s[j]) <= 0x2F) inter += s[j++];
    if (j >= s.size()) {
      errors.push_back("unfinished sequence");
      return j;
    }
    Csi(params, inter, s[j]);
    return j + 1;
  }

  static std::vector<int> Numbers(const std::string& p) {
    std::vector<int> v;
    if (p.empty()) return v;
    size_t start = 0;
    for (;;) {
      size_t semi = p.find(';', start);
      std::string part = p.substr(start, semi - start);
      v.push_back(part.empty() ? 0 : std::stoi(part));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    return v;
  }

  void Erase(int from, int to) {  // cell indexes, to exclusive
    for (int k = from; k < to; ++k) cells_[k] = Blank();
  }

  // ANSI.SYS knows CUP (and HVP), CUU, CUD, CUF, CUB, ED 2, EL and SGR
  // 0, 1, 4, 5, 7, 8, 30-37 and 40-47; of its modes only its own "=" ones.
  static bool AnsiSysKnows(bool priv, const std::string& inter, char final, const std::vector<int>& n) {
    if (priv || !inter.empty()) return false;
    switch (final) {
      case 'H': case 'f': case 'A': case 'B': case 'C': case 'D': case 'K':
        return true;
      case 'J':
        return n.size() == 1 && n[0] == 2;
      case 'm':
        for (int code : n)
          if (!(code == 0 || code == 1 || code == 4 || code == 5 || code == 7 || code == 8 ||
                (code >= 30 && code <= 37) || (code >= 40 && code <= 47)))
            return false;
        return true;
      default:
        return false;
    }
  }

  void Csi(const std::string& params, const std::string& inter, char final) {
    pendingWrap_ = false;
    bool priv = !params.empty() && params[0] == '?';
    std::vector<int> n = Numbers(priv ? params.substr(1) : params);
    if (ansiSysOnly && !AnsiSysKnows(priv, inter, final, n)) errors.push_back("not ANSI.SYS: CSI " + params + inter + final);
    auto arg = [&](size_t k, int def) { return k < n.size() && n[k] != 0 ? n[k] : def; };
    const int here = (y - 1) * cols_ + (x - 1);
    const bool plain = !priv && inter.empty();
    if (priv && (final == 'h' || final == 'l') && n.size() == 1 && (n[0] == 7 || n[0] == 25)) {
      (n[0] == 7 ? autowrap : cursorVisible) = final == 'h';
    } else if (!priv && inter == " " && final == 'q') {
      cursorStyle = arg(0, 0);
    } else if (plain && final == 'H') {
      y = std::min(arg(0, 1), rows_);
      x = std::min(arg(1, 1), cols_);
    } else if (plain && final == 'C' && n.size() <= 1) {
      x = std::min(x + arg(0, 1), cols_);
    } else if (plain && final == 'D' && n.size() <= 1) {
      x = std::max(x - arg(0, 1), 1);
    } else if (plain && final == 'B' && n.size() <= 1) {
      y = std::min(y + arg(0, 1), rows_);
    } else if (plain && final == 'A' && n.size() <= 1) {
      y = std::max(y - arg(0, 1), 1);
    } else if (plain && final == 'G' && n.size() <= 1) {
      x = std::min(arg(0, 1), cols_);
    } else if (plain && final == 'J' && (arg(0, 0) == 2 || arg(0, 0) == 0)) {
      Erase(arg(0, 0) == 2 ? 0 : here, cols_ * rows_);
    } else if (plain && final == 'K' && arg(0, 0) == 0) {
      Erase(here, y * cols_);
    } else if (plain && final == 'X' && n.size() <= 1) {
      Erase(here, std::min(here + arg(0, 1), y * cols_));
    } else if (plain && final == 'm') {
      if (n.empty()) n.push_back(0);
      for (int code : n) {
        if (code == 0) {
          sgr_ = VCell{};
          bold_ = false;
        } else if (code == 1 && (boldIsBright || ansiSysOnly))
          bold_ = true;
        else if (code == 5)
          sgr_.blink = true;
        else if (code == 25)
          sgr_.blink = false;
        else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97))
          sgr_.fg = code;
        else if (code >= 40 && code <= 47)
          sgr_.bg = code;
        else
          errors.push_back("SGR " + std::to_string(code));
      }
    } else {
      errors.push_back("CSI " + params + inter + final);
    }
  }

  int cols_, rows_;
  bool bce_;
  std::vector<VCell> cells_;
  VCell sgr_;
  bool bold_ = false;
  bool pendingWrap_ = false;
};

// PC colour to SGR, written out independently of the renderer.
inline int ExpectedFg(uint8_t attr) {
  static const int codes[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  return codes[attr & 15];
}
inline int ExpectedBg(uint8_t attr) {
  static const int codes[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  return codes[(attr >> 4) & 7];
}

// What the terminal shows differently from the screen, at most `limit`
// lines: the model's errors, any scrolling, cells whose glyph, colours or
// blink differ (a blank shows only its background), and the cursor's
// visibility, shape and place (the shape only with `shapes`, for a renderer
// that sends it).  Empty when the terminal shows the screen.
inline std::vector<std::string> ScreenDifferences(const VtModel& vt, const TextScreen& s, bool shapes = true,
                                                  size_t limit = 5) {
  std::vector<std::string> d;
  auto add = [&](std::string what) {
    if (d.size() < limit) d.push_back(std::move(what));
  };
  for (const std::string& e : vt.errors) add(e);
  if (vt.scrolls != 0) add("the terminal scrolled " + std::to_string(vt.scrolls) + " times");
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    for (int x = 1; x <= TextScreen::kCols; ++x) {
      if (vt.ansiSysOnly && x == TextScreen::kCols && y == TextScreen::kRows) continue;
      const Cell& c = s.At(x, y);
      const VtModel::VCell& v = vt.At(x, y);
      bool blank = c.ch == ' ' || c.ch == 0;
      bool ok = v.cp == kCp437ToUnicode[c.ch] && v.bg == ExpectedBg(c.attr) &&
                (blank || (v.fg == ExpectedFg(c.attr) && v.blink == bool(c.attr & 0x80)));
      if (!ok)
        add("cell " + std::to_string(x) + "," + std::to_string(y) + ": byte " + std::to_string(c.ch) + " attr " +
            std::to_string(c.attr) + " shown as U+" + std::to_string(uint32_t(v.cp)) + " fg " + std::to_string(v.fg) +
            " bg " + std::to_string(v.bg) + " blink " + std::to_string(v.blink));
    }
  }
  if (!vt.ansiSysOnly && vt.cursorVisible != (s.Shape() != CursorShape::Hidden)) add("cursor visibility");
  if (s.Shape() != CursorShape::Hidden) {
    if (vt.x != s.CursorX() || vt.y != s.CursorY())
      add("cursor at " + std::to_string(vt.x) + "," + std::to_string(vt.y) + " instead of " +
          std::to_string(s.CursorX()) + "," + std::to_string(s.CursorY()));
    if (shapes && !vt.ansiSysOnly && vt.cursorStyle != (s.Shape() == CursorShape::Block ? 2 : 4)) add("cursor shape");
  }
  return d;
}

}  // namespace vosk::testing
