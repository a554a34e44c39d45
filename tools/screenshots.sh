#!/bin/sh
# Makes the README's screenshots of the real game: runs barrage in a window under an X server of
# its own (Xvfb), driven by an input script (see src/input/Input_Script.h), and saves three
# frames through the game's screen_save into docs/: the title, the game room in play, the pause
# menu. The run is paced to the room speed from its first frame, so that the frame rate the game
# shows is the one a player sees: take them with an optimised build on a machine that is not busy.
# Usage: tools/screenshots.sh [path/to/barrage]  (default: build/release/barrage, else
# build/test/optimised/barrage, else build/test/barrage).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-}
if [ -z "$program" ]; then
    for candidate in "$root/build/release/barrage" "$root/build/test/optimised/barrage" "$root/build/test/barrage"; do
        if [ -x "$candidate" ]; then program=$candidate; break; fi
    done
fi
[ -n "$program" ] && [ -x "$program" ] && program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program") || { echo "no barrage executable: build it first" >&2; exit 1; }
command -v Xvfb > /dev/null || { echo "Xvfb is not installed (tools/setup.sh installs it)" >&2; exit 1; }

work=$(mktemp -d /tmp/barrage_shots_XXXXXX)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server writes its display number on the given descriptor once it accepts clients.
exec 3> "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 > /dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
tries=0
while [ ! -s "$work/display" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"

# The title (shown from frame 107, its white sheet faded by frame 200), "Game Start", LUNATIC, the
# player, the game room from about frame 373; shots held from there on, skip held through the
# stage's dialogue; the boss through its first non-spell to its first spell card, whose name,
# capture bonus and history line stand at the top right (declared between about frames 3250 and
# 3450: the game seeds its random numbers from the clock, so runs differ a little); a bomb; the
# pause menu.
cat > "$work/script.txt" << 'SCRIPT'
0 paced
199 screenshot title.png
200 tap Z
240 tap Up
300 tap Z
340 tap Z
440 down Z
700 hold 150 Left Ctrl
3480 screenshot playing.png
3500 tap X
3540 up Z
3550 tap Escape
3580 screenshot paused.png
3600 quit
SCRIPT

# No message box may wait for a player here: a box's text goes to the log instead.
(cd "$work" && DISPLAY="$display" SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" RUNNER_NO_DIALOGS=1 \
    ASAN_OPTIONS=detect_leaks=0 RUNNER_INPUT_SCRIPT="$work/script.txt" "$program" > "$work/log.txt" 2>&1) ||
    { cat "$work/log.txt" >&2; exit 1; }

mkdir -p "$root/docs"
for shot in title playing paused; do
    cp "$work/data/Barrage/$shot.png" "$root/docs/screenshot-$shot.png"
    echo "docs/screenshot-$shot.png"
done
