#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UBSan) into
# ./build-fuzz and runs each for a while, starting from the committed seeds
# and the inputs of bugs found before.
# Usage: scripts/fuzz.sh [seconds per target] [target...]
# Environment: PANTRIX_FUZZ_JOBS (targets run at once, default 2),
# PANTRIX_FUZZ_DIR (where the grown corpora and findings go, default build-fuzz/runs).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-60}"
shift || true
build="${PANTRIX_FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs="${PANTRIX_FUZZ_DIR:-$build/runs}"
jobs="${PANTRIX_FUZZ_JOBS:-2}"

CXX="${CXX_FUZZ:-clang++-14}" cmake -S "$root/fuzz" -B "$build" -G Ninja >/dev/null || exit 1
cmake --build "$build" -j 4 || exit 1

if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets <"$build/targets.txt"; fi

# One target: the regression inputs must pass, then a timed run.
run_target() {
    local t=$1 dir="$runs/$1"
    mkdir -p "$dir/corpus" "$dir/findings"
    local regressions=()
    [ -d "$root/fuzz/regressions/$t" ] && regressions=("$root"/fuzz/regressions/"$t"/*)
    if [ ${#regressions[@]} -gt 0 ] && ! "$build/fuzz_$t" "${regressions[@]}" >"$dir/regressions.log" 2>&1; then
        echo "FAILED $t: a regression input fails again (see $dir/regressions.log)"
        return 1
    fi
    if nice -n 19 "$build/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$dir/findings/" \
        "$dir/corpus" "$root/fuzz/corpus/$t" >"$dir/run.log" 2>&1; then
        local execs
        execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/run.log")
        echo "passed $t: ${execs:-?} runs in ${seconds}s"
    else
        echo "FAILED $t: see $dir/run.log and $dir/findings/"
        tail -n 30 "$dir/run.log"
        return 1
    fi
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
running=0
for t in "${targets[@]}"; do
    { run_target "$t" && echo pass >>"$results" || echo fail >>"$results"; } &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait
passed=$(grep -c pass "$results")
failed=$(grep -c fail "$results")
echo "fuzz targets:"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
