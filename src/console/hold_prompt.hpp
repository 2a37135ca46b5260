// What voskset shows while it waits for a file that another program holds.
//
// While the retry policy waits, the bottom row says
//   Waiting for SHIP.DAT, in use by another program...
// so that a frozen screen never looks like a hang.  When the wait runs out,
// the row asks
//   SHIP.DAT is in use by another program.  R to wait again, any other key to stop.
// and R (either case) waits another round.  Once the wait is over, either
// way, the rows it wrote are put back as they were.
//
// The texts are drawn into the cells themselves: the cursor, the text colour
// and the output window of whatever screen is underneath stay untouched.  A
// text longer than the row (a long DOS name such as MAIL\IGM12.DAT) goes on
// the two bottom rows, cut after its first sentence.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fileio/file_state.hpp"

namespace vosk {

// The two texts, for the DOS name of the held file.
std::string WaitingText(std::string_view name);
std::string WaitAgainText(std::string_view name);

class HoldPrompt final : public HoldObserver {
 public:
  explicit HoldPrompt(Console& con) : con_(con) {}

  void Waiting(std::string_view name) override;
  bool WaitAgain(std::string_view name) override;
  void Settled() override;

 private:
  static constexpr int kRows = 2;  // the two bottom rows, saved together
  void Show(std::string_view text, uint8_t attr);

  Console& con_;
  bool showing_ = false;
  std::array<Cell, TextScreen::kCols * kRows> saved_{};
};

}  // namespace vosk
