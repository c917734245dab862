#!/usr/bin/env bash
# Where the time of one interaction goes: samples the input bench with perf and
# keeps only the samples inside the timed spans (input to the frame showing
# the result), then lists the functions by the share of those samples spent in
# them (inclusive) and in their own code (self).
# Usage: bench/list_screen_view/profile_spans.sh BUILD "interaction" [ITEMS] [RUNS]
set -euo pipefail
build=${1:?build folder}
only=${2:?interaction name, as the bench prints it}
items=${3:-2000}
runs=${4:-200}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software BENCH_SPANS="$out/spans" \
  perf record -q -k mono --call-graph dwarf,32768 -F 2000 -o "$out/perf.data" \
  "$build/bench/list_screen_view/bench_list_screen_input" --items "$items" --runs "$runs" --only "$only" \
  2>&1 | grep -v QStandardPaths
perf script -i "$out/perf.data" -F pid,tid,time,ip,sym --no-demangle 2>/dev/null |
  python3 "$(dirname "$0")/profile_spans.py" "$out/spans"
