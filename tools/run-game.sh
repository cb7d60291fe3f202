#!/usr/bin/env bash
# Starts the game from a build folder: a window where there is a display, the headless runner
# otherwise, which plays tests/e2e/first_launch.script (title, story, the first pick, the hub
# tutorial with its free draw, campaign stage 1 and back, the back key and quit) on a fresh
# temporary data folder so it always shows a first launch, in Korean and with the fixed seed the
# script is written for. Extra arguments go to the game.
set -euo pipefail
build="${1:-build/dev}"; shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(cd "$build" && pwd)/app/robot-battle"
export RB_RESOURCES="${RB_RESOURCES:-$root/resources}"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$game" "$@"
fi
data="$(mktemp -d "${TMPDIR:-/tmp}/robot-battle.XXXXXX")"
trap 'rm -rf "$data"' EXIT
script="$root/tests/e2e/first_launch.script"
status=0
# The run works in the temporary folder, so the script's screenshots go away with it.
cd "$data"
if [[ -f "$script" ]]; then
  RB_LANGUAGE="${RB_LANGUAGE:-23}" "$game" --headless --seed 7 --data-dir "$data" \
    --script "$script" "$@" || status=$?
else
  "$game" --headless --data-dir "$data" --max-seconds 10 "$@" || status=$?
fi
exit "$status"
