#!/usr/bin/env bash
# Crash test: starts the headless game on one data folder again and again and kills it (SIGKILL)
# at a random moment, then checks what a player would lose. The game runs paced (a fixed number
# of frames a real second) so that the kills land in its start-up, sign-in and play, and only a
# run that was still going when the signal came counts as a kill.
#
# First launches: a new player on the title. After every kill the store still opens and passes
# its quick check, it holds at most one account and always the same one, the preferences are
# never found unreadable and the device identifier never changes.
#
# Check-ins: a stored player goes from the title to the hub and checks in for the day (a day
# and an hour later each run, so that every run has a new right). After every kill the stored
# check-in day is the one before the run or the next one, never another; a check-in that the
# run had read back from the store (acknowledged) is never lost; a run that ended by itself
# checked in. The kills are spread over the time a whole run takes.
#
# The server: robot-battle-server takes numbered writes from a client one after another and is
# killed (SIGKILL) at a random moment. After every kill it starts again on its store, which
# passes its check, and the stored number is the last one the server acknowledged or the one
# after it (the write in flight), never an older one.
#
# Claims: a stored player claims one thing a record marks, each run from the same starting
# store: the news gift, a title-data coupon, the starter coupon (a backend coupon), an item
# bought for rubies, a part upgrade, the first clear of stage 20, a raid win and (a player
# without raid tickets) a raid entered for rubies. After every kill the payment (rubies, or the
# gold of the upgrade) and its record are both changed or both as they were (for the news gift
# and the raid win only the payment without its record counts as a loss); a run that ended by
# itself changed both. CLAIM_KILLS (3) kills per claim.
#
# Bounded in kills and in time; prints the kills survived and the acknowledged check-ins kept.
#   tests/crash/crash_test.sh BUILD_DIR [KILLS (40)] [SECONDS (120)] [SEED]
set -uo pipefail
build="${1:?usage: crash_test.sh BUILD_DIR [KILLS] [SECONDS] [SEED]}"
kills="${2:-40}"
limit="${3:-120}"
RANDOM="${4:-$$}"
game="$build/app/robot-battle"
admin="$build/app/admin/robot-battle-admin"
server="$build/server/robot-battle-server"
[[ -x "$game" && -x "$admin" ]] || { echo "crash test: build $build first" >&2; exit 2; }

root="$(mktemp -d "${TMPDIR:-/tmp}/rb-crash-XXXXXX")"
trap 'rm -rf "$root"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"

data=""
survived=0
fail() {
  echo "crash test: FAILED after $survived kills: $*" >&2
  ls -la "$data" >&2
  [[ -f "$data/game.log" ]] && tail -n 20 "$data/game.log" >&2
  exit 1
}

# Starts the game with ARGS at FPS frames a real second and kills it at a random moment of its
# first MS milliseconds. Sets `killed` (1 when the run was still going) and `rc` (its exit
# status otherwise).
run_and_kill() {
  local fps="$1" ms="$2"
  shift 2
  "$game" --headless --data-dir "$data" --speed "$fps" "$@" >"$data/game.log" 2>&1 &
  local pid=$!
  local delay=$((10 + (RANDOM * 32768 + RANDOM) % ms))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rc=$?
  killed=0
  if ((rc == 128 + 9)); then
    killed=1
    survived=$((survived + 1))
  fi
}

unreadable_prefs() {
  compgen -G "$data/prefs.json.unreadable-*" >/dev/null
}

# ---- first launches ----------------------------------------------------------------------------

data="$root/first"
mkdir -p "$data"
store="$data/backend.sqlite"

# The device identifier the preferences hold ("" before the first save).
device() {
  [[ -f "$data/prefs.json" ]] || return 0
  grep -o '"privateKey": *"[^"]*"' "$data/prefs.json" | sed 's/.*: *"//; s/"$//'
}

