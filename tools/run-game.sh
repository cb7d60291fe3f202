#!/usr/bin/env bash
# Starts the game from a build folder: a window where there is a display, the headless
# runner with the default script otherwise.
set -euo pipefail
build="$1"; shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$build/app/robot-battle"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$game" "$@"
fi
script="$root/tests/e2e/first_launch.script"
if [[ -f "$script" ]]; then exec "$game" --headless --script "$script" "$@"; fi
exec "$game" --headless "$@"
