#!/usr/bin/env bash
# Two builds of the benchmarks side by side: runs BASE and NEW in turns, RUNS times each, on the
# benchmarks matching FILTER, and prints per benchmark the median CPU time of each and the median
# of the pairs' ratios (BASE / NEW: above 1 means NEW is faster), with the core clock measured in
# the same runs (cpuClock, from whichever build has it) to turn ns into cycles.
#
#   bench/pair.sh BASE_BUILD_DIR NEW_BUILD_DIR [FILTER] [RUNS]
#   e.g. git worktree add /tmp/base 4c756ef && cmake -S /tmp/base -B /tmp/base/build && ...
#        bench/pair.sh /tmp/base/build build 'instance64Voices|voiceHeavy' 5
set -euo pipefail
base=$1
new=$2
filter=${3:-instance64Voices}
runs=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq "$runs"); do
    for side in base new; do
        dir=$base
        [ "$side" = new ] && dir=$new
        "$dir/drubel_bench" --benchmark_filter="($filter)|cpuClock" --benchmark_min_time=0.3 \
            --benchmark_format=json >"$work/$side.$i.json" 2>/dev/null
    done
done
python3 - "$work" "$runs" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
def load(side, i):
    with open(f"{work}/{side}.{i}.json") as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}
pairs = [(load("base", i), load("new", i)) for i in range(1, runs + 1)]
# The clock benchmark may be missing from an older build; the other side's runs then give it.
ghz = statistics.median(r["cpuClock"]["GHz"] for p in pairs for r in p if "cpuClock" in r)
print(f"core clock (median of all runs): {ghz:.2f} GHz")
def per_unit(b):
    # The counter is seconds per sample (an inverted rate).
    return b["ns_per_sample"] * 1e9 if "ns_per_sample" in b else b["cpu_time"]
for name in pairs[0][1]:
    if name == "cpuClock" or name not in pairs[0][0]:
        continue
    a = [per_unit(p[0][name]) for p in pairs]
    b = [per_unit(p[1][name]) for p in pairs]
    unit = "ns/sample" if "ns_per_sample" in pairs[0][1][name] else pairs[0][1][name]["time_unit"]
    ratio = statistics.median(x / y for x, y in zip(a, b))
    cyc = f" ({statistics.median(b) * ghz:.1f} cycles)" if unit == "ns/sample" else ""
    print(f"{name}: base {statistics.median(a):.2f}, new {statistics.median(b):.2f} {unit}{cyc};"
          f" base/new {ratio:.2f}")
PY