check_first() {
  unreadable_prefs && fail "the preferences were found unreadable"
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
start=$SECONDS
half=$(((kills + 1) / 2))
while ((survived < half && SECONDS - start < limit / 2)); do
  run_and_kill 200 2500 --max-seconds 600 --seed "$RANDOM"
  check_first
done
firstKills=$survived

# A last start runs to its end: it signs in to the same account.
"$game" --headless --data-dir "$data" --max-seconds 30 >"$data/game.log" 2>&1 ||
  fail "the game did not run after the kills"
check_first
[[ -n "$account" ]] || fail "no account was ever stored"

# ---- check-ins ---------------------------------------------------------------------------------

data="$root/checkin"
mkdir -p "$data"
store="$data/backend.sqlite"
export RB_DEVICE_ID=crash-test-device
"$admin" --db "$store" create-player --id "$RB_DEVICE_ID" --name 출석왕 --team 1 --stage 5 \
  >"$data/admin.log" 2>&1 || fail "the admin command could not create the player: $(cat "$data/admin.log")"

# A first launch from the title through the story to the hub.
story_to_hub() {
  cat <<'EOF'
until "UI Root/Camera/TitleScene" active 5
until "UI Root/Camera/Connecting" inactive 30
tap "UI Root/Camera/StartButton"
until "UI Root/Camera/IntroScene" active 10
wait 3
tap "UI Root/Camera/SkipButton"
until "UI Root/Lobby" active 10
EOF
}

# The first launch of the player sees the story and the news (three dialogs) once; every later
# one goes straight to the hub.
{
  story_to_hub
  cat <<'EOF'
wait 6
back
back
back
wait 0.6
expect "UI Root/Camera/Dialog" missing
EOF
} >"$data/first.script"
"$game" --headless --data-dir "$data" --server-clock 2027-01-04T09:00:00Z \
  --script "$data/first.script" >"$data/game.log" 2>&1 || fail "the player's first launch failed"

stored_day() {
  local shown
  shown="$("$admin" --db "$store" show --id "$RB_DEVICE_ID" 2>&1)" || fail "the store does not open: $shown"
  grep -o '"checkInDay":[0-9]*' <<<"$shown" | grep -o '[0-9]*$'
}

# One check-in run: the script checks in for the day after the stored one and reads it back.
write_script() {
  cat >"$data/run.script" <<EOF
until "UI Root/Camera/TitleScene" active 5
until "UI Root/Camera/Connecting" inactive 30
tap "UI Root/Camera/StartButton"
until "UI Root/Lobby" active 10
wait 2
tap "UI Root/Lobby/leftPanel/checkIn"
until "UI Root/Camera/checkInPopup" active 5
wait 1
tap "UI Root/Camera/checkInPopup/Child/des/grid/$((day + 1))"
wait 1
expect-stored lobbyData checkInDay $next
log acknowledged check-in $next
EOF
}
clock=$(date -u -d 2027-01-05T09:00:00Z +%s)
clock_text() { date -u -d "@$clock" +%Y-%m-%dT%H:%M:%SZ; }

# Checks a check-in run ended one way or the other, and moves on to the next day.
check_checkin() {
  clock=$((clock + 90000))  # a day and an hour: the right has come back, whenever it was spent
  unreadable_prefs && fail "the preferences were found unreadable"
  local now
  now="$(stored_day)"
  if ((killed == 0)); then
    ((rc == 0)) || fail "a run that was not killed failed (exit $rc)"
    [[ "$now" == "$next" ]] || fail "a finished run left check-in day $now, not $next"
    finished=$((finished + 1))
  fi
  if grep -q "^acknowledged check-in $next\$" "$data/game.log"; then
    [[ "$now" == "$next" ]] || fail "the acknowledged check-in $next was lost (day $now)"
    acknowledged=$((acknowledged + 1))
  elif [[ "$now" != "$day" && "$now" != "$next" ]]; then
    fail "the check-in day went from $day to $now"
  fi
  day="$now"
  next=$(((day + 1) % 14))
}

fps=1000
day="$(stored_day)"
[[ -n "$day" ]] || fail "the player has no check-in day"
next=$(((day + 1) % 14))
acknowledged=0
finished=0
# A first run is not killed: how long it takes is the span the kills are spread over.
write_script
began=$(date +%s%N)
"$game" --headless --data-dir "$data" --speed "$fps" --seed "$RANDOM" --server-clock "$(clock_text)" \
  --script "$data/run.script" >"$data/game.log" 2>&1
rc=$?
span=$((($(date +%s%N) - began) / 1000000 + 100))
killed=0
check_checkin
while ((survived - firstKills < kills - half && SECONDS - start < limit)); do
  write_script
  run_and_kill "$fps" "$span" --seed "$RANDOM" --server-clock "$(clock_text)" --script "$data/run.script"
  check_checkin
done

checkinKills=$((survived - firstKills))

# ---- claims ------------------------------------------------------------------------------------

seed="$root/claims-seed"
mkdir -p "$seed"
data="$seed"
export RB_DEVICE_ID=crash-claims-device
"$admin" --db "$seed/backend.sqlite" create-player --id "$RB_DEVICE_ID" --name 보상왕 --team 1 \
  --stage 20 --level 30 --boss-stage 1 >"$seed/admin.log" 2>&1 &&
  "$admin" --db "$seed/backend.sqlite" create-player --id crash-raid-friend --name 친구. --team 5 \
    --level 30 >>"$seed/admin.log" 2>&1 &&
  "$admin" --db "$seed/backend.sqlite" befriend --id "$RB_DEVICE_ID" --friend crash-raid-friend \
    >>"$seed/admin.log" 2>&1 &&
  "$admin" --db "$seed/backend.sqlite" give --id "$RB_DEVICE_ID" --rubies 500 --parts engine_2_1 \
    >>"$seed/admin.log" 2>&1 || fail "the admin command could not create the players: $(cat "$seed/admin.log")"
# The player of the paid raid entry has no raid ticket left.
paidSeed="$root/claims-paid-raid-seed"
mkdir -p "$paidSeed"
"$admin" --db "$paidSeed/backend.sqlite" create-player --id "$RB_DEVICE_ID" --name 보상왕 --team 1 \
  --stage 20 --level 30 --boss-stage 1 --raid-tickets 0 >"$paidSeed/admin.log" 2>&1 &&
  "$admin" --db "$paidSeed/backend.sqlite" give --id "$RB_DEVICE_ID" --rubies 500 \
    >>"$paidSeed/admin.log" 2>&1 || fail "the admin command could not create the player: $(cat "$paidSeed/admin.log")"
# The starting store of a KIND claim.
seed_of() { if [[ "$1" == raidentry ]]; then echo "$paidSeed"; else echo "$seed"; fi; }

# Every run is a first launch on a copy of the seed store: the title, the story, the hub and
# its news dialogs.
hub_prelude() {
  story_to_hub
  cat <<'EOF'
until "UI Root/Camera/Dialog" active 10
wait 0.5
EOF
}
close_news() { printf 'back\nback\nback\nwait 0.6\n'; }
# From the hub into the raid list, and a tap on its first stage.
raid_stage_one() {
  cat <<'EOF'
tap "UI Root/Lobby/rightPanel/boss"
until "UI Root/Lobby/BossPopup" active 5
wait 1
tap "UI Root/Lobby/BossPopup/Child/list/scroll/grid/1/bg"
EOF
}

# The script of a run that claims KIND.
claim_script() {
  hub_prelude
  case "$1" in
  news)
    # The gift of 100 rubies is the newest dialog, on top of the two others.
    cat <<'EOF'
expect-text "UI Root/Camera/#8/Child/text" "To celebrate the opening, here are 100 rubies."
tap "UI Root/Camera/#8/Child/yesButton"
wait 1
EOF
    ;;
  coupon | starter)
    local code=THANKYOU
    [[ "$1" == starter ]] && code=STARTERPACK
    close_news
    cat <<EOF
