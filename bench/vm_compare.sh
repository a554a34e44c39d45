#!/bin/sh
# Runs the interpreter's benchmark (bench/vm.cpp, release build) and the same two programs in
# Lua 5.4 (bench/vm_programs.lua), and prints both times in milliseconds and their ratio.
#
#   cmake --preset release && cmake --build --preset release -j3 --target bench_vm
#   bench/vm_compare.sh [build/release/bench/bench_vm [ROUNDS]]
#
# The two run in turn, ROUNDS times (default 3), under the affinity the script was started with.
# Each round's line gives both times and their ratio; the last lines give each program's fastest
# round and the ratio of those. On a shared machine a run can land on a processor that the host
# gives only part of its time to, which makes that run alone up to twice as slow; taking each
# side's fastest round, and pinning the script to one processor (taskset -c N), keeps that out of
# the ratio.
set -eu
here=$(dirname "$0")
bench=${1:-$here/../build/release/bench/bench_vm}
rounds=${2:-3}
case "$rounds" in
    '' | *[!0-9]* | 0) echo "ROUNDS must be a whole number above 0, not '$rounds'" >&2; exit 2 ;;
esac
# Lua 5.4 is Debian's package lua5.4, installed when missing (root or sudo).
if ! command -v lua5.4 >/dev/null; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y -qq lua5.4 >/dev/null 2>&1 || { echo "lua5.4 is missing and could not be installed" >&2; exit 1; }
fi
lua=$(command -v lua5.4)

# Google Benchmark's console lines: "<name>  <time> ms  <cpu> ms  <iterations>", the mean of
# five runs each (Lua's figures are means of five runs too). Every round adds lines
# "<round> <program> <ours> <theirs>".
rows=""
round=1
while [ "$round" -le "$rounds" ]; do
    ours=$("$bench" 2>/dev/null | awk '/^VM_SumTo10Million/ {print "sum", $2} /^VM_Fib27/ {print "fib", $2}')
    theirs=$("$lua" "$here/vm_programs.lua")
    for program in sum fib; do
        a=$(echo "$ours" | awk -v p="$program" '$1 == p {print $2}')
        b=$(echo "$theirs" | awk -v p="$program" '$1 == p {print $2}')
        [ -n "$a" ] && [ -n "$b" ] || { echo "no $program time from round $round" >&2; exit 1; }
        rows="$rows$round $program $a $b
"
    done
    round=$((round + 1))
done

printf '%s' "$rows" | awk '
    { if (!($2 in seen) || $3 + 0 < ours[$2]) ours[$2] = $3 + 0
      if (!($2 in seen) || $4 + 0 < theirs[$2]) theirs[$2] = $4 + 0
      seen[$2] = 1
      lines[NR] = sprintf("%-6d %-7s %11.1f %12.1f %7.2f", $1, $2, $3, $4, $3 / $4) }
    END {
        print "round  program bytecode ms   lua 5.4 ms   ratio"
        for (i = 1; i <= NR; ++i) print lines[i]
        print "fastest rounds:"
        split("sum fib", order, " ")
        for (k = 1; k <= 2; ++k) {
            p = order[k]
            printf "       %-7s %11.1f %12.1f %7.2f\n", p, ours[p], theirs[p], ours[p] / theirs[p]
        }
    }'
