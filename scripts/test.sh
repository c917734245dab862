#!/usr/bin/env bash
# Builds everything and runs every test. Usage: scripts/test.sh [ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="${PANTRIX_BUILD_DIR:-$root/build}"
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Newly added Q_OBJECT headers are not always seen by an incremental automoc
# run; dropping its stamps makes it rescan (unchanged files are not re-mocced).
find "$build" -maxdepth 4 -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build" -j "$jobs"
# The service's tests on PostgreSQL use a throwaway cluster in the build folder
# (or the database PANTRIX_TEST_POSTGRES_URL names, when set), stopped at the
# end, pass or fail.
if [ -z "${PANTRIX_TEST_POSTGRES_URL:-}" ]; then
  postgres="$build/postgres"
  trap '"$root/scripts/postgres-cluster.sh" stop "$postgres"' EXIT
  PANTRIX_TEST_POSTGRES_URL=$("$root/scripts/postgres-cluster.sh" start "$postgres")
  export PANTRIX_TEST_POSTGRES_URL PGPASSFILE="$postgres/pgpass"
fi
cd "$build"
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
# The keychain store against a real Secret Service (a private bus and keyring).
PANTRIX_BUILD_DIR="$build" "$root/scripts/test-keychain.sh"