tap "UI Root/Lobby/TopPanel/settings"
until "UI Root/Camera/settngsPopup" active 5
tap "UI Root/Camera/settngsPopup/Child/couponBtn"
until "UI Root/Camera/settngsPopup/cuponDialog" active 2
type "UI Root/Camera/settngsPopup/cuponDialog/Child/input" $code
tap "UI Root/Camera/settngsPopup/cuponDialog/Child/ok"
until "UI Root/Camera/settngsPopup/cuponDialog" inactive 3
wait 1
EOF
    ;;
  shop)
    close_news
    cat <<'EOF'
tap "UI Root/Lobby/DownPanel/shop"
until "UI Root/Camera/shopPopup" active 5
tap "UI Root/Camera/shopPopup/Child/TabBtn4"
wait 0.5
tap "UI Root/Camera/shopPopup/Child/page4/scroll/grid/booster/buy"
wait 1
EOF
    ;;
  upgrade)
    close_news
    cat <<'EOF'
tap "UI Root/Lobby/DownPanel/robotupgrade"
until "UI Root/Camera/robotupgradePopup" active 5
tap "UI Root/Camera/robotupgradePopup/Child/inventoryBtn"
until "UI Root/Camera/equipmentPopup" active 5
tap "UI Root/Camera/equipmentPopup/Child/tap1"
tap "UI Root/Camera/equipmentPopup/Child/list/grid/item1/btn"
until "UI Root/Camera/equipmentPopup/Child/detail" active 3
tap "UI Root/Camera/equipmentPopup/Child/detail/Child/UpgradeBtn"
until "UI Root/Camera/equipmentPopup/Child/upgradePopup" active 3
wait 0.5
tap "UI Root/Camera/equipmentPopup/Child/upgradePopup/Child/UpgradeBtn"
wait 1.5
EOF
    ;;
  campaign)
    close_news
    cat <<'EOF'
