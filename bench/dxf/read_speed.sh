#!/usr/bin/env bash
# DXF read of a generated 50 MB drawing, whole process: the median of N runs of vm-dxf on it
# (start-up, reading, building the drawing and freeing it), as MB/s, with the peak resident
# memory of one run.
#   bench/dxf/read_speed.sh build/tools/vm-dxf/vm-dxf build/bench/dxf/make_bench_drawing [N]
# With --blocks first: drawings of 1,000 to 20,000 blocks placed by 10 inserts each, every one
# beside a file of plain lines of the same size, and the time per megabyte of the blocks file
# over that of the lines (goal: at most 2).
#   bench/dxf/read_speed.sh --blocks build/tools/vm-dxf/vm-dxf build/bench/dxf/make_bench_drawing [N]
set -euo pipefail
blocks_mode=false
if [ "${1:-}" = --blocks ]; then
  blocks_mode=true
  shift
fi
reader=$1
maker=$2
runs=${3:-15}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Median microseconds of $runs whole-process reads of $1.
median_us() {
  "$reader" "$1" >/dev/null # warm the caches
  local times=() start end
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$reader" "$1" >/dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

if $blocks_mode; then
  printf '%8s %8s %9s %10s %10s %10s %10s %6s\n' blocks inserts MB 'blocks ms' 'lines ms' 'blk ms/MB' \
    'lin ms/MB' ratio
  for n in 1000 2000 5000 10000 20000; do
    "$maker" --blocks "$n" "$dir/blocks.dxf"
    bytes=$(stat -c %s "$dir/blocks.dxf")
    "$maker" --lines "$bytes" "$dir/lines.dxf"
    lbytes=$(stat -c %s "$dir/lines.dxf")
    b=$(median_us "$dir/blocks.dxf")
    l=$(median_us "$dir/lines.dxf")
    awk -v n="$n" -v bb="$bytes" -v lb="$lbytes" -v b="$b" -v l="$l" 'BEGIN {
      bpm = b / 1000 / (bb / 1e6); lpm = l / 1000 / (lb / 1e6);
      printf "%8d %8d %9.2f %10.1f %10.1f %10.1f %10.1f %6.2f\n", n, n * 10, bb / 1e6, b / 1000, l / 1000, bpm, lpm, bpm / lpm }'
  done
  echo "whole process (vm-dxf), median of ${runs} runs each"
  exit 0
fi

drawing=$dir/bench.dxf
"$maker" "$drawing" 50
bytes=$(stat -c %s "$drawing")
median=$(median_us "$drawing")
peak=""
if [ -x /usr/bin/time ]; then
  kb=$(/usr/bin/time -f %M "$reader" "$drawing" 2>&1 >/dev/null | tail -1)
  peak=", peak $(( kb / 1024 )) MiB resident"
fi
echo "DXF read of $(( bytes / 1000000 )) MB, whole process (vm-dxf): median $(( median / 1000 )) ms," \
  "$(( bytes / median )) MB/s over ${runs} runs${peak} (target 300 MB/s)"
