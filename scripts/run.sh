#!/usr/bin/env bash
# Builds the app and the reference list service, starts the service on
# loopback and runs the app against it. Stops the service when the app exits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="${PANTRIX_BUILD_DIR:-$root/build}"
port="${PANTRIX_PORT:-8080}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPANTRIX_API_BASE_URL="http://127.0.0.1:${port}/api" >/dev/null
cmake --build "$build" -j "$(nproc)"

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -x "$build/server/pantrix-server" ]; then
  mkdir -p "$root/.data"
  log="$root/.data/pantrix-server.log"
  : >"$log"
  "$build/server/pantrix-server" --listen "127.0.0.1:${port}" --db "$root/.data/pantrix.db" >"$log" 2>&1 &
  server_pid=$!
  # Wait for it to listen; if it exits first (the port is taken, say), stop
  # here instead of starting the app without its list service.
  until grep -q "listening on" "$log"; do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      server_pid=""
      cat "$log" >&2
      echo "The list service could not start on 127.0.0.1:${port}. Set PANTRIX_PORT to a free port." >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "List service on http://127.0.0.1:${port}/api (pid $server_pid, log $log)"
fi

if [ -x "$build/host/vantrel_pantrix" ]; then
  "$build/host/vantrel_pantrix" "$@"
elif [ -n "$server_pid" ]; then
  echo "The app is not built yet; the list service runs until you press Ctrl+C."
  wait "$server_pid"
else
  echo "Built everything. The app (build/host/vantrel_pantrix) and the list service (build/server/pantrix-server) are not there yet; scripts/test.sh runs the tests."
fi
