#!/usr/bin/env bash
# Checks that every C and C++ file the repository tracks is formatted as .clang-format says; each
# file that differs is named with the lines clang-format would change, and the check fails.
#
#   tools/format-check.sh [--fix] [<file>...]
#
# --fix formats the files in place instead. Files named check only those (for instance the ones a
# change touched: `tools/format-check.sh $(git diff --name-only main)`). The rules are those of
# clang-format 14 (Debian 12's `clang-format`); another major version formats some constructs
# otherwise, so the check says which version it ran.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fix=0
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fix) fix=1; shift ;;
    -h|--help) sed -n 2,10p "$0"; exit 0 ;;
    *) files+=("$1"); shift ;;
  esac
done

tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "format-check: clang-format is not installed (tools/setup.sh installs it)" >&2
  exit 2
fi
version=$("$tool" --version | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n 1)
[ "${version%%.*}" = 14 ] || echo "format-check: $tool is version $version; the tree is kept with version 14" >&2

if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
else
  mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -E '\.(c|cpp|h)$' || true)
fi
[ ${#files[@]} -gt 0 ] || { echo "format-check: no C or C++ files to check"; exit 0; }

if [ "$fix" -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" -i
  echo "format-check: formatted ${#files[@]} files"
  exit 0
fi
if printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" --dry-run --Werror 2> "${TMPDIR:-/tmp}/format-check.$$"; then
  rm -f "${TMPDIR:-/tmp}/format-check.$$"
  echo "format-check: all ${#files[@]} files are formatted as .clang-format says"
  exit 0
fi
grep -E '^[^ ].*: error:' "${TMPDIR:-/tmp}/format-check.$$" | sed -E 's/:[0-9]+:[0-9]+: error:.*//' | sort -u |
  sed 's/^/format-check: differs from .clang-format: /' | head -n 50
head -n 40 "${TMPDIR:-/tmp}/format-check.$$"
rm -f "${TMPDIR:-/tmp}/format-check.$$"
echo "format-check: run tools/format-check.sh --fix <files> to format them" >&2
exit 1
