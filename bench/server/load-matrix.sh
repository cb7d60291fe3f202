#!/usr/bin/env bash
# The hosted backend's load figures, each configuration on its own store: 1,000 and 10,000
# players at the game's rate on SQLite and on PostgreSQL, and one and two servers on one
# PostgreSQL at saturation. Servers, the database and the driver run pinned to cores of their
# own (taskset), so the rest of the machine distorts less; each line ends with the load average.
#   bench/server/load-matrix.sh [BUILD_DIR (build/release)]
# CPU lists: SERVER_CPUS (0-3) for one server at the game's rate, SATURATE_CPUS (0/1) for the
# servers at saturation, PG_CPUS (4-9), DRIVER_CPUS (10-13); SECONDS_RUN (60) a run.
# At saturation each server has the same share as the one server alone: one core, 32 store
# connections and 128 client connections of its own. There the servers' cores are the limit (the
# driver prints the CPU they and it took): the database's six cores and the driver's four are
# used well below theirs, so two servers against one measures the servers.
set -euo pipefail
build="${1:-build/release}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
driver="$build/bench/server/bench_server_load"
[[ -x "$driver" ]] || { echo "no $driver; build the release preset first" >&2; exit 2; }
server_cpus="${SERVER_CPUS:-0-3}"
saturate_cpus="${SATURATE_CPUS:-0/1}"
pg_cpus="${PG_CPUS:-4-9}"
driver_cpus="${DRIVER_CPUS:-10-13}"
seconds="${SECONDS_RUN:-60}"
pg="/tmp/rb-load-matrix-$$"

run() {  # a label, then the driver's arguments
  local label="$1"
  shift
  echo "== $label"
  taskset -c "$driver_cpus" "$driver" "$@" || true
}

fresh_pg() {
  "$here/tools/pg-test-cluster.sh" stop "$pg" >/dev/null 2>&1 || true
  PG_TEST_DURABLE=1 taskset -c "$pg_cpus" "$here/tools/pg-test-cluster.sh" start "$pg"
}
trap '"$here/tools/pg-test-cluster.sh" stop "$pg" >/dev/null 2>&1 || true' EXIT

game=(--seconds "$seconds" --server-cpus "$server_cpus")
big=(--players 10000 --connections 500 --threads 512 --store-connections 32 --ramp 20
  --warmup 30)
run "SQLite, 1,000 players" --players 1000 "${game[@]}"
run "SQLite, 10,000 players" "${big[@]}" "${game[@]}"

uri="$(fresh_pg)"
[[ -n "$uri" ]] || { echo "no PostgreSQL server binaries: the PostgreSQL runs are left out" >&2; exit 0; }
run "PostgreSQL, 1,000 players" --players 1000 --store "$uri" "${game[@]}"
run "PostgreSQL, 10,000 players" "${big[@]}" --store "$uri" "${game[@]}"

saturated=(--saturate --threads 128 --store-connections 32 --ramp 5 --seconds "$seconds")
uri="$(fresh_pg)"
run "PostgreSQL, one server, saturated" "${saturated[@]}" --players 2000 --connections 128 \
  --servers 1 --store "$uri" --server-cpus "${saturate_cpus%%/*}"
uri="$(fresh_pg)"
run "PostgreSQL, two servers, saturated" "${saturated[@]}" --players 4000 --connections 256 \
  --servers 2 --store "$uri" --server-cpus "$saturate_cpus"
