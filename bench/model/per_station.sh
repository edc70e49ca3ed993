#!/usr/bin/env bash
# Cost per station of the computation at 100,000 stations against 1,000: the medians of N
# repetitions of each size, run in random interleaving so that the shared machine's drift falls
# on both, and their ratio.
#   bench/model/per_station.sh build/bench/model/bench_model [N]
set -euo pipefail
bench=$1
runs=${2:-9}
"$bench" --benchmark_filter='BM_ListStations/(1000|100000)$' --benchmark_repetitions="$runs" \
  --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null | python3 -c '
import json, statistics, sys
per = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type") == "iteration":
        per.setdefault(b["run_name"].split("/")[-1], []).append(b["per_station"])
small, large = statistics.median(per["1000"]) * 1e9, statistics.median(per["100000"]) * 1e9
print("cost per station: %.0f ns at 1,000 stations, %.0f ns at 100,000: ratio %.2f x (medians of %d; target <= 1.3 x)"
      % (small, large, large / small, len(per["1000"])))
'