tap "UI Root/Lobby/rightPanel/battle"
until "UI Root/Camera/GamePopup" active 3
wait 0.5
tap "UI Root/Camera/GamePopup/Child/ok"
until "UI Root/Camera/GameScene" active 10
until "UI Root/Camera/DarkEffect/Day_clear" active 200
wait 1
EOF
    ;;
  raid)
    close_news
    raid_stage_one
    cat <<'EOF'
until "UI Root/Camera/BossScene" active 5
until "UI Root/Camera/Game_clear" active 90
wait 1
EOF
    ;;
  raidentry)
    close_news
    raid_stage_one
    cat <<'EOF'
until "UI Root/Camera/Dialog" active 3
wait 0.5
tap "UI Root/Camera/Dialog/Child/yesButton"
until "UI Root/Camera/BossScene" active 5
wait 1
EOF
    ;;
  esac
}

# A stored value in the admin command's account listing SHOWN: "currency CODE" a balance,
# otherwise the field FIELD of the record KEY.
stored_value() {
  local shown="$1" key="$2" field="$3"
  if [[ "$key" == currency ]]; then
    grep -o "^currency $field [0-9-]*" <<<"$shown" | grep -o '[0-9-]*$'
    return 0
  fi
  grep "^key $key " <<<"$shown" | grep -o "\"$field\":\(\[[^]]*\]\|[0-9.-]*\)" | head -n 1
}

# The two stored values of the store in DIR that a KIND claim changes together, "paid|record".
claim_values() {
  local shown
  shown="$("$admin" --db "$1/backend.sqlite" show --id "$RB_DEVICE_ID" 2>&1)" || fail "the store does not open: $shown"
  local rb
  rb="$(stored_value "$shown" currency RB)"
  case "$2" in
  news) echo "$rb|$(grep -o '"hideNewslist":\[[^]]*grand-opening' <<<"$shown")" ;;
  coupon) echo "$rb|$(stored_value "$shown" lobbyData usedcouponlist)" ;;
  starter) echo "$rb|$(stored_value "$shown" userData bolt)" ;;
  shop) echo "$rb|$(stored_value "$shown" userData booster)" ;;
  upgrade) echo "$(stored_value "$shown" userData gold)|$(grep "^key invenList " <<<"$shown" | grep -o '"AE":{[^}]*}')" ;;
  campaign) echo "$rb|$(stored_value "$shown" userData max_stage)" ;;
  raid) echo "$rb|$(stored_value "$shown" userData max_boss_stage)" ;;
  # The day's paid entries: the offer itself may store the day's count as 0 before any payment.
  raidentry)
    if [[ "$(stored_value "$shown" lobbyData bossdaynum)" == '"bossdaynum":1' ]]; then
      echo "$rb|paid"
    else
      echo "$rb|"
    fi
    ;;
  esac
}
# A news item counts as shown before its gift is taken, and a raid's loot may hold no rubies:
# for those only the rubies without the record are a loss.
claim_both() { [[ "$1" != news && "$1" != raid ]]; }

claimKills=0
claimRuns=0
claimsStart=$SECONDS
for kind in news coupon starter shop upgrade campaign raid raidentry; do
  from="$(seed_of "$kind")"
  claim_script "$kind" >"$from/$kind.script"
  initial="$(claim_values "$from" "$kind")"
  paidBefore="${initial%%|*}" markBefore="${initial#*|}"
  # The first run is not killed: it claims, and how long it takes is the span of the kills.
  for ((n = 0; n <= ${CLAIM_KILLS:-3}; n++)); do
    ((SECONDS - claimsStart < limit)) || break 2
    data="$root/claim-$kind-$n"
    rm -rf "$data"
    mkdir -p "$data"
    cp "$from/backend.sqlite" "$data/"
    if ((n == 0)); then
      began=$(date +%s%N)
      "$game" --headless --data-dir "$data" --speed "$fps" --seed "$RANDOM" \
        --script "$from/$kind.script" >"$data/game.log" 2>&1
      rc=$?
      claimSpan=$((($(date +%s%N) - began) / 1000000 + 100))
      killed=0
    else
      run_and_kill "$fps" "$claimSpan" --seed "$RANDOM" --script "$from/$kind.script"
      claimKills=$((claimKills + killed))
    fi
    claimRuns=$((claimRuns + 1))
    unreadable_prefs && fail "the preferences were found unreadable"
    now="$(claim_values "$data" "$kind")"
    paidNow="${now%%|*}" markNow="${now#*|}"
    if ((killed == 0)); then
      ((rc == 0)) || fail "a $kind run that was not killed failed (exit $rc)"
      if [[ "$markNow" == "$markBefore" ]] || { claim_both "$kind" && [[ "$paidNow" == "$paidBefore" ]]; }; then
        fail "a finished $kind claim stored \"$now\" (before: \"$initial\")"
      fi
    elif [[ "$paidNow" != "$paidBefore" && "$markNow" == "$markBefore" ]]; then
      fail "a kill during the $kind claim kept the payment without its record: \"$now\" (before: \"$initial\")"
    elif claim_both "$kind" && [[ "$paidNow" == "$paidBefore" && "$markNow" != "$markBefore" ]]; then
      fail "a kill during the $kind claim kept the record without its payment: \"$now\" (before: \"$initial\")"
    fi
    rm -rf "$data"
  done
