#!/usr/bin/env bash
# Compute of the largest traverse in the window (with the table fill) and the fill alone, for
# several builds side by side: their bench_app run in turn, RUNS times each, so that the shared
# machine's drift falls on all of them; medians, and each build's ratio to the first.
#   RUNS=15 bench/app/compute_vs.sh build/bench/app/bench_app OTHER/bench/app/bench_app ...
set -euo pipefail
runs=${RUNS:-15}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((i = 0; i < runs; ++i)); do
  for ((b = 1; b <= $#; ++b)); do
    QT_QPA_PLATFORM=offscreen "${!b}" --benchmark_filter='BM_(ComputeLargestTraverse|FillComputationTable)$' \
      --benchmark_min_time=0.3 --benchmark_format=json 2>/dev/null >"$out/$b.$i.json"
  done
done
python3 - "$out" "$runs" "$@" <<'EOF'
import json, statistics, sys
folder, runs, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
times = {}
for b in range(1, len(builds) + 1):
    for i in range(runs):
        for r in json.load(open(f"{folder}/{b}.{i}.json"))["benchmarks"]:
            times.setdefault(r["name"], {}).setdefault(b, []).append(r["real_time"])
for name, per in times.items():
    print("%s (medians of %d runs):" % (name, runs))
    first = statistics.median(per[1])
    for b in sorted(per):
        m = statistics.median(per[b])
        print("  %8.2f ms  x%.2f  %s" % (m, m / first, builds[b - 1]))
EOF
