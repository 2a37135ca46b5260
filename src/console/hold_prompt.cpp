#include "console/hold_prompt.hpp"

namespace vosk {
namespace {

constexpr uint8_t kWaitingAttr = 0x1E;  // yellow on blue
constexpr uint8_t kPromptAttr = 0x4F;   // bright white on red
constexpr int kFirstRow = TextScreen::kRows - 1;

// Puts `text` on row y, padded with blanks to the full width.
void FillRow(TextScreen& scr, int y, std::string_view text, uint8_t attr) {
  for (int x = 1; x <= TextScreen::kCols; ++x) {
    const auto i = static_cast<size_t>(x - 1);
    scr.At(x, y) = Cell{i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '}, attr};
  }
}

// A wait whose caller gave no name still says what it is about.
std::string_view NameOr(std::string_view name, std::string_view none) { return name.empty() ? none : name; }

}  // namespace

std::string WaitingText(std::string_view name) {
  std::string s = "Waiting for ";
  s.append(NameOr(name, "a game file"));
  s.append(", in use by another program...");
  return s;
}

std::string WaitAgainText(std::string_view name) {
  std::string s(NameOr(name, "A game file"));
  s.append(" is in use by another program.  R to wait again, any other key to stop.");
  return s;
}

void HoldPrompt::Show(std::string_view text, uint8_t attr) {
  TextScreen& scr = con_.screen;
  if (!showing_) {
    for (int r = 0; r < kRows; ++r)
      for (int x = 1; x <= TextScreen::kCols; ++x)
        saved_[static_cast<size_t>(r * TextScreen::kCols + x - 1)] = scr.At(x, kFirstRow + r);
    showing_ = true;
  }
  // Whatever an earlier text put on the upper row goes first.
  for (int x = 1; x <= TextScreen::kCols; ++x)
    scr.At(x, kFirstRow) = saved_[static_cast<size_t>(x - 1)];
  if (text.size() <= static_cast<size_t>(TextScreen::kCols)) {
    FillRow(scr, TextScreen::kRows, text, attr);
    return;
  }
  // Too long for one row: the first sentence above, the rest below.
  size_t cut = text.find(". ");
  if (cut == std::string_view::npos || cut + 1 > static_cast<size_t>(TextScreen::kCols))
    cut = static_cast<size_t>(TextScreen::kCols) - 1;
  std::string_view rest = text.substr(cut + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  FillRow(scr, kFirstRow, text.substr(0, cut + 1), attr);
  FillRow(scr, TextScreen::kRows, rest.substr(0, TextScreen::kCols), attr);
}

void HoldPrompt::Waiting(std::string_view name) {
  Show(WaitingText(name), kWaitingAttr);
  // Drawn now, before the first pause, whatever the wait does next.
  con_.machine.Present();
}

bool HoldPrompt::WaitAgain(std::string_view name) {
  Show(WaitAgainText(name), kPromptAttr);
  const uint8_t key = con_.machine.ReadKey();
  // An extended key is taken whole: its scan code is no answer of its own.
  if (key == 0) con_.machine.ReadKey();
  const bool again = key == 'R' || key == 'r';
  if (again) Show(WaitingText(name), kWaitingAttr);
  return again;
}

void HoldPrompt::Settled() {
  if (!showing_) return;
  TextScreen& scr = con_.screen;
  for (int r = 0; r < kRows; ++r)
    for (int x = 1; x <= TextScreen::kCols; ++x)
      scr.At(x, kFirstRow + r) = saved_[static_cast<size_t>(r * TextScreen::kCols + x - 1)];
  showing_ = false;
}

}  // namespace vosk
