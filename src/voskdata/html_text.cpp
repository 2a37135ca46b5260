/*
 * Turns game text into HTML in two ways. AppendEscaped maps each CP437 byte to its UTF-8 glyph and
 * turns the five HTML-special characters into entities. ColourText runs colour-coded text through
 * a Console that writes to a TextScreen, whose echo hook records each character with its
 * attribute. Run resets the ANSI state, window, attribute and cursor before each text, so no text
 * inherits another's colours. AppendHtml and Plain then walk the recorded glyphs, which live in
 * one member list that each Run call clears and refills.
 */
#include "voskdata/html_text.hpp"

#include "console/screen_writer.hpp"
#include "platform/cp437.hpp"

namespace vosk::voskdata {

void AppendEscaped(std::string& out, std::string_view cp437) {
  for (const char c : cp437) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += Cp437ToUtf8(static_cast<uint8_t>(c)); break;
    }
  }
}

std::string Escaped(std::string_view cp437) {
  std::string out;
  AppendEscaped(out, cp437);
  return out;
}

std::string AttrClasses(uint8_t attr) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string c;
  // Only three background bits are read, because bit 7 is blink. For example, attr 0x9E gives fg
  // 14 and bg 1, so the result is "fe g1 k".
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  if (fg != 7) c.append("f").push_back(kHex[fg]);
  if (bg != 0) c.append(c.empty() ? "g" : " g").push_back(kHex[bg]);
  if (attr & 0x80) c.append(c.empty() ? "k" : " k");
  return c;
}

ColourText::ColourText() : con_(screen_, machine_) {
  screen_.echo = [this](uint8_t ch, uint8_t attr) {
    // Dropping the CR makes a CR LF pair give exactly one line break, taken from the LF.
    if (ch == 13) return;  // the carriage return of a line end
    glyphs_.push_back({ch, attr, ch == 10});
  };
}

const std::vector<ColourText::Glyph>& ColourText::Run(std::string_view text) {
  glyphs_.clear();
  con_.ansi = AnsiState{};
  screen_.FullWindow();
  screen_.SetAttr(7);
  screen_.GotoXY(1, 1);
  AnsiWrite(con_, text);
  return glyphs_;
}

void ColourText::AppendHtml(std::string& out, std::string_view text) {
  const std::vector<Glyph>& glyphs = Run(text);
  bool plain = true;
  // Empty text counts as plain and appends nothing.
  for (const Glyph& g : glyphs) plain = plain && g.attr == 7 && !g.lineEnd;
  if (plain) {
    for (const Glyph& g : glyphs) AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(&g.ch), 1));
    return;
  }
  out += "<span class=\"t\">";
  // A glyph in attribute 7 closes the open span without opening another, so grey runs sit directly
  // in the outer span.
  uint8_t open = 7;  // the attribute of the span open inside, 7 for none
  for (const Glyph& g : glyphs) {
    // A line break leaves the current colour span open, so one colour can run across lines.
    if (g.lineEnd) {
      out += "<br>";
      continue;
    }
    if (g.attr != open) {
      if (open != 7) out += "</span>";
      open = g.attr;
      if (open != 7) out.append("<span class=\"").append(AttrClasses(open)).append("\">");
    }
    AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(&g.ch), 1));
  }
  if (open != 7) out += "</span>";
  out += "</span>";
}

std::string ColourText::Html(std::string_view text) {
  std::string out;
  AppendHtml(out, text);
  return out;
}

std::string ColourText::Plain(std::string_view text) {
  std::string out;
  for (const Glyph& g : Run(text))
    if (g.lineEnd)
      out += ' ';
    else
      AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(&g.ch), 1));
  return out;
}

}  // namespace vosk::voskdata
