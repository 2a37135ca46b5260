// voskdata: a game's universe as text sources and back, and a consistency
// check (see doc/man/voskdata.1).
//
//   voskdata export [--templates] GAMEDIR OUTDIR
//   voskdata import [--templates] SRCDIR GAMEDIR
//   voskdata check GAMEDIR
//   voskdata report GAMEDIR [-o FILE]
//   voskdata --help | --version
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/machine.hpp"

namespace vosk::voskdata {

#ifndef VOSK_VERSION
#define VOSK_VERSION "1.0.0"
#endif
inline constexpr const char* kVersion = "voskdata " VOSK_VERSION;

// Runs one command with its arguments (without the program name).  The
// machine gives the clock and the delays of the wait for held files.
// Returns the exit code: 0 done (check: nothing found), 1 check found
// something, 2 a usage error or a failure (nothing written).
int RunVoskdata(const std::vector<std::string>& args, Machine& machine, std::ostream& out, std::ostream& err);

}  // namespace vosk::voskdata
