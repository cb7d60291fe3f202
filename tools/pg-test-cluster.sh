#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and benchmarks: in a temporary folder, listening on
# a unix socket only (no TCP), run by an unprivileged user (initdb refuses root).
#   tools/pg-test-cluster.sh start DIR   makes and starts the cluster, prints its URI
#   tools/pg-test-cluster.sh stop DIR    stops it and removes the folder
# Without the PostgreSQL server binaries, start prints nothing and succeeds, so the PostgreSQL
# cases skip. The tests' cluster skips syncing to disk; PG_TEST_DURABLE=1 (the benchmarks) keeps
# PostgreSQL's durable defaults, with 64 MB of log buffers.
set -euo pipefail
cmd="${1:-}"
dir="${2:-}"
[[ -n "$cmd" && -n "$dir" ]] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

bindir=""
for d in /usr/lib/postgresql/*/bin; do
  [[ -x "$d/initdb" && -x "$d/pg_ctl" ]] && bindir="$d"
done

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
  start)
    if [[ -z "$bindir" ]]; then
      echo "pg-test-cluster: no PostgreSQL server binaries; PostgreSQL cases skip" >&2
      exit 0
    fi
    # A cluster an interrupted run left behind is stopped and made anew.
    if [[ -f "$dir/data/postmaster.pid" ]]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
      rm -rf "$dir"
    fi
    mkdir -p "$dir"
    [[ $(id -u) -eq 0 ]] && chown nobody "$dir" && chmod 700 "$dir"
    if [[ ! -f "$dir/data/PG_VERSION" ]]; then
      as_owner "$bindir/initdb" -D "$dir/data" -U rb --auth=trust --locale=C.UTF-8 \
        --encoding=UTF8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    settings="-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=200"
    settings+=" -c max_pred_locks_per_transaction=256 -c shared_buffers=256MB"
    if [[ "${PG_TEST_DURABLE:-0}" != 1 ]]; then
      settings+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    else
      # The log's buffers as a server that takes crowds of players at once wants them:
      # PostgreSQL's own choice (a 32nd of shared_buffers, 8 MB here) is soon full, and every
      # connection then waits to write the log out itself.
      settings+=" -c wal_buffers=64MB"
    fi
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$settings" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "postgresql://rb@/postgres?host=$dir"
    ;;
  stop)
    if [[ -n "$bindir" && -f "$dir/data/postmaster.pid" ]]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
