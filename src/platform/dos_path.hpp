// DOS names on a Linux file system.
//
// The programs spell their files the DOS way: upper case, backslashes between
// directories (MAIL\IGM3.DAT).  On Linux a name is found case-insensitively,
// one component at a time, so an existing planets.dat answers to PLANETS.DAT.
// A name that does not exist keeps the spelling the program gave it, so a new
// file is created exactly as the program names it.  No DOS length limit is
// kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vosk {

// MAIL\IGM3.DAT -> MAIL/IGM3.DAT.  Nothing else changes.
std::string DosSeparatorsToSlash(std::string_view name);

// ASCII-only case-insensitive equality (DOS upper-cases a to z only).
bool DosNamesEqual(std::string_view a, std::string_view b);

// The on-disk path of a DOS name.  Separators become '/'; every component
// that exists is replaced by its on-disk spelling (an exact match wins over a
// case-insensitive one; among several case-insensitive matches the first in
// byte order is taken); from the first component that does not exist on, the
// components are kept as given.
//
// A relative name is looked up in `base` (a directory; empty means the
// current directory) and the result is base + "/" + resolved name, or the bare
// resolved name when base is empty.  An absolute name ignores base.  "." and
// ".." are kept as they are; empty components (doubled separators) vanish.
std::string ResolveDosPath(std::string_view name, std::string_view base = {});

// DOS wildcard match, case-insensitive: '*' matches any run of characters,
// '?' any single character; "*.*" matches every name, with or without a dot.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// The regular files in `dir` (a DOS or Linux directory name, resolved as
// above; empty means the current directory) whose names match `pattern`,
// as they are spelled on disk, sorted by byte order.  A missing directory
// gives an empty list.
std::vector<std::string> ListDosFiles(std::string_view dir, std::string_view pattern);

}  // namespace vosk
