// The run-time error texts and the exit handler that every end of the
// program passes through.
#pragma once

#include <string>

#include "console/console.hpp"

namespace vosk {

std::string RunErrorText(int number);

// Shows the ABNORMAL EXIT report for a non-zero code and puts back the text
// attribute the screen had when the program started.
void ExitHandler(Console& con, int exitCode);

}  // namespace vosk
