#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for SECONDS (default 600), JOBS (default: all) at a time,
# each on its own corpus folder (build/fuzz/corpus/<target>, seeded from fuzz/seeds/<target>
# and the game's own files), and prints the executions each made. A target that finds a fault
# leaves its input in build/fuzz/crashes/ and the run fails.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
build=build/fuzz
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(record_json rules_table script markup format skeleton)
jobs="${JOBS:-${#targets[@]}}"
mkdir -p "$build/corpus" "$build/crashes" "$build/logs"

# Seeds: the committed small corpus, then the files each reader meets in the game.
seed() {
  local t="$1" dir="$build/corpus/$1"
  mkdir -p "$dir"
  [[ -n "$(ls -A "$dir")" ]] && return
  [[ -d fuzz/seeds/$t ]] && cp fuzz/seeds/"$t"/* "$dir"/
  case "$t" in
    record_json) cp resources/backend/*.json "$dir"/ ;;
    rules_table) cp resources/XmlData/*.xml "$dir"/ ;;
    script) cp tests/e2e/*.script "$dir"/ ;;
    skeleton) cp resources/Skeletons/*.json "$dir"/ ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
passed=0
report() {
  local t="$1" result="$2" runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$')
  printf '%-12s %-6s %12s executions in %s s\n' "$t" "$result" "${runs:-?}" "$seconds"
  if [[ $result == ok ]]; then
    passed=$((passed + 1))
  else
    status=1
    tail -n 40 "$build/logs/$t.log"
  fi
}

declare -A running=()  # pid -> target
finish_one() {
  local pid
  wait -n -p pid "${!running[@]}"
  local rc=$?
  report "${running[$pid]}" "$([[ $rc -eq 0 ]] && echo ok || echo FAILED)"
  unset "running[$pid]"
}
for t in "${targets[@]}"; do
  [[ -x "$build/fuzz/fuzz_$t" ]] || { echo "fuzz: $build/fuzz/fuzz_$t is not built" >&2; exit 2; }
  seed "$t"
  while ((${#running[@]} >= jobs)); do finish_one; done
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
    "$build/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  running[$!]="$t"
done
while ((${#running[@]} > 0)); do finish_one; done
echo "fuzz: $passed passed, $((${#targets[@]} - passed)) failed"
exit $status
