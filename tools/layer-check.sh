#!/usr/bin/env bash
# Checks the one order of the folders of src/ (src/layers.txt, bottom up): a file of src/<folder>/
# may include (#include "...") only files of its own folder or of a folder listed before its own.
# Each include that names a folder listed after the file's own, or a folder not in the list, and
# each file of a folder not in the list, is reported as "file:line: ..."; then the check fails.
#
#   tools/layer-check.sh [repository]     (by default the repository this script is in)
#
# Exit 0: every include keeps the order; 1: it does not (the lines above say where); 2: no order.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
order="$root/src/layers.txt"
if [ ! -f "$order" ]; then
  echo "layer-check: $order is missing" >&2
  exit 2
fi

status=0
find "$root/src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' -o -name '*.c' -o -name '*.cpp' \) \
  -print0 |
  sort -z | xargs -0 awk -v src="$root/src/" -v order="$order" '
  # "a/b/../c.h" -> "a/c.h"; "./" parts are dropped.
  function normalise(path,    parts, count, i, out, kept, k) {
    count = split(path, parts, "/")
    kept = 0
    for (i = 1; i <= count; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == ".." && kept > 0) { kept--; continue }
      out[++kept] = parts[i]
    }
    path = ""
    for (k = 1; k <= kept; k++) path = path (k > 1 ? "/" : "") out[k]
    return path
  }
  BEGIN {
    count = 0
    while ((getline line < order) > 0) {
      if (line ~ /^[a-z]/) rank[line] = ++count
    }
    failed = 0
  }
  FNR == 1 {
    file = substr(FILENAME, length(src) + 1)
    folder = file
    sub(/\/.*$/, "", folder)
    directory = file
    sub(/\/[^\/]*$/, "", directory)
    if (!(folder in rank)) {
      print "src/" file ": src/" folder "/ is not listed in src/layers.txt"
      failed = 1
    }
  }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    # A name without a folder is a file beside the including one.
    if (index(target, "/") == 0) next
    if (target ~ /^\.\.?\//) target = normalise(directory "/" target)
    top = target
    sub(/\/.*$/, "", top)
    if (top == folder) next
    if (!(top in rank)) {
      print "src/" file ":" FNR ": includes " target ": " top "/ is not a folder listed in src/layers.txt"
      failed = 1
    } else if ((folder in rank) && rank[top] > rank[folder]) {
      print "src/" file ":" FNR ": includes " target ": " top "/ stands above " folder "/ in src/layers.txt"
      failed = 1
    }
  }
  END { exit failed }' || status=$?

if [ "$status" -ne 0 ]; then
  echo "layer-check: the includes above break the order of src/layers.txt"
  exit 1
fi
echo "layer-check: every include of src/ keeps the order of src/layers.txt"
