#!/usr/bin/env bash
# Times scrnpack's add pass on a large screen library against a plain `cp`
# of the same file, and reports the peak memory of the pass.
#
#   bench/scrnpack_bench.sh [path/to/scrnpack] [sections] [lines-per-section]
#
# Defaults: build/scrnpack, 4000 sections of 64 lines of about 80 bytes
# (about 20 MB).  Work files go to a fresh directory under ${TMPDIR:-/tmp}
# (set BENCH_DIR to use another file system: the pass flushes the new library
# to the disk before renaming it, cp does not).  Each figure is the best of
# RUNS (default 5) runs.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$here/build/scrnpack}")
sections=${2:-4000}
lines=${3:-64}
runs=${RUNS:-5}

[[ -x $bin ]] || { echo "no scrnpack at $bin (build it first)" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/scrnpack-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The library: sections P1..Pn of ANSI-coloured lines, then the end marker.
awk -v n="$sections" -v l="$lines" 'BEGIN {
  for (s = 1; s <= n; s++) {
    printf "@#P%d\r\n", s
    for (i = 1; i <= l; i++)
      printf "\033[1;3%dm  Planet %d, line %d: `%%the quick brown fox jumps over the lazy dog`9 %06d\r\n", i % 8, s, i, s * i
  }
  printf "@#\r\n"
}' > base.dat
printf '\033[2J\033[1;33mA new screen\r\n  `%%with a few lines\r\n\r\n' > new.ans
printf '\033[2J  replaced middle section\r\n' > "P$((sections / 2)).ans"

size=$(stat -c %s base.dat)
now() { date +%s.%N; }

# best <label> <setup command> <timed command...>
best() {
  local label=$1 setup=$2
  shift 2
  local bestt=""
  for ((r = 0; r < runs; r++)); do
    eval "$setup"
    local t0 t1 t
    t0=$(now)
    "$@" > /dev/null
    t1=$(now)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
    if [[ -z $bestt ]] || awk -v t="$t" -v b="$bestt" 'BEGIN { exit !(t < b) }'; then bestt=$t; fi
  done
  printf '%-34s %8.3f s\n' "$label" "$bestt"
}

echo "library: $size bytes, $sections sections of $lines lines; file system: $(stat -f -c %T .)"
best "cp of the library" "rm -f copy.dat" cp base.dat copy.dat
best "scrnpack add (new section)" "cp base.dat lib.dat" "$bin" new.ans lib.dat
best "scrnpack add (replace middle)" "cp base.dat lib.dat" "$bin" "P$((sections / 2)).ans" lib.dat

if [[ -x /usr/bin/time ]]; then
  cp base.dat lib.dat
  peak=$(/usr/bin/time -v "$bin" new.ans lib.dat 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
  cp base.dat lib.dat
  cpk=$(/usr/bin/time -v cp base.dat copy.dat 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
  echo "peak memory: scrnpack add ${peak} KiB, cp ${cpk} KiB"
else
  echo "peak memory: /usr/bin/time not available"
fi
