#!/usr/bin/env bash
# The Google Benchmark binaries of several builds side by side, interleaved: each round runs every
# binary of every build in turn (the builds' order reversed on every other round), so the shared
# machine's drift falls on all of them alike. Prints each benchmark's median per build and its
# ratio to the first build, and marks a ratio above 1 + LIMIT.
#
#   bench/vs.sh BUILD_DIR [BUILD_DIR ...]      e.g. bench/vs.sh ../base/build build
# Each BUILD_DIR is a build folder with its bench targets built; an earlier commit's, for example:
#   git worktree add ../base COMMIT && cmake -S ../base -B ../base/build -G Ninja \
#     -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build ../base/build --target bench_grid ...
# A benchmark that runs repetitions and reports only aggregates counts with its median per run.
#
# Settings (environment):
#   RUNS=15          rounds; quote medians of 15 or more
#   FILTER=regex     --benchmark_filter, e.g. 'BM_(PaintScreenNearEnd|Load1999Lines)$' (default all);
#                    a leading '-' leaves the matches out: '-BM_Read_Ezdxf'
#   BINARIES=regex   which binaries of BUILD_DIR/bench/*/ run, matched on the name (default bench_.*)
#   MIN_TIME=0.1     --benchmark_min_time in seconds, per benchmark and run
#   CPU=3            pin every run to this core list (taskset -c) when the machine is noisy
#   METRIC=real_time or cpu_time
#   LIMIT=0.05       ratios above 1 + LIMIT are marked "slower"
# The exit status is 0 also when something is slower: the table is for reading.
set -euo pipefail
if [ $# -lt 1 ]; then
  sed -n '2,/^# The exit status/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
runs=${RUNS:-15}
filter=${FILTER:-.}
binaries=${BINARIES:-bench_.*}
min_time=${MIN_TIME:-0.1}
metric=${METRIC:-real_time}
limit=${LIMIT:-0.05}
pin=()
if [ -n "${CPU:-}" ]; then
  pin=(taskset -c "$CPU")
fi

builds=("$@")
for b in "${builds[@]}"; do
  [ -d "$b/bench" ] || { echo "vs.sh: no bench folder in $b" >&2; exit 2; }
done

# Binary names (folder/name) of any build; a build without one of them simply has no figure.
mapfile -t names < <(for b in "${builds[@]}"; do
  for f in "$b"/bench/*/bench_*; do
    [ -x "$f" ] && [ -f "$f" ] || continue
    n=${f#"$b"/bench/}
    [[ $(basename "$n") =~ ^($binaries)$ ]] && echo "$n"
  done
done | sort -u)
[ ${#names[@]} -gt 0 ] || { echo "vs.sh: no benchmark binary matches '$binaries'" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "vs.sh: ${#names[@]} binaries x ${#builds[@]} builds x $runs rounds, filter '$filter', min_time $min_time s" >&2
for ((i = 0; i < runs; ++i)); do
  order=($(seq 0 $((${#builds[@]} - 1))))
  if ((i % 2)); then
    order=($(seq $((${#builds[@]} - 1)) -1 0))
  fi
  for n in "${names[@]}"; do
    for k in "${order[@]}"; do
      exe="${builds[$k]}/bench/$n"
      [ -x "$exe" ] || continue
      json="$out/$k.$i.${n//\//@}.json"
      if ! QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "${pin[@]}" "$exe" --benchmark_filter="$filter" \
        --benchmark_min_time="$min_time" --benchmark_format=json >"$json" 2>"$out/err"; then
        echo "vs.sh: $exe failed in round $((i + 1)):" >&2
        tail -5 "$out/err" >&2
        rm -f "$json"
      fi
    done
  done
  echo "vs.sh: round $((i + 1)) of $runs done" >&2
done

/usr/bin/python3 - "$out" "$metric" "$limit" "${builds[@]}" <<'EOF'
import glob, json, os, statistics, sys
folder, metric, limit, builds = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]
to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
times = {}  # (binary, benchmark) -> build -> [ms]
order = []
for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
    k, _, binary = os.path.basename(path)[:-5].split(".", 2)
    binary = binary.replace("@", "/")
    try:
        data = json.load(open(path))
    except ValueError:
        continue
    rows = [r for r in data.get("benchmarks", []) if not r.get("error_occurred") and not r.get("skipped")]
    plain = {r["name"] for r in rows if r.get("run_type", "iteration") == "iteration"}
    for r in rows:
        name = r["name"]
        if r.get("run_type", "iteration") != "iteration":
            # A benchmark that reports only its aggregates (repetitions) counts with its median.
            if r.get("aggregate_name") != "median" or r.get("run_name", name) in plain:
                continue
            name = r.get("run_name", name)
        key = (binary, name)
        if key not in times:
            order.append(key)
        times.setdefault(key, {}).setdefault(int(k), []).append(r[metric] * to_ms[r.get("time_unit", "ns")])
width = max([len(n) for _, n in order] + [20])
print("%s medians (ms) of %s runs; ratio to %s" % (metric, "/".join(sorted({str(len(v)) for t in times.values() for v in t.values()})), builds[0]))
for k, b in enumerate(builds):
    print("  [%d] %s" % (k + 1, b))
print("%-*s" % (width, "benchmark") + "".join("%14s" % ("[%d]" % (k + 1)) for k in range(len(builds))) +
      "".join("%9s" % ("[%d]/[1]" % (k + 1)) for k in range(1, len(builds))))
slower = 0
for binary in sorted({b for b, _ in order}):
    print("== %s" % binary)
    for key in [k for k in order if k[0] == binary]:
        per = times[key]
        med = {k: statistics.median(v) for k, v in per.items()}
        row = "%-*s" % (width, key[1])
        row += "".join("%14.4f" % med[k] if k in med else "%14s" % "-" for k in range(len(builds)))
        flag = ""
        for k in range(1, len(builds)):
            if 0 in med and k in med and med[0] > 0:
                ratio = med[k] / med[0]
                row += "%9.3f" % ratio
                if ratio > 1 + limit:
                    flag = "  slower"
            else:
                row += "%9s" % "-"
        if flag:
            slower += 1
        print(row + flag)
print("%d benchmark(s) more than %.0f%% slower than [1]" % (slower, limit * 100))
EOF
