#!/usr/bin/env bash
# Two list service instances on one PostgreSQL database behind a reverse proxy,
# all on this machine's loopback: a trial of the setup in deploy/ (without TLS).
#
#   scripts/run-two-instances.sh            nginx in front
#   PANTRIX_PROXY=caddy scripts/run-two-instances.sh    Caddy in front
#
# Starts a throwaway PostgreSQL cluster (empty at every start) in
# build/two-instances/postgres, build/server/pantrix-server on 127.0.0.1:8081
# and :8082 with --db <its URL> --behind-proxy, and the proxy on 127.0.0.1:8080
# with the configuration from deploy/: http://127.0.0.1:8080/api, the app's
# default base URL. Ctrl+C stops everything. PANTRIX_PORT moves the proxy to
# another port (the instances take the next two); PANTRIX_BUILD_DIR names the
# build folder. Needs nginx or caddy (apt-get install nginx; the tests do not).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${PANTRIX_BUILD_DIR:-$root/build}"
proxy="${PANTRIX_PROXY:-nginx}"
port="${PANTRIX_PORT:-8080}"
ports=("$((port + 1))" "$((port + 2))")
run="$build/two-instances"
server="$build/server/pantrix-server"

case "$proxy" in nginx | caddy) ;; *) echo "PANTRIX_PROXY is nginx or caddy" >&2; exit 2 ;; esac
command -v "$proxy" >/dev/null || { echo "$proxy is not installed: apt-get install $proxy" >&2; exit 1; }
if [ ! -x "$server" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target pantrix-server
fi
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for p in "$port" "${ports[@]}"; do
  if port_taken "$p"; then
    echo "Port $p on 127.0.0.1 is taken. Set PANTRIX_PORT to a free port (the next two must be free too)." >&2
    exit 1
  fi
done

mkdir -p "$run/$proxy"
pids=()
stop_all() {
  trap - EXIT INT TERM
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  "$root/scripts/postgres-cluster.sh" stop "$run/postgres"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits until the log says "listening on", or fails when the process ended.
wait_listening() {
  local pid=$1 log=$2
  until grep -q "listening on" "$log"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      cat "$log" >&2
      return 1
    fi
    sleep 0.1
  done
}

url=$("$root/scripts/postgres-cluster.sh" start "$run/postgres")
# The password comes from the passfile, never from the command line.
export PGPASSFILE="$run/postgres/pgpass"

for p in "${ports[@]}"; do
  log="$run/pantrix-server-$p.log"
  "$server" --listen "127.0.0.1:$p" --db "$url" --behind-proxy >"$log" 2>&1 &
  pids+=("$!")
  wait_listening "$!" "$log" || { echo "The instance on port $p did not start." >&2; exit 1; }
done

# nginx as in deploy/nginx/pantrix.conf, but plain HTTP on loopback and with
# every file of its own in $run/nginx. Bodies and answers stay in memory, so
# the workers need no folder of their own (as root they run as nobody).
start_nginx() {
  local n="$run/nginx"
  cat >"$n/nginx.conf" <<EOF
worker_processes 2;
pid $n/nginx.pid;
error_log $n/error.log;
events { worker_connections 1024; }
http {
    # Which instance answered, and after how long.
    log_format pantrix '\$remote_addr [\$time_local] "\$request" \$status \$body_bytes_sent '
                       'upstream \$upstream_addr \$upstream_status \${request_time}s';
    access_log $n/access.log pantrix;
    client_body_temp_path $n/body;
    proxy_temp_path $n/proxy;
    fastcgi_temp_path $n/fastcgi;
    uwsgi_temp_path $n/uwsgi;
    scgi_temp_path $n/scgi;
    client_body_buffer_size 1m;
    proxy_max_temp_file_size 0;
    upstream pantrix {
        least_conn;
        server 127.0.0.1:${ports[0]};
        server 127.0.0.1:${ports[1]};
        keepalive 32;
    }
    server {
        listen 127.0.0.1:$port;
        include $root/deploy/nginx/pantrix-locations.conf;
    }
}
EOF
  nginx -q -t -p "$n/" -e "$n/error.log" -c "$n/nginx.conf"
  nginx -p "$n/" -e "$n/error.log" -c "$n/nginx.conf" -g "daemon off;" &
  pids+=("$!")
  logs="$n/access.log, $n/error.log"
}

# Caddy as in deploy/caddy/Caddyfile, but plain HTTP on loopback, without its
# admin endpoint and with its files in $run/caddy.
start_caddy() {
  local c="$run/caddy"
  cat >"$c/Caddyfile" <<EOF
{
	admin off
	auto_https off
	storage file_system $c/data
}
http://127.0.0.1:$port {
	import $root/deploy/caddy/pantrix-api.caddy 127.0.0.1:${ports[0]} 127.0.0.1:${ports[1]}
	log {
		output file $c/access.log
	}
}
EOF
  XDG_CONFIG_HOME="$c" XDG_DATA_HOME="$c" caddy validate --adapter caddyfile --config "$c/Caddyfile" >"$c/caddy.log" 2>&1 ||
    { cat "$c/caddy.log" >&2; exit 1; }
  XDG_CONFIG_HOME="$c" XDG_DATA_HOME="$c" caddy run --adapter caddyfile --config "$c/Caddyfile" >>"$c/caddy.log" 2>&1 &
  pids+=("$!")
  logs="$c/access.log, $c/caddy.log"
}

"start_$proxy"
for _ in $(seq 1 50); do
  port_taken "$port" && break
  kill -0 "${pids[-1]}" 2>/dev/null || { echo "$proxy did not start; see $logs" >&2; exit 1; }
  sleep 0.1
done

cat <<EOF
PostgreSQL:        $url (PGPASSFILE=$PGPASSFILE)
Service instances: 127.0.0.1:${ports[0]} and 127.0.0.1:${ports[1]} (logs: $run/pantrix-server-*.log)
$(printf '%-19s' "$proxy:")http://127.0.0.1:$port/api (logs: $logs)
Ctrl+C stops everything.
EOF
# Until Ctrl+C or until the proxy ends. An instance that ends (kill one to see
# the proxy send everything to the other) is reported, not restarted.
proxy_pid=${pids[-1]}
instances=("${pids[@]:0:2}")
while kill -0 "$proxy_pid" 2>/dev/null; do
  wait -n || true
  for i in "${!instances[@]}"; do
    if ! kill -0 "${instances[$i]}" 2>/dev/null; then
      echo "The instance on port ${ports[$i]} ended; see $run/pantrix-server-${ports[$i]}.log." >&2
      unset "instances[$i]"
    fi
  done
  [ ${#instances[@]} -gt 0 ] || break
done
echo "Stopping everything." >&2
exit 1
