#!/usr/bin/env bash
# Checks that every target still compiles with all of its sources in one unity batch, so that no
# later change of the batches (a file added or removed) can put two file-local names of the same
# spelling side by side. It configures build/unity-check with one batch per target and runs the
# compiler's syntax check on each batch (a few CPU-minutes; nothing is linked).
#
#   tools/unity-check.sh [jobs]
#
# A clash shows as "redefinition of", "conflicting declaration" or "is ambiguous": rename the
# file-local name after its file, or share the helper when both copies are the same.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
build="$here/build/unity-check"

cmake --preset test -B "$build" -DRUNNER_OPTIMISED_RUNS=OFF -DRUNNER_UNITY_BATCH=100000 > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 2; }
# The generated sources the batches include (the game's link source, the compiled-in images).
cmake --build "$build" --target barrage_assets src/gfx/Image_Table_Data.cpp > /dev/null

commands=$(python3 - "$build" <<'EOF'
import json, sys
for entry in json.load(open(sys.argv[1] + "/compile_commands.json")):
    command = entry["command"].split(" -o ")[0].replace(" -c ", " ")
    print(f"cd {entry['directory']} && {command} -fsyntax-only {entry['file']}")
EOF
)
status=0
printf '%s\n' "$commands" | xargs -d '\n' -P "$jobs" -I{} bash -c '{} 2>&1 | grep -E "error:" || true' > "$build.errors" || status=$?
if [ -s "$build.errors" ]; then
  sort -u "$build.errors"
  echo "unity-check: the batches above do not compile as one"
  exit 1
fi
echo "unity-check: every target compiles as one batch"
exit "$status"
