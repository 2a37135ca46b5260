// The two ways a program ends other than returning from its menu.  Both are
// thrown and caught only by the entry point, which runs the exit handler and
// returns the code; nothing below main() calls exit().
#pragma once

namespace vosk {

// An orderly stop after the program's own messages (exit code 0 or 1).
struct ProgramStop {
  int code = 0;
};

// A run-time error: the exit handler reports it as ABNORMAL EXIT and the
// process ends with its number.
struct RunError {
  int number = 0;
};

// A failed file operation that has no message of its own: its DOS error
// number (0 is success) ends the program as that run-time error.
inline void CheckDosResult(int dosError) {
  if (dosError != 0) throw RunError{dosError};
}

}  // namespace vosk
