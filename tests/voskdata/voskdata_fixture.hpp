// Runs voskdata in-process on temporary directories.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_machine.hpp"
#include "support/game_dir.hpp"
#include "voskdata/voskdata.hpp"

namespace vosk::testing {

// Demo sources under the source tree; VOSK_SOURCE_DIR has to be defined when this header is
// compiled, or the path does not build.
inline const std::filesystem::path kDemoSources = std::filesystem::path(VOSK_SOURCE_DIR) / "demo" / "universe";

struct VoskdataRun {
  int code = -1;
  std::string out, err;
};

// Runs the tool once and collects its code and both streams as text. When no machine is passed, a
// FakeMachine local to this call is used, so its state ends with the call.
inline VoskdataRun RunTool(const std::vector<std::string>& args, FakeMachine* machine = nullptr) {
  FakeMachine own;
  std::ostringstream out, err;
  VoskdataRun r;
  r.code = voskdata::RunVoskdata(args, machine ? *machine : own, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Every regular file under `dir`, by its path relative to `dir`.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  // A missing directory gives an empty map, so it compares equal to the snapshot of an empty
  // directory.
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[std::filesystem::relative(e.path(), dir).string()] = TempGameDir::ReadFile(e.path());
  return files;
}

}  // namespace vosk::testing
