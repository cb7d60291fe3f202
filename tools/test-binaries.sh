#!/usr/bin/env bash
# Runs every GoogleTest binary of a build folder as one process: once whole, in file order,
# then once shuffled per seed. CTest runs each case in its own process, so only these runs see
# a case that leans on what an earlier case in the same process left behind (a registration,
# a pointer kept across a scene load). Any failing run fails the script; the log of each
# failing run is printed.
#
#   tools/test-binaries.sh [BUILD_DIR] [SEEDS...]     (defaults: build/dev, seed 1)
# JOBS bounds how many binaries run at once (default 6).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build/dev}"
shift || true
seeds=("$@")
[[ ${#seeds[@]} -gt 0 ]] || seeds=(1)
export RB_RESOURCES="${RB_RESOURCES:-$root/resources}"
logs="$(mktemp -d "${TMPDIR:-/tmp}/rb-test-binaries.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

mapfile -t binaries < <(find "$build/tests" -type f -name 'test_*' -perm -u+x | sort)
if [[ ${#binaries[@]} -eq 0 ]]; then
  echo "no test binaries under $build/tests" >&2
  exit 1
fi

# One line per run: the binary and its extra flags.
runs=()
for b in "${binaries[@]}"; do
  runs+=("$b")
  for s in "${seeds[@]}"; do runs+=("$b --gtest_shuffle --gtest_random_seed=$s"); done
done

run_one() {
  local line="$1" logs="$2"
  local log
  log="$logs/$(echo "$line" | tr ' /=' '___').log"
  # The binaries work in a folder of their own so files a case writes stay apart.
  local dir
  dir="$(mktemp -d "$logs/cwd.XXXXXX")"
  # shellcheck disable=SC2086
  if (cd "$dir" && $line --gtest_brief=1) >"$log" 2>&1; then
    echo "ok    $line"
  else
    echo "FAIL  $line"
    touch "$log.failed"
  fi
}
export -f run_one

printf '%s\n' "${runs[@]}" | sed "s|^\([^/]\)|$PWD/\1|" |
  xargs -P "${JOBS:-6}" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"

status=0
for f in "$logs"/*.failed; do
  [[ -e "$f" ]] || continue
  status=1
  echo "==== ${f%.failed}"
  tail -n 60 "${f%.failed}"
done
if [[ $status -eq 0 ]]; then
  echo "every test binary passed whole and shuffled (seeds: ${seeds[*]})"
fi
exit $status
