#!/usr/bin/env bash
# Repaint of a generated 50 MB plan of lines as the plot window paints it, by two builds side by
# side: OLD and NEW paint_speed take turns for ROUNDS rounds of RUNS repaints per view and rule
# (count: no clock; window: bounded by time), and the median of the rounds' medians is printed.
# The window's time limit should cost nothing measurable against the count.
#   bench/dxf/repaint_speed.sh OLD/paint_speed NEW/paint_speed NEW/make_bench_drawing [ROUNDS] [RUNS]
# OLD is usually a build of an earlier commit: git archive COMMIT | tar -x -C /tmp/base, then
# cmake and cmake --build there with --target paint_speed.
set -euo pipefail
old=$1
new=$2
maker=$3
rounds=${4:-5}
runs=${5:-15}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$maker" --lines 50000000 "$dir/plan.dxf"
for r in $(seq "$rounds"); do
  "$old" "$dir/plan.dxf" "$runs" 2>/dev/null | sed -n 's/^fit \(x[0-9]*\) *\([a-z]*\) *\([0-9.]*\) .*/old \1 \2 \3/p' >>"$dir/times"
  "$new" "$dir/plan.dxf" "$runs" 2>/dev/null | sed -n 's/^fit \(x[0-9]*\) *\([a-z]*\) *\([0-9.]*\) .*/new \1 \2 \3/p' >>"$dir/times"
done
printf '%-6s %-7s %10s %10s\n' view rule 'old ms' 'new ms'
for view in x1 x8 x64; do
  for rule in count window; do
    med() { awk -v b="$1" -v v="$view" -v r="$rule" '$1 == b && $2 == v && $3 == r { print $4 }' "$dir/times" |
      sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
    printf '%-6s %-7s %10s %10s\n' "$view" "$rule" "$(med old)" "$(med new)"
  done
done
echo "50 MB plan of lines, $(( $(stat -c %s "$dir/plan.dxf") / 1000000 )) MB; median of $rounds rounds of $runs repaints"
