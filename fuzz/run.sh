#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for SECONDS (default 600) at once, each on its own
# corpus folder (build/fuzz/corpus/<target>, seeded from the game's own files), and prints the
# executions each made. A target that finds a fault leaves its input in build/fuzz/crashes/ and
# the run fails.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
build=build/fuzz
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(record_json rules_table script markup format skeleton)
mkdir -p "$build/corpus" "$build/crashes" "$build/logs"

# Seeds: the files each reader meets in the game.
seed() {
  local t="$1" dir="$build/corpus/$1"
  mkdir -p "$dir"
  [[ -n "$(ls -A "$dir")" ]] && return
  case "$t" in
    record_json) cp fuzz/seeds/record_json/* resources/backend/*.json "$dir"/ 2>/dev/null ;;
    rules_table) cp resources/XmlData/*.xml "$dir"/ ;;
    script) cp tests/e2e/*.script "$dir"/ ;;
    markup) cp fuzz/seeds/markup/* "$dir"/ ;;
    format) cp fuzz/seeds/format/* "$dir"/ ;;
    skeleton) cp resources/Skeletons/*.json "$dir"/ ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
pids=()
for t in "${targets[@]}"; do
  seed "$t"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
    "$build/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$')
  printf '%-12s %-6s %12s executions in %s s\n' "$t" "$result" "${runs:-?}" "$seconds"
  [[ $result == FAILED ]] && tail -n 40 "$build/logs/$t.log"
done
exit $status
