#!/bin/bash
# Starts (or stops) a Firebird 3 server on 127.0.0.1:3050 for the test suite and
# creates an empty test database. Works without systemd.
#   scripts/firebird-test-server.sh start <dir>   -> prints export lines for the tests
#   scripts/firebird-test-server.sh stop <dir>
set -euo pipefail

cmd=${1:?start|stop}
dir=${2:?folder for the test database}
pidfile="$dir/firebird.pid"

# shellcheck disable=SC1091
source /etc/firebird/3.0/SYSDBA.password

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

case "$cmd" in
start)
  install -d -o firebird -g firebird -m 0770 /run/firebird3.0 /tmp/firebird "$dir"
  if ! port_open; then
    setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird >"$dir/firebird.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do port_open && break; sleep 0.1; done
    port_open || { echo "Firebird did not start" >&2; cat "$dir/firebird.log" >&2; exit 1; }
  fi
  db="$dir/corvane_test.fdb"
  rm -f "$db"
  echo "CREATE DATABASE '127.0.0.1:$db' USER '$ISC_USER' PASSWORD '$ISC_PASSWORD' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;" |
    isql-fb -q >/dev/null
  chown firebird:firebird "$db"
  # A throw-away test database: no fsync per commit, so schema resets and bulk tests stay fast.
  ISC_USER="$ISC_USER" ISC_PASSWORD="$ISC_PASSWORD" gfix -write async "127.0.0.1:$db"
  echo "export CORVANE_FB_HOST=127.0.0.1 CORVANE_FB_PORT=3050 CORVANE_FB_DATABASE='$db' CORVANE_FB_USER='$ISC_USER' CORVANE_FB_PASSWORD='$ISC_PASSWORD'"
  ;;
stop)
  if [[ -f "$pidfile" ]]; then
    pid=$(cat "$pidfile")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$pidfile"
  fi
  ;;
*) echo "usage: $0 start|stop <dir>" >&2; exit 2 ;;
esac
