#!/usr/bin/env bash
# The gallery: plays every automation script (tests/e2e/*.script) and the screen tour
# (tools/gallery/screens.script, which opens every screen template on its own) in each of the
# six languages on the headless game, and gathers every screenshot they take into one folder as
# <language>-<script>-<picture>.png. A script is played to its end even where a check fails
# (texts checked in Korean differ in other languages); the failures are listed at the end.
#
#   tools/screenshots.sh [BUILD_DIR] [OUT_DIR]     (default build/dev, BUILD_DIR/screenshots)
#
# JOBS bounds how many languages play at once (default 6).
set -uo pipefail
build="$(cd "${1:-build/dev}" && pwd)"
out="${2:-$build/screenshots}"
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$build/app/robot-battle"
admin="$build/app/admin/robot-battle-admin"
jobs="${JOBS:-6}"
languages=("ko:23" "en:10" "ja:22" "es:34" "zh-Hans:40" "zh-Hant:41")
for tool in "$game" "$admin"; do
  [[ -x "$tool" ]] || { echo "screenshots: build first ($tool is missing)" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/robot-battle-gallery.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export RB_RESOURCES="$root/resources" RB_HEADLESS=1

header() {  # header FILE KEY: the first value of "# KEY: VALUE"
  sed -n "s/^# $2: *\([^ ]*\).*/\1/p" "$1" | head -n 1
}

# play LANG CODE SCRIPT: plays a script after the one it follows, on the data folder of its
# chain, as CTest does.
play() {
  local lang="$1" code="$2" file="$3"
  local name; name="$(basename "$file" .script)"
  local done="$work/$lang/done"
  grep -qx "$name" "$done" 2>/dev/null && return 0
  local after; after="$(header "$file" after)"
  local chain="$name"
  if [[ -n "$after" ]]; then
    local before="$(dirname "$file")/$after.script"
    [[ -f "$before" ]] || before="$root/tests/e2e/$after.script"
    play "$lang" "$code" "$before"
    chain="$(cat "$work/$lang/chain-$after")"
  fi
  echo "$chain" >"$work/$lang/chain-$name"
  local data="$work/$lang/data-$chain"
  [[ -n "$after" ]] || rm -rf "$data"
  mkdir -p "$data"
  local device="e2e-device-$chain" extra=()
  local dev; dev="$(header "$file" device)"
  if [[ -n "$dev" ]]; then
    device="e2e-device-$chain-$dev"
    extra+=(--prefs-dir "$data/device-$dev")
  fi
  local clock; clock="$(header "$file" clock)"
  [[ -n "$clock" ]] && extra+=(--server-clock "$clock")
  while IFS= read -r line; do
    local args="${line#\# admin: }"
    args="${args//@DEVICE@/$device}"
    eval "set -- $args"
    "$admin" --db "$data/backend.sqlite" "$@" >/dev/null 2>>"$work/$lang/failures" ||
      echo "$lang $name: admin $args failed" >>"$work/$lang/failures"
  done < <(grep '^# admin: ' "$file")
  local shots="$work/$lang/shots-$name"
  mkdir -p "$shots"
  (cd "$shots" && RB_LANGUAGE="$code" RB_DEVICE_ID="$device" "$game" --headless --seed 7 \
    --data-dir "$data" "${extra[@]}" --script "$file" --keep-going >/dev/null 2>"$shots.err") ||
    { echo "$lang $name:"; sed 's/^/    /' "$shots.err"; } >>"$work/$lang/failures"
  for png in "$shots"/*.png; do
    [[ -f "$png" ]] && mv "$png" "$out/$lang-$name-$(basename "$png")"
  done
  echo "$name" >>"$done"
}

language() {
  local lang="${1%%:*}" code="${1##*:}"
  mkdir -p "$work/$lang"
  : >"$work/$lang/failures"
  for file in "$root"/tests/e2e/*.script "$root"/tools/gallery/*.script; do
    play "$lang" "$code" "$file"
  done
  echo "screenshots: $lang done"
}

running=0
for l in "${languages[@]}"; do
  language "$l" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
done
wait
cat "$work"/*/failures >"$out/failures.txt"
count="$(find "$out" -name '*.png' | wc -l)"
echo "screenshots: $count pictures in $out"
if [[ -s "$out/failures.txt" ]]; then
  echo "screenshots: checks that failed (listed in $out/failures.txt):"
  grep -c '' "$out/failures.txt" >/dev/null
  grep -E '^[a-zA-Z-]+ [a-z_0-9]+:' "$out/failures.txt" | sed 's/^/  /'
fi
