// The names of the work files that whole-file replacement makes beside its
// targets, and their removal once the process that made them is gone.
//
// A work file is named `<target>.tmp<pid>-<n>`: the process id of its maker
// and a counter.  A process killed between naming the file and renaming it
// over its target leaves it behind; the next start of either program sweeps
// the directories it writes to.  A file whose maker still runs (another
// voskset or scrnpack at work) is left alone, and so is every other file
// (scrnpack's temp.dat included).
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace vosk {

// The work file name for `target` (a real path) made by this process.
std::string WorkFileName(const std::string& target, unsigned counter);

// The maker's process id when `name` (a bare file name) is a work file name,
// otherwise 0.
pid_t WorkFileMaker(std::string_view name);

// Removes the work files in `dir` (a real directory path; "" is the current
// directory) whose maker no longer runs.  A file of this very process id is
// stale too: a program sweeps before it writes anything.  Returns how many
// were removed.
int SweepStaleWorkFiles(const std::string& dir);

}  // namespace vosk
