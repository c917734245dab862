"""Reads `perf script -F pid,tid,time,ip,sym` on stdin and the spans file named by the
first argument; prints the functions of the GUI thread's samples inside the spans."""
import bisect
import subprocess
import sys
from collections import Counter

spans = [tuple(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
starts = [s for s, _ in spans]


def inside(t):
    i = bisect.bisect_right(starts, t) - 1
    return i >= 0 and t <= spans[i][1]


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return dict(zip(names, out.splitlines()))


total = 0
selfs, incl = Counter(), Counter()
stack, keep = [], False
for line in sys.stdin:
    line = line.rstrip("\n")
    if not line.startswith("\t") and line.strip():
        fields = line.split()
        pid, tid = fields[0].split("/")
        keep = pid == tid and inside(float(fields[-1].rstrip(":")))
        stack = []
        continue
    if not line.strip():
        if keep and stack:
            total += 1
            selfs[stack[0]] += 1
            for name in set(stack):
                incl[name] += 1
        keep, stack = False, []
        continue
    if keep:
        parts = line.split(None, 1)
        stack.append(parts[1].split("+0x")[0] if len(parts) > 1 else parts[0])

names = demangle(list({n for n, _ in incl.most_common(int(sys.argv[2]) if len(sys.argv) > 2 else 60)} | {n for n, _ in selfs.most_common(40)}))
print(f"{total} samples in {len(spans)} spans")
print("-- inclusive")
for n, c in incl.most_common(int(sys.argv[2]) if len(sys.argv) > 2 else 60):
    print(f"{100 * c / total:5.1f}%  {names.get(n, n)[:150]}")
print("-- self")
for n, c in selfs.most_common(40):
    print(f"{100 * c / total:5.1f}%  {names.get(n, n)[:150]}")
