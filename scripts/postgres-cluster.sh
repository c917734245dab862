#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for tests and local trials, kept in one folder
# (normally inside the build folder).
#
#   scripts/postgres-cluster.sh start DIR   creates the cluster when missing, starts
#                                           it on a free port of 127.0.0.1 with an
#                                           empty database and prints its URL
#   scripts/postgres-cluster.sh stop DIR    stops it (also after a start that failed
#                                           half-way); the files stay for the next start
#   scripts/postgres-cluster.sh env DIR     prints the shell exports for a running one
#
# The database `pantrix` belongs to the role `pantrix` (not a superuser; may
# create schemas and databases). Its password is generated at creation and kept
# in the passfile DIR/pgpass, so the URL carries no password: point libpq at the
# file with PGPASSFILE=DIR/pgpass. DIR/url holds the URL while the cluster runs.
# Every start from stopped gives an empty `pantrix` database.
#
# PostgreSQL refuses to run as root: run as root, the server runs as the
# `postgres` system user (created when missing). Only connections over TCP to
# 127.0.0.1 with the password are accepted; there is no Unix socket.
#
# PANTRIX_PG_BIN overrides the folder of the server programs
# (default /usr/lib/postgresql/15/bin, else the newest /usr/lib/postgresql/*/bin).
set -euo pipefail

usage() {
  echo "usage: $0 start|stop|env DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
command=$1
case "$command" in start | stop | env) ;; *) usage ;; esac

