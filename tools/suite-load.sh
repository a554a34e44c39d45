#!/usr/bin/env bash
# Runs the test suite (or the chosen entries) over and over under load, to find the tests that
# depend on the machine's speed: ctest with twice as many jobs as CPUs, CPU hogs beside it, and
# each entry repeated until it fails. The test build must be built (cmake --build --preset test).
#
#   tools/suite-load.sh [--cores 0,1] [--hogs N] [--hog-cores 2-5] [--jobs N] [--repeat N]
#                       [--bound <seconds>] [--skip <tests>] [-R <regex>] [-E <regex>]
#
# --cores     the CPUs ctest and the tests run on (taskset; default all of them)
# --hogs      how many busy loops run beside them (default: one per CPU of --cores)
# --hog-cores the CPUs the hogs run on (default: the same CPUs as the tests)
# --jobs      ctest's parallel jobs (default: twice the CPUs of --cores)
# --repeat    runs each entry up to N times, stopping at its first failure (default 3)
# --bound     the whole run ends after this many seconds, hogs included (default 14400)
# --skip      tests to leave out of the shards, as GoogleTest's filter reads them
#             ("SpriteCopyEndToEnd.*:RunnerShaders.*")
# -R / -E     the entries to run / to leave out, as ctest reads them
#
# The hogs are ended when the run ends, however it ends (and by their own timeout at the bound).
# ctest's whole log of the run (every entry's output) is kept in
# build/test/Testing/Temporary/suite-load-<date>.log, so that runs side by side keep theirs apart;
# ctest lists the entries that failed at the end, and the exit code is ctest's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=""
hogs=""
hog_cores=""
jobs=""
repeat=3
bound=14400
skip=""
filters=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --hogs) hogs=$2; shift 2 ;;
    --hog-cores) hog_cores=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --bound) bound=$2; shift 2 ;;
    -R|-E) filters+=("$1" "$2"); shift 2 ;;
    --skip) skip=$2; shift 2 ;;
    -h|--help) sed -n 2,21p "$0"; exit 0 ;;
    *) echo "suite-load: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [ ! -f "$here/build/test/CTestTestfile.cmake" ]; then
  echo "suite-load: build the test preset first (cmake --preset test && cmake --build --preset test)" >&2
  exit 2
fi
# The number of CPUs a taskset list names ("0,1", "2-5,8").
count_cpus() {
  local total=0 part
  IFS=, read -ra parts <<< "$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then total=$((total + ${part#*-} - ${part%-*} + 1)); else total=$((total + 1)); fi
  done
  echo "$total"
}
cpus=$(if [ -n "$cores" ]; then count_cpus "$cores"; else nproc; fi)
[ -n "$jobs" ] || jobs=$((2 * cpus))
[ -n "$hogs" ] || hogs=$cpus
[ -n "$hog_cores" ] || hog_cores=$cores

pids=()
stop_hogs() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  pids=()
}
trap stop_hogs EXIT INT TERM
for ((i = 0; i < hogs; i++)); do
  hog=(timeout "$bound" sh -c 'while :; do :; done')
  [ -n "$hog_cores" ] && hog=(taskset -c "$hog_cores" "${hog[@]}")
  "${hog[@]}" &
  pids+=($!)
done

# A shard's own filter leaves out its solo tests only; the skipped ones go by the environment.
[ -n "$skip" ] && export GTEST_FILTER="-$skip"
log="$here/build/test/Testing/Temporary/suite-load-$(date +%Y%m%d-%H%M%S)-$$.log"
mkdir -p "$(dirname "$log")"
run=(timeout --kill-after=30 "$bound" ctest --preset test -j "$jobs" --repeat "until-fail:$repeat" --output-log "$log"
     "${filters[@]}")
[ -n "$cores" ] && run=(taskset -c "$cores" "${run[@]}")
echo "suite-load: ctest -j $jobs, each entry up to $repeat times${cores:+, on CPUs $cores};" \
     "$hogs hogs${hog_cores:+ on CPUs $hog_cores}; bound ${bound} s${skip:+; skipping $skip}"
status=0
(cd "$here" && "${run[@]}") || status=$?
stop_hogs
echo "suite-load: exit code $status; the log: $log"
exit "$status"
