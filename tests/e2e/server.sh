#!/usr/bin/env bash
# The hosted backend for a chain of automation scripts ("# server: sqlite"):
#   server.sh start DATA SERVER [ARGS...]  starts SERVER on a free loopback port over the store
#                                          DATA/server.sqlite (with RB_E2E_PG_DIR: a fresh
#                                          database of the PostgreSQL cluster whose socket folder
#                                          that is) and waits until it takes requests
#   server.sh run DATA GAME [ARGS...]      runs the game against it (--server URL)
#   server.sh stop DATA                    stops it (SIGTERM) and checks that it closed cleanly
#                                          and that no game's data folder holds a store
set -uo pipefail
action="${1:?usage: server.sh start|run|stop DATA ...}"
data="${2:?usage: server.sh start|run|stop DATA ...}"
shift 2
case "$action" in
  start)
    mkdir -p "$data"
    server="${1:?server.sh start DATA SERVER [ARGS...]}"
    shift
    # A fresh server: the log and the address of an earlier one go.
    rm -f "$data/server.log" "$data/server.url" "$data/server.pid"
    store="sqlite:$data/server.sqlite"
    if [[ -n "${RB_E2E_PG_DIR:-}" ]]; then
      bindir=""
      for d in /usr/lib/postgresql/*/bin; do [[ -x "$d/createdb" ]] && bindir="$d"; done
      [[ -n "$bindir" && -S "$RB_E2E_PG_DIR/.s.PGSQL.5432" ]] || {
        echo "no PostgreSQL cluster runs in $RB_E2E_PG_DIR" >&2
        exit 1
      }
      db="e2e_$(basename "$data" | tr -c 'A-Za-z0-9_\n' _)"
      "$bindir/dropdb" -h "$RB_E2E_PG_DIR" -U rb --if-exists "$db"
      "$bindir/createdb" -h "$RB_E2E_PG_DIR" -U rb "$db" || exit 1
      store="postgresql://rb@/$db?host=$RB_E2E_PG_DIR"
      echo "$store" >"$data/server.store"
    fi
    setsid "$server" --listen 127.0.0.1:0 --store "$store" "$@" \
      </dev/null >"$data/server.log" 2>&1 &
    echo $! >"$data/server.pid"
    for _ in $(seq 1 200); do
      url="$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$data/server.log")"
      if [[ -n "$url" ]]; then
        echo "$url" >"$data/server.url"
        echo "server at $url"
        exit 0
      fi
      kill -0 "$(cat "$data/server.pid")" 2>/dev/null || break
      sleep 0.05
    done
    echo "the server did not start:" >&2
    cat "$data/server.log" >&2
    exit 1
    ;;
  run)
    [[ -f "$data/server.url" ]] || { echo "no server runs for $data" >&2; exit 1; }
    exec "$@" --server "$(cat "$data/server.url")"
    ;;
  stop)
    [[ -f "$data/server.pid" ]] || { echo "no server was started for $data" >&2; exit 1; }
    pid="$(cat "$data/server.pid")"
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 200); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "the server did not stop on SIGTERM" >&2
      kill -KILL "$pid"
      exit 1
    fi
    rm -f "$data/server.pid" "$data/server.url"
    grep -q "stopped; the store is closed" "$data/server.log" || {
      echo "the server did not close its store:" >&2
      cat "$data/server.log" >&2
      exit 1
    }
    stores="$(find "$data" -mindepth 2 -name 'backend.sqlite*')"
    if [[ -n "$stores" ]]; then
      echo "a game kept a store of its own beside the server's: $stores" >&2
      exit 1
    fi
    echo "server stopped cleanly; the games kept no store"
    ;;
  *)
    echo "usage: server.sh start|run|stop DATA ..." >&2
    exit 2
    ;;
esac