bin="${PANTRIX_PG_BIN:-/usr/lib/postgresql/15/bin}"
if [ -z "${PANTRIX_PG_BIN:-}" ] && [ ! -x "$bin/pg_ctl" ]; then
  # Another release of Debian: its version of the server.
  newest=$(printf '%s\n' /usr/lib/postgresql/*/bin | grep -v '\*' | sort -V | tail -1)
  [ -z "$newest" ] || bin=$newest
fi
if [ ! -d "$2" ]; then
  [ "$command" = start ] || { [ "$command" = stop ] && exit 0; } || {
    echo "postgres-cluster: no cluster in $2" >&2
    exit 1
  }
  mkdir -p "$2"
fi
dir=$(cd "$2" && pwd)
lock="$dir/.lock"

fail() {
  echo "postgres-cluster: $*" >&2
  exit 1
}

[ -x "$bin/pg_ctl" ] || fail "no PostgreSQL server programs in $bin (install the package postgresql: scripts/install-deps.sh)"

# The user the server runs as, and how to run a command as that user. The
# commands run from / so that a working folder the user cannot enter does not
# get in the way, and without the lock below (the server would hold it).
if [ "$(id -u)" -eq 0 ]; then
  pg_user=postgres
  if ! getent passwd "$pg_user" >/dev/null; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$pg_user"
  fi
  as_pg() { (cd / && LC_ALL=C exec runuser -u "$pg_user" -- "$@") 9>&-; }
else
  pg_user=$(id -un)
  as_pg() { (cd / && LC_ALL=C exec "$@") 9>&-; }
fi

# The server's own folder: DIR/cluster, owned by the server's user. When that
# user cannot reach DIR (a parent folder closed to others, such as /root), the
# folder is made in /tmp instead and DIR/cluster links to it.
cluster_home() {
  if [ -L "$dir/cluster" ] || [ -d "$dir/cluster" ]; then
    local home
    home=$(readlink -f "$dir/cluster")
    if [ -d "$home" ]; then
      echo "$home"
      return
    fi
    rm -f "$dir/cluster"
  fi
  [ "$command" = start ] || return 0
  if as_pg test -x "$dir"; then
    mkdir -m 700 "$dir/cluster"
    chown "$pg_user:" "$dir/cluster"
    echo "$dir/cluster"
  else
    local home
    home=$(mktemp -d /tmp/pantrix-postgres.XXXXXX)
    chown "$pg_user:" "$home"
    ln -s "$home" "$dir/cluster"
    echo "$home"
  fi
}

# Two starts or a start and a stop on one folder take turns.
exec 9>"$lock"
flock 9

home=$(cluster_home)
data="${home:+$home/data}"
log="${home:+$home/server.log}"

running() {
  [ -n "$data" ] && [ -f "$data/PG_VERSION" ] && as_pg "$bin/pg_ctl" status -D "$data" >/dev/null 2>&1
}

url() {
  echo "postgresql://pantrix@127.0.0.1:$(cat "$dir/port")/pantrix"
}

if [ "$command" = stop ]; then
  rm -f "$dir/url" "$dir/port"
  running || exit 0
  as_pg "$bin/pg_ctl" stop -D "$data" -m fast -w -t 30 >/dev/null 2>&1 && exit 0
  as_pg "$bin/pg_ctl" stop -D "$data" -m immediate -w -t 10 >/dev/null 2>&1 && exit 0
  # A single-user server left by a start that was killed (pg_ctl does not stop
  # those), or one that does not answer.
  pid=$(head -1 "$data/postmaster.pid" 2>/dev/null | tr -d -- '- ')
  if [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null; then
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || exit 0
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  running && fail "the server in $data did not stop; see $log"
  exit 0
fi

if [ "$command" = env ]; then
  if ! running || [ ! -f "$dir/port" ]; then fail "no cluster runs in $dir; start it first"; fi
  printf 'export PANTRIX_TEST_POSTGRES_URL=%q\nexport PGPASSFILE=%q\n' "$(url)" "$dir/pgpass"
  exit 0
fi

if running; then
  if [ -f "$dir/port" ]; then
    url | tee "$dir/url"
    exit 0
  fi
  # Started by a start that ended before it noted the port: start it again.
  as_pg "$bin/pg_ctl" stop -D "$data" -m fast -w -t 30 >/dev/null
fi

# SQL statements for the server in single-user mode (one a line), run before
# it listens; any error fails the script.
single_user() {
  local out
  out=$(as_pg "$bin/postgres" --single -D "$data" -c log_checkpoints=off template1 2>&1) || {
    echo "$out" >>"$log"
    fail "single-user mode failed; see $log"
  }
  echo "$out" >>"$log"
  if grep -qE '(ERROR|FATAL|PANIC): ' <<<"$out"; then
    fail "single-user mode failed: $(grep -E '(ERROR|FATAL|PANIC): ' <<<"$out" | head -1)"
  fi
}

# Creation. The file `ready` marks a finished one; anything else is the rest of
# a creation that stopped half-way and is made again.
if [ ! -f "$home/ready" ]; then
  rm -rf "${data:?}" "$home/ready"
  : >"$log"
  chown "$pg_user:" "$log"
  as_pg "$bin/initdb" -D "$data" -U postgres --locale=C --encoding=UTF8 \
    --auth=reject --no-instructions >>"$log" 2>&1 ||
    fail "initdb failed; see $log"
  # A password without the characters a passfile would need escaped.
  password=$(head -c 24 /dev/urandom | base64 | tr '+/' '-_')
  cat >>"$data/postgresql.conf" <<'EOF'

# Throwaway cluster for tests: loopback TCP only, room for many test processes
# with a pool of connections each, little memory.
listen_addresses = '127.0.0.1'
unix_socket_directories = ''
max_connections = 400
shared_buffers = 32MB
wal_level = minimal
max_wal_senders = 0
max_wal_size = 256MB
log_checkpoints = off
log_line_prefix = '%m [%p] %q%u@%d '
timezone = 'UTC'
EOF
  cat >"$data/pg_hba.conf" <<'EOF'
# TYPE  DATABASE  USER     ADDRESS        METHOD
host    all       pantrix  127.0.0.1/32   scram-sha-256
EOF
  single_user <<<"CREATE ROLE pantrix LOGIN CREATEDB PASSWORD '$password'"
  (umask 077 && echo "127.0.0.1:*:*:pantrix:$password" >"$dir/pgpass")
  touch "$home/ready"
fi
[ -f "$dir/pgpass" ] || fail "$dir/pgpass is missing; remove $dir and start again"

# An empty database for every run.
single_user <<'EOF'
DROP DATABASE IF EXISTS pantrix WITH (FORCE)
CREATE DATABASE pantrix OWNER pantrix
EOF

# A free port: a random one below the ephemeral range, the next try when the
# server cannot bind it (another program took it meanwhile, say).
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
rm -f "$dir/url" "$dir/port"
started=""
for _ in $(seq 1 30); do
  port=$((20000 + RANDOM % 12000))
  port_taken "$port" && continue
  mark=$(wc -l <"$log")
  if as_pg "$bin/pg_ctl" start -D "$data" -l "$log" -w -t 60 -o "-p $port" >/dev/null 2>&1; then
    started=yes
    break
  fi
  # Another reason than the port: give up.
  tail -n +"$((mark + 1))" "$log" | grep -qiE 'could not (bind|create any TCP)' ||
    fail "the server did not start; see $log"
done
[ -n "$started" ] || fail "found no free port; see $log"
echo "$port" >"$dir/port"
url | tee "$dir/url"
