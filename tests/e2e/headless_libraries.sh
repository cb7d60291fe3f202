#!/bin/sh
# A headless run (here the first launch without its screenshots: the title, the story, the hub
# tutorial and a campaign stage with its sounds) loads none of the window, sound, font and
# picture libraries: SDL2 and the rest are opened only when a window, a sound device, a font or
# a picture (a screenshot) is needed.
#   headless_libraries.sh GAME RESOURCES SCRIPT WORK_DIR
set -eu
game=$1
resources=$2
script=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
grep -v '^screenshot' "$script" > "$work/run.script"
RB_RESOURCES=$resources RB_HEADLESS=1 RB_LANGUAGE=23 RB_DEVICE_ID=e2e-device-libraries \
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" \
    "$game" --headless --seed 7 --data-dir "$work/data" --script "$work/run.script"
if grep -h -E 'file=[^ ]*lib(SDL2|fontconfig|asound|pulse|X11|wayland)' "$work"/ld.*; then
    echo "the headless run loaded the libraries above" >&2
    exit 1
fi
echo "no window, sound, font or picture library loaded"
