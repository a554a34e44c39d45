#!/usr/bin/env bash
# Checks that every source file of the repository compiles on its own, not only inside the unity
# batch that a build puts it in (where the files before it may supply an include it lacks), and
# that every header does too (a unit holding only `#include "<header>"`).
#
#   tools/compile-alone.sh [--sources | --headers] [--without <folder>]... [--jobs N] [--build <folder>]
#                          [<file>...]
#
# --sources or --headers checks only the one kind; --without leaves out the files of a top folder
# of the repository (`--without tests`: the suite's own code); files named check only those (for
# instance those a change touched: `tools/compile-alone.sh $(git diff --name-only main)`).
# The build folder (by default build/test) must be configured and built, as .ci/run leaves it: each
# file is compiled with the flags, definitions and include paths its target uses there (read from
# its compile_commands.json, and from that of its optimised/ folder for the files only that one
# builds), and the generated headers it includes come from it. Each compile is a syntax check
# (-fsyntax-only), run N at a time (by default the number of CPUs); nothing is written into the
# build folder. A header takes the flags of a source of its own folder (or the nearest folder
# above it). Generated sources, and headers of folders no target compiles, are left out.
#
# Exit 0: every file compiles alone; 1: the files listed do not (each with its first errors);
# 2: no compile commands.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kinds=both
jobs=$(nproc)
build="$here/build/test"
files=()
without=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sources) kinds=sources; shift ;;
    --headers) kinds=headers; shift ;;
    --without) without+=("$2"); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n 2,21p "$0"; exit 0 ;;
    -*) echo "compile-alone: unknown option $1" >&2; exit 2 ;;
    *) files+=("$(realpath -m "$1")"); shift ;;
  esac
done
if [ ! -f "$build/compile_commands.json" ]; then
  echo "compile-alone: $build/compile_commands.json is missing (configure and build the test preset first)" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/compile-alone.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One line per check: "<file shown>\t<directory>\t<command>"; a header is compiled as an empty unit
# that includes it first (-include).
python3 - "$here" "$build" "$kinds" "${without[*]:-}" "${files[@]}" > "$scratch/checks" <<'EOF'
import json, os, re, shlex, sys

root, build, kinds = sys.argv[1], sys.argv[2], sys.argv[3]
left_out = set(sys.argv[4].split())
named = set(sys.argv[5:])
folders = tuple(f for f in ("src", "tests", "game", "tools", "fuzz", "bench") if f not in left_out)
def wanted(path):
    if os.path.relpath(path, root).split(os.sep)[0] in left_out:
        return False
    return not named or path in named

def in_repository(path):
    relative = os.path.relpath(path, root)
    return relative.split(os.sep)[0] in folders

# The flags of an entry without its output, its input and the dependency file the build writes.
def flags_of(entry):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD") or word == entry["file"]:
            continue
        kept.append(word)
    return kept

unity_include = re.compile(r'^\s*#include\s+"([^"]+)"')
sources = {}
for listing in (os.path.join(build, "compile_commands.json"), os.path.join(build, "optimised", "compile_commands.json")):
    if not os.path.exists(listing):
        continue
    for entry in json.load(open(listing)):
        flags = flags_of(entry)
        members = [entry["file"]]
        # A unity batch is a list of includes of its member sources.
        if "/Unity/unity_" in entry["file"]:
            members = [m.group(1) for m in map(unity_include.match, open(entry["file"])) if m]
        for member in members:
            member = os.path.normpath(os.path.join(entry["directory"], member))
            if in_repository(member) and member not in sources:
                sources[member] = (entry["directory"], flags)

def emit(shown, directory, words):
    print(f"{shown}\t{directory}\t{shlex.join(words)}")

for source in sorted(sources):
    if kinds == "headers" or not wanted(source):
        continue
    directory, flags = sources[source]
    emit(os.path.relpath(source, root), directory, flags + ["-fsyntax-only", source])

if kinds != "sources":
    by_folder = {}
    for source, value in sources.items():
        by_folder.setdefault(os.path.dirname(source), value)
    for folder in folders:
        for top, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".hpp")):
                    continue
                header = os.path.join(top, name)
                if not wanted(header):
                    continue
                near = top
                while near.startswith(root) and near not in by_folder:
                    near = os.path.dirname(near)
                if near not in by_folder:
                    continue
                directory, flags = by_folder[near]
                emit(os.path.relpath(header, root), directory,
                     flags + ["-fsyntax-only", "-x", "c++", "-include", header, "/dev/null"])
EOF

count=$(wc -l < "$scratch/checks")
if [ "$count" -eq 0 ] && [ ${#files[@]} -gt 0 ]; then
  echo "compile-alone: none of the files named is a source or header that a target compiles"
  exit 0
elif [ "$count" -eq 0 ]; then
  echo "compile-alone: no files to check in $build/compile_commands.json" >&2
  exit 2
fi
mkdir -p "$scratch/failed"
# Each check that fails leaves its compiler output in failed/<n>.
nl -ba -w1 -s$'\t' "$scratch/checks" |
  xargs -d '\n' -P "$jobs" -n 1 bash -c '
    IFS=$'"'"'\t'"'"' read -r number shown directory command <<< "$1"
    cd "$directory" && eval "$command" > "'"$scratch"'/out.$number" 2>&1 ||
      { { echo "$shown"; grep -m 5 -E "error|fatal" "'"$scratch"'/out.$number" | sed "s/^/    /"; } > "'"$scratch"'/failed/$number"; }
    rm -f "'"$scratch"'/out.$number"' _ || true

failures=$(find "$scratch/failed" -type f | wc -l)
if [ "$failures" -gt 0 ]; then
  find "$scratch/failed" -type f -print0 | sort -z | xargs -0 cat
  echo "compile-alone: $failures of $count files do not compile on their own"
  exit 1
fi
echo "compile-alone: all $count files compile on their own"
