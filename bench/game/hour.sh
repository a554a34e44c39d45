#!/usr/bin/env bash
# The real `barrage` program played in a loop for an hour (or MINUTES) under an Xvfb server of its
# own, with the OpenGL device, while its resident memory is sampled every minute.
#
#   bench/game/hour.sh [BUILD_FOLDER] [MINUTES]
#
# BUILD_FOLDER is the release build with `barrage` built (build/release of this checkout by
# default); MINUTES is 60 unless given. An input script plays, cycle after cycle:
# - from the title: "Game Start", LUNATIC, the player: the game room;
# - Left Ctrl held through the stage's dialogue, which brings the boss in;
# - no input through the whole fight: every attack runs out its countdown and the last spell's
#   explosion opens the game-over menu;
# - "Return to Title"; on the title "Options", then "Exit", which writes config.ini and restarts the
#   game (game_restart): the intro, the title, and the next cycle.
# Frames are not paced (a scripted run goes as fast as it can). The fight's length in frames is the
# same in every run (the attacks end on their countdowns); the keys after it wait CYCLE_MARGIN
# frames more (the game-over menu waits for them).
#
# Prints one line per minute: minutes, VmRSS and VmHWM of the program in MiB, the frame reached,
# the room, the cycles ended by the restart. At the end the program is asked to close (SIGTERM to
# its process id: it ends as when its window is closed), and the rooms it went through are checked
# against the loop's (from its frame hash file).
set -euo pipefail

if [ "${1:-}" = "--inner" ]; then
  # Under xvfb-run: the program in its folder, its process id written where the sampler reads it.
  folder=$2 program=$3
  cd "$folder"
  echo $$ > "$folder/pid"
  # Sound goes to OpenAL Soft's null device: mixed and played as on a machine with a sound card.
  exec env SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null XDG_DATA_HOME="$folder/data" RUNNER_INPUT_SCRIPT="$folder/script.txt" \
    RUNNER_FRAME_HASHES="$folder/hashes.txt" "$program" -output out.txt -debugoutput debug.txt \
    > "$folder/console.txt" 2>&1
fi

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/release}" && pwd)
minutes=${2:-60}
program=$build/barrage
[ -x "$program" ] || { echo "no $program: build the target barrage in the release preset" >&2; exit 1; }

# Frames of one cycle, counted from its start (the program's first frame, or the frame after the
# options' Exit). The game room begins at 373, the dialogue at about 555; the game-over menu
# opens between 76,050 and 76,100 (seen in a run's screenshots); a cycle takes 77,261 frames.
GAME_OVER=${GAME_OVER:-76100}
CYCLE_MARGIN=${CYCLE_MARGIN:-600}

folder=$(mktemp -d /tmp/barrage_hour_XXXXXX)
{
  start=0
  for cycle in $(seq 1 40); do
    echo "# cycle $cycle"
    echo "$((start + 200)) tap Z"             # Game Start
    echo "$((start + 240)) tap Up"            # EASY -> LUNATIC
    echo "$((start + 300)) tap Z"             # LUNATIC
    echo "$((start + 340)) tap Z"             # the player
    echo "$((start + 500)) hold 800 Left Ctrl" # the dialogue skipped
    over=$((start + GAME_OVER + CYCLE_MARGIN))
    echo "$over tap Down"                     # "Continue", "Save to Replay", "Return to Title"
    echo "$((over + 10)) tap Down"
    echo "$((over + 20)) tap Z"
    title=$((over + 420))
    for n in 0 1 2 3 4; do echo "$((title + 10 * n)) tap Down"; done # "Options", the sixth entry
    echo "$((title + 60)) tap Z"
    echo "$((title + 120)) tap Up"            # up from the first entry: "Exit", the last
    echo "$((title + 140)) tap Z"             # writes config.ini and restarts the game
    start=$((title + 141))
  done
} > "$folder/script.txt"

xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$folder" "$program" &
runner=$!
for _ in $(seq 1 100); do [ -s "$folder/pid" ] && break; sleep 0.1; done
pid=$(cat "$folder/pid")
# Minute 0 is the first frame.
for _ in $(seq 1 600); do [ -s "$folder/hashes.txt" ] && break; sleep 0.1; done

sample() {
  local rss hwm last
  rss=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || echo "-")
  hwm=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || echo "-")
  last=$(tail -n 1 "$folder/hashes.txt" 2>/dev/null || true)
  restarts=$(awk '$2 == 0 && previous != 0 && NR > 1 { n++ } { previous = $2 } END { print n + 0 }' \
    "$folder/hashes.txt" 2>/dev/null || echo 0)
  printf "%4s min  VmRSS %8s MiB  VmHWM %8s MiB  frame %8s  room %s  cycles %s\n" "$1" "$rss" "$hwm" \
    "$(echo "$last" | cut -d' ' -f1)" "$(echo "$last" | cut -d' ' -f2)" "$restarts"
}

echo "program $program, pid $pid, folder $folder"
sample 0
for minute in $(seq 1 "$minutes"); do
  sleep 60
  kill -0 "$pid" 2>/dev/null || { echo "the program ended early"; break; }
  sample "$minute"
done
kill -TERM "$pid" 2>/dev/null || true
wait "$runner" || true

# The rooms in order (0 intro, 1 title, 2 set-up, 3 game): each cycle is 0 1 2 3 1.
echo "rooms in order: $(awk '$2 != previous || NR == 1 { printf "%s ", $2; previous = $2 }' "$folder/hashes.txt")"
grep -h "FATAL\|error" "$folder/out.txt" "$folder/debug.txt" "$folder/console.txt" 2>/dev/null | head -n 5 || true
echo "run folder: $folder"
