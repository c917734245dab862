#!/bin/bash
# Start-up of the program with a cached list of ITEMS items (default 2000):
# prepares the preferences file once, then starts the program RUNS times
# (default 10) offscreen with the software renderer and prints each start and
# the median. Usage: bench/startup/run_startup.sh BUILD_DIR [ITEMS] [RUNS]
set -euo pipefail
build=${1:?build dir}
items=${2:-2000}
runs=${3:-10}
bin="$build/bench/startup/bench_startup"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_QUICK_BACKEND=${QT_QUICK_BACKEND:-software}
export HOME="$work" XDG_RUNTIME_DIR="$work"
"$bin" --prepare "$work/prefs.json" --items "$items" >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $items items, $runs starts"
times=()
for ((i = 0; i < runs; i++)); do
  cp "$work/prefs.json" "$work/run.json"
  line=$(BENCH_EXEC_NS=$(date +%s%N) "$bin" "$work/run.json" 2>/dev/null | grep 'first frame' || true)
  echo "  $line"
  times+=("$(echo "$line" | sed -n 's/.*: \([0-9]*\) ms after exec.*/\1/p')")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {if (NR) print "median start-up: " a[int((NR+1)/2)] " ms"}'
