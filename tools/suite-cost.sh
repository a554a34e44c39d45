#!/usr/bin/env bash
# What the README's test command costs: it clones the repository as it is committed into a scratch
# folder, runs the command there under /usr/bin/time and prints the wall and CPU minutes (user +
# system) and the number of tests that ran.
#
#   tools/suite-cost.sh [--cores 0,1] [--keep] [<revision>]
#
# --cores runs the whole command on those CPUs only (taskset), as on a smaller machine; --keep leaves
# the scratch clone behind (its path is printed). The revision defaults to HEAD. The README's command
# is read from the README itself, so this measures what CI runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=""
keep=0
revision=HEAD
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n 2,10p "$0"; exit 0 ;;
    *) revision=$1; shift ;;
  esac
done

command=$(grep -E '^    tools/setup.sh && cmake --preset test' "$here/README.md" | head -n 1 | sed 's/^ *//')
if [ -z "$command" ]; then
  echo "suite-cost: the README has no test command" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/suite-cost.XXXXXX")
git clone -q "$here" "$scratch/clone"
git -C "$scratch/clone" checkout -q "$(git -C "$here" rev-parse "$revision")"
# CI finds the shared folder beside the clone.
[ -d "$here/../shared" ] && ln -s "$(cd "$here/../shared" && pwd)" "$scratch/shared"

runner=(bash -c "$command")
[ -n "$cores" ] && runner=(taskset -c "$cores" "${runner[@]}")

echo "suite-cost: $(git -C "$scratch/clone" rev-parse --short HEAD) in $scratch/clone${cores:+ on CPUs $cores}"
status=0
(cd "$scratch/clone" && /usr/bin/time -f '%e %U %S' -o "$scratch/time" "${runner[@]}" > "$scratch/log" 2>&1) || status=$?

read -r wall user system < <(tail -n 1 "$scratch/time")
# grep finds nothing (exit 1) when no test was skipped: not a failure of the count.
set +o pipefail
tests=$(find "$scratch/clone/build/test/test-results" -name '*.xml' -print0 2>/dev/null |
        xargs -0 -r grep -ho '<testcase [^>]*status="run"[^>]*result="completed"' | wc -l)
skipped=$(find "$scratch/clone/build/test/test-results" -name '*.xml' -print0 2>/dev/null |
          xargs -0 -r grep -ho '<testcase [^>]*result="skipped"' | wc -l)
summary=$(grep -E 'tests passed|tests failed' "$scratch/log" | tail -n 1 || true)
awk -v w="$wall" -v u="$user" -v s="$system" -v rc="$status" -v t="$tests" -v k="$skipped" -v c="$summary" 'BEGIN {
  printf "exit code %d\n", rc
  printf "wall %.1f min, CPU %.1f min (user %.1f + system %.1f)\n", w / 60, (u + s) / 60, u / 60, s / 60
  printf "tests run %d, skipped %d; ctest: %s\n", t, k, c
}'
if [ "$status" -ne 0 ]; then
  echo "--- the end of the log:"
  tail -n 40 "$scratch/log"
fi
if [ "$keep" -eq 1 ]; then
  echo "kept: $scratch"
else
  rm -rf "$scratch"
fi
exit "$status"
