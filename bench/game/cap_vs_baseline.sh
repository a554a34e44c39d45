#!/usr/bin/env bash
# The game's frame at the bullet cap (bench_game_cap) beside the hand-written C++/OpenGL loop of
# the bullet scene at N = 3,000, both under one Xvfb server in turn, three runs each, so that the
# figures come from the same machine in the same minutes.
#
#   bench/game/cap_vs_baseline.sh BASELINE_FOLDER [BUILD_FOLDER]
#
# BASELINE_FOLDER holds the loop's bullets.cpp; it is built into $TMPDIR (or /tmp) as the folder's
# run.sh builds it. BUILD_FOLDER is the release build with bench_game_cap built (build/release of
# this checkout by default). Prints every run's line and then the median of the three runs' median
# and 95th-percentile frame times of each.
set -euo pipefail

if [ "${1:-}" = "--inner" ]; then
  baseline_bin=$2 cap_bin=$3
  for run in 1 2 3; do
    "$baseline_bin" --mode full --n 3000 --mallopt | grep '^RESULT'
    "$cap_bin" --benchmark_filter=BM_BulletCapFrame 2>/dev/null | grep '^BM_BulletCapFrame' |
      sed 's/^/CAP /'
  done
  exit 0
fi

baseline=${1:?usage: cap_vs_baseline.sh BASELINE_FOLDER [BUILD_FOLDER]}
baseline=$(cd "$baseline" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../../build/release}
cap_bin=$(cd "$build" && pwd)/bench/bench_game_cap
[ -x "$cap_bin" ] || { echo "no $cap_bin: build the target bench_game_cap in the release preset" >&2; exit 1; }
baseline_bin=${TMPDIR:-/tmp}/bullet-scene-baseline
if [ ! -x "$baseline_bin" ] || [ "$baseline/bullets.cpp" -nt "$baseline_bin" ]; then
  g++ -std=c++17 -O2 -o "$baseline_bin" "$baseline/bullets.cpp" $(pkg-config --cflags --libs sdl2 epoxy) -lm
fi

lines=$(xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$baseline_bin" "$cap_bin")
echo "$lines"

# The value of `key=` on each line of `kind`, then their median (three runs).
median_of() {
  local kind=$1 key=$2
  echo "$lines" | grep "^$kind" | grep -o "$key=[0-9.]*" | cut -d= -f2 | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
echo
echo "baseline (bullets --mode full --n 3000 --mallopt): frame median $(median_of RESULT frame_med) ms," \
     "p95 $(median_of RESULT frame_p95) ms (median of 3 runs)"
echo "game at the bullet cap (bench_game_cap):          frame median $(median_of CAP median_ms) ms," \
     "p95 $(median_of CAP p95_ms) ms (median of 3 runs)"
