#!/usr/bin/env bash
# Starts the game from a build folder: a window where there is a display, the headless runner
# otherwise, which plays tests/e2e/first_launch.script (title, story, the first pick, the hub
# tutorial with its free draw, campaign stage 1 and back, the back key and quit) on a fresh data
# folder so it always shows a first launch, in Korean and with the fixed seed the script is
# written for. The headless run keeps its screenshots in BUILD/run (emptied at each run) and
# prints where they are. Extra arguments go to the game.
set -euo pipefail
build="${1:-build/dev}"; shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(cd "$build" && pwd)/app/robot-battle"
export RB_RESOURCES="${RB_RESOURCES:-$root/resources}"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$game" "$@"
fi
out="$(cd "$build" && pwd)/run"
rm -rf "$out"
mkdir -p "$out/data"
data="$out/data"
script="$root/tests/e2e/first_launch.script"
status=0
echo "No display: playing $script headless (for a window, run 'make run' or"
echo "tools/run-game.sh $build from a desktop session, where DISPLAY or WAYLAND_DISPLAY is set)."
# The run works in the output folder, so the script's screenshots land there.
cd "$out"
if [[ -f "$script" ]]; then
  RB_LANGUAGE="${RB_LANGUAGE:-23}" "$game" --headless --seed 7 --data-dir "$data" \
    --script "$script" "$@" || status=$?
else
  "$game" --headless --data-dir "$data" --max-seconds 10 "$@" || status=$?
fi
shots=("$out"/*.png)
if [[ -e "${shots[0]}" ]]; then
  echo "Screenshots of the run (${#shots[@]}): $out/*.png"
fi
exit "$status"
