#!/usr/bin/env bash
# Times voskdata export and import of a big game beside a plain hex dump of
# the same files (xxd -p, and xxd -r -p back), and reports the peak memory of
# each from /usr/bin/time -v.
#
#   bench/voskdata_bench.sh [build-dir] [planets] [npcs] [players]
#
# Import is timed into a new directory (the comparison with xxd -r), and its
# memory shown also over the same game (nothing to write) and over another
# game of the same size (every record written).
#
# Defaults: build-release (configured with -DVOSK_BENCHMARKS=ON and built with
# `ninja voskdata voskdata_biggame`), 1,000 planets, 500 NPCs and 10,000
# players with random reserved bytes (about 9.8 MB of records).  Work files
# go to a fresh directory under ${TMPDIR:-/tmp} (BENCH_DIR to choose another).
# Each time is the best of RUNS (default 3) runs; memory is the largest.
# The goal: export and import each within 3 x xxd's time on the same files,
# and memory that does not grow with the game (at most 32 MB).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build-release}")
planets=${2:-1000}
npcs=${3:-500}
players=${4:-10000}
runs=${RUNS:-3}
voskdata=$build/voskdata
biggame=$build/bench/voskdata_biggame

for tool in "$voskdata" "$biggame" /usr/bin/time; do
  [[ -x $tool ]] || { echo "no $tool (build it first; /usr/bin/time is Debian's time package)" >&2; exit 1; }
done
command -v xxd >/dev/null || { echo "no xxd (Debian's xxd package)" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/voskdata-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$biggame" game "$planets" "$npcs" "$players"
"$biggame" other "$planets" "$npcs" "$players" 7  # the same size, every record different
files=(GAME.DAT TIME.DAT SHIP.DAT PLANETS.DAT ENEMIES.DAT TRADER.DAT)
bytes=$(cat "${files[@]/#/game/}" | wc -c)

# measure <label> <setup> <command>: best wall-clock time, best processor
# time (user + system) and largest peak memory of `runs` runs; the command
# runs under sh -c so that a loop counts as one.  On a busy machine the
# processor time is the steadier figure.
walls=() cpus=()
measure() {
  local label=$1 setup=$2 cmd=$3 best="" bestcpu="" peak=0
  for ((r = 0; r < runs; r++)); do
    eval "$setup"
    /usr/bin/time -v -o time.log sh -c "$cmd" > /dev/null 2> run.err || { cat run.err >&2; exit 1; }
    local t cpu kb
    t=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' time.log)
    cpu=$(awk -F': ' '/(User|System) time \(seconds\)/ { s += $2 } END { print s }' time.log)
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.log)
    if [[ -z $best ]] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    if [[ -z $bestcpu ]] || awk -v t="$cpu" -v b="$bestcpu" 'BEGIN { exit !(t < b) }'; then bestcpu=$cpu; fi
    ((kb > peak)) && peak=$kb
  done
  printf '%-26s %7.3f s wall %7.3f s cpu %8.1f MB\n' "$label" "$best" "$bestcpu" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
  walls+=("$best")
  cpus+=("$bestcpu")
}

echo "game: $planets planets, $npcs NPCs, $players players; $bytes bytes of records; file system: $(stat -f -c %T .)"
hexdump='for f in game/*.DAT; do xxd -p "$f" > "hex/${f#game/}.hex"; done'
unhex='for f in hex/*.hex; do n=${f#hex/}; xxd -r -p "$f" > "back/${n%.hex}"; done'
measure "xxd -p of the files" "rm -rf hex; mkdir hex" "$hexdump"
measure "voskdata export" "rm -rf text" "'$voskdata' export game text"
measure "xxd -r -p back" "rm -rf back; mkdir back" "$unhex"
measure "voskdata import" "rm -rf again" "'$voskdata' import text again"
# An import changes only what differs: over the game it came from nothing,
# over another game of the same size every record (the write path's journal
# then holds the old bytes of all of them).
measure "import, nothing changed" "" "'$voskdata' import text game"
measure "import, every record new" "rm -rf over; cp -r other over" "'$voskdata' import text over"

cmp -s <(cat "${files[@]/#/game/}") <(cat "${files[@]/#/again/}") || { echo "import did not give the files back" >&2; exit 1; }
echo "text: $(cat text/*.txt | wc -c) bytes; hex: $(cat hex/*.hex | wc -c) bytes"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (a > 0 ? b / a : 0) }'; }
echo "export / xxd -p:    $(ratio "${walls[0]}" "${walls[1]}") x wall, $(ratio "${cpus[0]}" "${cpus[1]}") x cpu"
echo "import / xxd -r -p: $(ratio "${walls[2]}" "${walls[3]}") x wall, $(ratio "${cpus[2]}" "${cpus[3]}") x cpu"
echo "(goal: at most 3 x each; memory that does not grow with the game, at most 32 MB)"
