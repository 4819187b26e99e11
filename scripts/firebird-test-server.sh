#!/bin/bash
# Gives the test suite a Firebird 3 server on 127.0.0.1 and an empty test database in <dir>.
# Runs as root, without systemd.
#   scripts/firebird-test-server.sh start <dir>   -> prints export lines for the tests
#   scripts/firebird-test-server.sh stop <dir>
#
# Normally it starts a throw-away server private to <dir>: its own configuration (listening
# on 127.0.0.1 only, whatever /etc/hosts maps "localhost" to), its own security database with
# a random SYSDBA password and its own lock folder; a Firebird service of the system that
# listens elsewhere (for example on [::1] only) is not touched. When 127.0.0.1:3050 is already
# served by the packaged server (systemd starts it at install) and it accepts the password in
# /etc/firebird/3.0/SYSDBA.password, the database is created there instead, because some tests
# need the default port. Otherwise the private server takes the next free port.
# CORVANE_FB_PORT is the first port tried (default 3050).
set -euo pipefail

cmd=${1:?start|stop}
dir=${2:?folder for the test server and its database}
pidfile="$dir/firebird.pid"

fail() {
  echo "firebird-test-server: $*" >&2
  exit 1
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# True when <pid> is a running Firebird server (not a reused process id).
is_server() { [[ -n $1 && -e /proc/$1 && $(cat "/proc/$1/comm" 2>/dev/null) == firebird ]]; }

stop_server() {
  [[ -f $pidfile ]] || return 0
  local pid
  pid=$(cat "$pidfile")
  if is_server "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do is_server "$pid" || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}

# Runs a command as the firebird user against the private server root (embedded access).
as_firebird() {
  env FIREBIRD="$root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" \
    setpriv --reuid=firebird --regid=firebird --init-groups "$@"
}

# The private server root: own configuration files, the packaged libraries and messages.
make_root() {
  local packaged
  packaged=$(dirname "$(find /usr/lib -path '*/firebird/3.0/firebird.msg' -print -quit)")
  [[ -f $packaged/firebird.msg ]] || fail "Firebird 3 is not installed (run scripts/install-deps.sh)"
  for entry in firebird.msg intl lib plugins UDF; do
    [[ -e $packaged/$entry ]] && ln -sfn "$packaged/$entry" "$root/$entry"
  done
  cp /etc/firebird/3.0/plugins.conf "$root/plugins.conf"
  cat >"$root/databases.conf" <<EOF
security.db = $root/security3.fdb
{
	RemoteAccess = false
	DefaultDbCachePages = 50
}
EOF
  write_config "$1"
  # The security database of this server alone: the packaged one may hold another password
  # (or none, when the package could not start its service at install), and an engine with
  # another lock folder must never open it while the packaged server has it open. The user is
  # set only after checking that the attachment's security database is that file itself.
  as_firebird bash -c "set -e
    echo \"CREATE DATABASE '$root/security3.fdb';\" | isql-fb -q
    gfix -user SYSDBA -write async '$root/security3.fdb'
    isql-fb -q -user SYSDBA -i /usr/share/firebird/3.0/security.sql '$root/security3.fdb'
    echo 'SELECT MON\$SEC_DATABASE FROM MON\$DATABASE;' | isql-fb -q -user SYSDBA '$root/security3.fdb' |
      grep -qw Self
    echo \"CREATE OR ALTER USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;\" |
      isql-fb -q -user SYSDBA '$root/security3.fdb'" >"$dir/setup.log" 2>&1 ||
    { cat "$dir/setup.log" >&2; fail "could not create the security database of the test server"; }
}

write_config() {
  cat >"$root/firebird.conf" <<EOF
# Throw-away test server (scripts/firebird-test-server.sh).
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $1
SecurityDatabase = $root/security3.fdb
UdfAccess = None
EOF
}

# Starts the server on <port>; true once it listens there and accepts this server's password
# (another server on that port would refuse it).
start_on() {
  local port=$1 pid
  write_config "$port"
  env FIREBIRD="$root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" \
    setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird >"$dir/firebird.log" 2>&1 &
  pid=$!
  echo "$pid" >"$pidfile"
  for _ in $(seq 1 100); do
    port_open "$port" && break
    is_server "$pid" || break
    sleep 0.1
  done
  if port_open "$port" && is_server "$pid" &&
    echo "CREATE DATABASE '127.0.0.1/$port:$db' USER 'SYSDBA' PASSWORD '$password' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;" |
    isql-fb -q >"$dir/create.log" 2>&1; then
    return 0
  fi
  stop_server
  return 1
}

# The packaged server already on 127.0.0.1:<port>: the test database goes there.
reuse_packaged_server() {
  local port=$1
  [[ -r /etc/firebird/3.0/SYSDBA.password ]] || return 1
  (
    # shellcheck disable=SC1091
    source /etc/firebird/3.0/SYSDBA.password
    [[ -n ${ISC_USER:-} && -n ${ISC_PASSWORD:-} ]] || exit 1
    echo "CREATE DATABASE '127.0.0.1/$port:$db' USER '$ISC_USER' PASSWORD '$ISC_PASSWORD' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;" |
      isql-fb -q >"$dir/create.log" 2>&1 || exit 1
    gfix -user "$ISC_USER" -password "$ISC_PASSWORD" -write async "127.0.0.1/$port:$db" >&2 || exit 1
    echo "export CORVANE_FB_HOST=127.0.0.1 CORVANE_FB_PORT=$port CORVANE_FB_DATABASE='$db' CORVANE_FB_USER='$ISC_USER' CORVANE_FB_PASSWORD='$ISC_PASSWORD'"
  )
}

case "$cmd" in
start)
  [[ $(id -u) -eq 0 ]] || fail "must run as root (it starts the server as the firebird user)"
  for tool in /usr/sbin/firebird isql-fb gfix setpriv; do
    command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/install-deps.sh)"
  done
  id firebird >/dev/null 2>&1 || fail "the firebird user is missing (run scripts/install-deps.sh)"
  stop_server
  root="$dir/server"
  db="$dir/corvane_test.fdb"
  rm -rf "$root" "$dir/lock" "$dir/tmp" "$db"
  install -d -o firebird -g firebird -m 0770 "$dir"

  first=${CORVANE_FB_PORT:-3050}
  if port_open "$first"; then
    if reuse_packaged_server "$first"; then
      exit 0
    fi
    echo "firebird-test-server: 127.0.0.1:$first is taken by a server that does not accept the packaged" \
      "SYSDBA password; starting a private server on the next free port (tests of the default port" \
      "3050 will fail)" >&2
  fi
  install -d -o firebird -g firebird -m 0770 "$root" "$dir/lock" "$dir/tmp"
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  make_root "$first"
  port=""
  for candidate in $(seq "$first" $((first + 40))); do
    port_open "$candidate" && continue
    if start_on "$candidate"; then
      port=$candidate
      break
    fi
    # Another server on that port (on another address) may have opened this server's
    # security database while refusing the login: start the next try from a fresh one.
    rm -rf "$root" "$dir/lock"
    install -d -o firebird -g firebird -m 0770 "$root" "$dir/lock"
    make_root "$candidate"
  done
  if [[ -z $port ]]; then
    cat "$dir/firebird.log" "$dir/create.log" >&2 2>/dev/null || true
    fail "the test server did not start on any port from $first to $((first + 40))"
  fi
  # A throw-away test database: no fsync per commit, so schema resets and bulk tests stay fast.
  gfix -user SYSDBA -password "$password" -write async "127.0.0.1/$port:$db" ||
    fail "could not configure the test database"
  echo "export CORVANE_FB_HOST=127.0.0.1 CORVANE_FB_PORT=$port CORVANE_FB_DATABASE='$db' CORVANE_FB_USER=SYSDBA CORVANE_FB_PASSWORD='$password'"
  ;;
stop)
  stop_server
  ;;
*)
  echo "usage: $0 start|stop <dir>" >&2
  exit 2
  ;;
esac
