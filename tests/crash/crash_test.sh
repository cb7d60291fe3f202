#!/usr/bin/env bash
# Crash test: starts the headless game on one data folder again and again and kills it (SIGKILL)
# at a random moment of its start-up, sign-in and save loop, then checks what a player would
# lose: after every kill the store still opens and passes its quick check, it holds at most one
# account and always the same one, the preferences are never found unreadable and the device
# identifier never changes. Bounded in kills and in time.
#   tests/crash/crash_test.sh BUILD_DIR [KILLS (40)] [SECONDS (120)] [SEED]
set -uo pipefail
build="${1:?usage: crash_test.sh BUILD_DIR [KILLS] [SECONDS] [SEED]}"
kills="${2:-40}"
limit="${3:-120}"
RANDOM="${4:-$$}"
game="$build/app/robot-battle"
admin="$build/app/admin/robot-battle-admin"
[[ -x "$game" && -x "$admin" ]] || { echo "crash test: build $build first" >&2; exit 2; }

data="$(mktemp -d "${TMPDIR:-/tmp}/rb-crash-XXXXXX")"
trap 'rm -rf "$data"' EXIT
store="$data/backend.sqlite"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"

fail() {
  echo "crash test: FAILED after $survived kills: $*" >&2
  ls -la "$data" >&2
  exit 1
}

# The device identifier the preferences hold ("" before the first save).
device() {
  [[ -f "$data/prefs.json" ]] || return 0
  grep -o '"privateKey": *"[^"]*"' "$data/prefs.json" | sed 's/.*: *"//; s/"$//'
}

check() {
  if compgen -G "$data/prefs.json.unreadable-*" >/dev/null; then
    fail "the preferences were found unreadable"
  fi
  local now
  now="$(device)"
  if [[ -n "$key" && "$now" != "$key" ]]; then fail "the device identifier changed ($key -> $now)"; fi
  [[ -z "$key" ]] && key="$now"
  [[ -e "$store" ]] || return 0
  local list
  if ! list="$("$admin" --db "$store" list 2>&1)"; then fail "the store does not open: $list"; fi
  local ids
  ids="$(grep -o '[0-9A-F]\{16\}' <<<"$list" | sort -u)"
  if [[ $(grep -c . <<<"$ids") -gt 1 ]]; then fail "the store holds several accounts: $ids"; fi
  if [[ -n "$account" && -n "$ids" && "$ids" != "$account" ]]; then
    fail "the account changed ($account -> $ids)"
  fi
  [[ -n "$ids" ]] && account="$ids"
  return 0
}

key=""
account=""
survived=0
start=$SECONDS
while ((survived < kills && SECONDS - start < limit)); do
  "$game" --headless --data-dir "$data" --max-seconds 600 --seed "$RANDOM" >"$data/game.log" 2>&1 &
  pid=$!
  # A moment from the first frames to well into the save loop: 20 ms to 2.5 s.
  sleep "$(printf '0.%03d' $((RANDOM % 1000)))"
  ((RANDOM % 2)) && sleep "$(printf '%d.%03d' $((RANDOM % 2)) $((RANDOM % 1000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  survived=$((survived + 1))
  check
done

# A last start runs to its end: it signs in to the same account.
"$game" --headless --data-dir "$data" --max-seconds 30 >"$data/game.log" 2>&1 ||
  fail "the game did not run after the kills: $(tail -n 5 "$data/game.log")"
check
[[ -n "$account" ]] || fail "no account was ever stored"
echo "crash test: $survived kills survived in $((SECONDS - start)) s; one account ($account), device $key"
