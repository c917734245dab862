#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs every test there. A sanitizer report aborts the process
# that made it, so the test fails. Usage: scripts/test-sanitized.sh [ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="${PANTRIX_ASAN_BUILD_DIR:-$root/build-asan}"
jobs=$(nproc)
# -O1 keeps the instrumented tests quick; the benchmarks measure nothing here.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DPANTRIX_SANITIZE=ON -DPANTRIX_BUILD_BENCH=OFF >/dev/null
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
# Leaks are not checked: Qt, fontconfig and the QML engine keep caches for the
# life of the process. Initialisation order is checked within each module (a
# test program's globals may use the app library's, which is set up first).
# Everything else ends the process with a report.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure -j "$jobs" --timeout 600 "$@"
