/*
 * Byte gathers each written character into a pending line: the character goes in as its UTF-8
 * glyph, with an SGR sequence first in colour mode when the attribute changed. A line feed hands
 * the line to the sink, and Finish resets colours and sends the rest. shown_ is the attribute the
 * terminal was last set to, so one sequence covers a run of characters, and Reset sets it back to
 * -1.
 */
#include "scrnpack/text_stream.hpp"

#include "platform/cp437.hpp"

namespace vosk::scrnpack {

namespace {

// PC colour order (blue in bit 0, red in bit 2) to ANSI order (red first).
int AnsiOf(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

}  // namespace

TextStream::TextStream(std::function<void(std::string_view)> sink, bool color, bool brightAsBold)
    : sink_(std::move(sink)), color_(color), brightAsBold_(brightAsBold) {}

std::string TextStream::Sgr(uint8_t attr, bool brightAsBold) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";
  if (fg >= 8 && brightAsBold) s += "1;";
  // Attribute 0x1E is foreground 14 on background 1. Plain, it gives 90 + AnsiOf(6) = 93 and 40 +
  // AnsiOf(1) = 44, so "\x1b[0;93;44m". With brightAsBold it gives "\x1b[0;1;33;44m".
  s += std::to_string(fg < 8 || brightAsBold ? 30 + AnsiOf(fg & 7) : 90 + AnsiOf(fg - 8));
  if (bg != 0) s.append(";").append(std::to_string(40 + AnsiOf(bg)));
  if (attr & 0x80) s += ";5";
  s += 'm';
  return s;
}

void TextStream::Reset() {
  if (shown_ >= 0) pending_ += "\x1b[0m";
  shown_ = -1;
}

void TextStream::Send() {
  if (!pending_.empty() && sink_) sink_(pending_);
  pending_.clear();
}

void TextStream::Byte(uint8_t ch, uint8_t attr) {
  switch (ch) {
    case '\n':
      // After the reset shown_ is -1, so the next line's first character sends its SGR again.
      if (shown_ >= 0 && (shown_ & 0x70) != 0) Reset();
      pending_ += '\n';
      Send();
      return;
    case '\r':
    case '\b':
    case '\a':
      return;
    default:
      break;
  }
  if (color_ && attr != shown_) {
    pending_ += Sgr(attr, brightAsBold_);
    shown_ = attr;
  }
  pending_ += Cp437ToUtf8(ch);
}

void TextStream::Finish() {
  Reset();
  Send();
}

}  // namespace vosk::scrnpack
