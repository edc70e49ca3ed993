#!/usr/bin/env bash
# Cost per station of the computation at 100,000 stations against 1,000: the medians of N
# repetitions of each size, run in random interleaving so that the shared machine's drift falls
# on both, and their ratio. Further bench_model builds given after N are run in turn with the
# first, five repetitions each a round, so that they are timed side by side.
#   bench/model/per_station.sh build/bench/model/bench_model [N [OTHER/bench/model/bench_model ...]]
set -euo pipefail
benches=("$1")
runs=${2:-9}
shift $(($# < 2 ? $# : 2))
benches+=("$@")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
filter='BM_ListStations/(1000|100000)$'
if [ ${#benches[@]} = 1 ]; then
  "${benches[0]}" --benchmark_filter="$filter" --benchmark_repetitions="$runs" \
    --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null >"$out/0.0.json"
else
  for ((i = 0; i < (runs + 4) / 5; ++i)); do
    for ((b = 0; b < ${#benches[@]}; ++b)); do
      "${benches[b]}" --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_format=json 2>/dev/null >"$out/$b.$i.json"
    done
  done
fi
python3 - "$out" "${benches[@]}" <<'EOF'
import glob, json, statistics, sys
folder, benches = sys.argv[1], sys.argv[2:]
for b, name in enumerate(benches):
    per = {}
    for path in glob.glob(f"{folder}/{b}.*.json"):
        for r in json.load(open(path))["benchmarks"]:
            if r.get("run_type") == "iteration":
                per.setdefault(r["run_name"].split("/")[-1], []).append(r["per_station"])
    small, large = statistics.median(per["1000"]) * 1e9, statistics.median(per["100000"]) * 1e9
    print("cost per station: %.0f ns at 1,000 stations, %.0f ns at 100,000: ratio %.2f x (medians of %d; target <= 1.3 x)%s"
          % (small, large, large / small, len(per["1000"]), "  " + name if len(benches) > 1 else ""))
EOF