done
data="$seed"

echo "crash test: $survived kills survived in $((SECONDS - start)) s ($firstKills on first" \
  "launches: one account ($account), device $key; $checkinKills on check-ins" \
  "spread over $span ms: $acknowledged acknowledged check-ins kept, $finished runs ended" \
  "by themselves; $claimKills during claims in $claimRuns claim runs, none kept a payment" \
  "without its record)"
((survived > 0)) || fail "no run was ever killed"

# ---- the server --------------------------------------------------------------------------------

data="$root/server"
mkdir -p "$data"
if [[ -x "$server" ]] && command -v curl >/dev/null; then
  serverKills=$((kills / 4 > 4 ? kills / 4 : 4))
  acked=0
  # Starts the server on a free port; sets `spid` and `url`.
  start_server() {
    "$server" --listen 127.0.0.1:0 --store "sqlite:$data/server.sqlite" >"$data/server.log" 2>&1 &
    spid=$!
    url=""
    for _ in $(seq 1 200); do
      url="$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$data/server.log")"
      [[ -n "$url" ]] && return 0
      kill -0 "$spid" 2>/dev/null || break
      sleep 0.05
    done
    cat "$data/server.log" >&2
    fail "the server did not start on its store after $serverDone server kills"
  }
  post() {
    curl -s -m 20 -X POST "$url/v1/$1" -H "Authorization: Bearer ${ticket:-}" -d "$2"
  }
  # Signs the writer in (sets `ticket`).
  sign_in() {
    ticket="$(post loginWithCustomId '{"customId":"crash-writer","createAccount":true}' |
      sed -n 's/.*"sessionTicket":"\([0-9a-f]*\)".*/\1/p')"
    [[ -n "$ticket" ]] || fail "the server did not sign the writer in"
  }
  stored_number() {
    post getUserData '{"keys":["userData"]}' | sed -n 's/.*\\"n\\":\([0-9]*\).*/\1/p'
  }
  serverDone=0
  serverStart=$SECONDS
  while ((serverDone < serverKills && SECONDS - serverStart < limit / 4 + 10)); do
    start_server
    sign_in
    now="$(stored_number)"
    now="${now:-0}"
    ((now == acked || now == acked + 1)) ||
      fail "the server's store holds write $now; write $acked was acknowledged"
    acked="$now"
    # What this run acknowledges starts from what the store holds now, not from an earlier run's
    # last answer: a write stored but cut off before its answer is acknowledged by the reading.
    echo "$acked" >"$data/acked"
    # The writer: each write waits for its answer; an answered one is acknowledged.
    (
      n=$acked
      while :; do
        n=$((n + 1))
        body="{\"data\":{\"userData\":\"{\\\"n\\\":$n}\"}}"
        post updateUserData "$body" | grep -q '"result"' || exit 0
        echo "$n" >"$data/acked"
      done
    ) &
    writer=$!
    sleep "0.$((RANDOM % 900 + 100))"
    kill -9 "$spid" 2>/dev/null
    wait "$spid" 2>/dev/null
    wait "$writer" 2>/dev/null
    [[ -f "$data/acked" ]] && acked="$(cat "$data/acked")"
    serverDone=$((serverDone + 1))
  done
  start_server
  sign_in
  now="$(stored_number)"
  now="${now:-0}"
  ((now == acked || now == acked + 1)) || fail "the server's store holds write $now; write $acked was acknowledged"
  kill -TERM "$spid"
  wait "$spid" || fail "the server did not stop cleanly on SIGTERM"
  grep -q "the store is closed" "$data/server.log" || fail "the server did not close its store"
  echo "crash test: the server survived $serverDone kills with every acknowledged write kept (last $acked)"
else
  echo "crash test: no server build or no curl; the server phase is skipped"
fi
