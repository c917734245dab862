#!/bin/bash
# How each interaction's input-to-frame time grows with the list: runs
# bench_list_screen_input at several list sizes and prints one table of
# medians (and p90s) with a column per size.
# Usage: bench/list_screen_view/run_growth.sh BUILD_DIR [RUNS] [SIZES...]
#   (defaults: 40 runs; sizes 100 1000 5000)
set -euo pipefail
build=${1:?build dir}
runs=${2:-40}
shift $(( $# > 1 ? 2 : 1 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1000 5000)
bin="$build/bench/list_screen_view/bench_list_screen_input"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_QUICK_BACKEND=${QT_QUICK_BACKEND:-software}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for n in "${sizes[@]}"; do
  echo "load before $n items: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  "$bin" --items "$n" --runs "$runs" 2>/dev/null >"$out/$n.txt"
done
# An interaction line: name (may hold spaces), n, median, p90, ...
awk -v sizes="${sizes[*]}" -v dir="$out" '
BEGIN {
  ns = split(sizes, size, " ")
  for (s = 1; s <= ns; ++s) {
    file = dir "/" size[s] ".txt"
    while ((getline line < file) > 0) {
      if (line ~ /^  open: /) { extra[size[s]] = substr(line, 9); continue }
      if (match(line, /^[a-z][A-Za-z() +-]*[A-Za-z)] +[0-9]+ +[0-9.]+ +[0-9.]+/) == 0) continue
      name = line; sub(/ +[0-9].*$/, "", name)
      rest = substr(line, length(name) + 1)
      split(rest, f, " ")
      if (!(name in seen)) { seen[name] = 1; order[++count] = name }
      cell[name, size[s]] = sprintf("%s / %s", f[2], f[3])
    }
  }
  printf "%-22s", "median / p90 ms"
  for (s = 1; s <= ns; ++s) printf " | %14s", size[s] " items"
  printf "\n"
  for (i = 1; i <= count; ++i) {
    printf "%-22s", order[i]
    for (s = 1; s <= ns; ++s) printf " | %14s", ((order[i], size[s]) in cell) ? cell[order[i], size[s]] : "-"
    printf "\n"
  }
  for (s = 1; s <= ns; ++s) if (size[s] in extra) printf "%s items, open: %s\n", size[s], extra[size[s]]
}'
