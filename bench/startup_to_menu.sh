#!/usr/bin/env bash
# Time from starting voskset to the first drawn main menu, in a tmux pane of
# 80 x 25, over a game directory that needs nothing made.  Polls the pane
# every 2 ms; prints each run and the median in milliseconds.
#   bench/startup_to_menu.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
bin=$(cd "$build" && pwd)/voskset
dir=$(mktemp -d)
trap 'rm -rf "$dir"; tmux -L vosk-bench kill-server 2>/dev/null || true' EXIT
cd "$dir"
# grep -q would end the pipe early, which pipefail counts as a failure.
shows() { local s; s=$(tmux -L vosk-bench capture-pane -p 2>/dev/null) || true; [[ "$s" == *"$1"* ]]; }
tmux -L vosk-bench kill-server 2>/dev/null || true
: > ENEMIES.DAT; : > PLANETS.DAT  # nothing to copy from templates
# First run makes GAME.DAT and SHIP.DAT; answer its MORE pause and quit.
tmux -L vosk-bench new-session -d -x 80 -y 25 "$bin"
until shows MORE; do sleep 0.01; done
tmux -L vosk-bench send-keys ' '
until shows 'uit & Save'; do sleep 0.01; done
tmux -L vosk-bench send-keys q
sleep 0.2
tmux -L vosk-bench kill-server 2>/dev/null || true
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  tmux -L vosk-bench new-session -d -x 80 -y 25 "$bin"
  until shows 'uit & Save'; do sleep 0.002; done
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
  tmux -L vosk-bench send-keys q
  sleep 0.1
  tmux -L vosk-bench kill-server 2>/dev/null || true
done
echo "runs (ms): ${times[*]}"
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "median ms:", a[int((NR+1)/2)]}'
