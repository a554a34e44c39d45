#!/bin/sh
# Runs the interpreter's benchmark (bench/vm.cpp, release build) and the same two programs in
# Lua 5.4 (bench/vm_programs.lua), and prints both times in milliseconds and their ratio.
#
#   cmake --preset release && cmake --build --preset release -j3 --target bench_vm
#   bench/vm_compare.sh [build/release/bench/bench_vm]
set -eu
here=$(dirname "$0")
bench=${1:-$here/../build/release/bench/bench_vm}
# Lua 5.4 is Debian's package lua5.4, installed when missing (root or sudo).
if ! command -v lua5.4 >/dev/null; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y -qq lua5.4 >/dev/null 2>&1 || { echo "lua5.4 is missing and could not be installed" >&2; exit 1; }
fi
lua=$(command -v lua5.4)

# Google Benchmark's console lines: "<name>  <time> ms  <cpu> ms  <iterations>", the mean of
# five runs each (Lua's figures are means of five runs too).
ours=$("$bench" 2>/dev/null | awk '/^VM_SumTo10Million/ {print "sum", $2} /^VM_Fib27/ {print "fib", $2}')
theirs=$("$lua" "$here/vm_programs.lua")

echo "program      bytecode ms   lua 5.4 ms   ratio"
for program in sum fib; do
    a=$(echo "$ours" | awk -v p="$program" '$1 == p {print $2}')
    b=$(echo "$theirs" | awk -v p="$program" '$1 == p {print $2}')
    awk -v p="$program" -v a="$a" -v b="$b" 'BEGIN { printf "%-12s %11.1f %12.1f %7.2f\n", p, a, b, a / b }'
done
