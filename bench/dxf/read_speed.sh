#!/usr/bin/env bash
# DXF read of a generated 50 MB drawing, whole process: the median of N runs of vm-dxf on it
# (start-up, reading, building the drawing and freeing it), as MB/s, with the peak resident
# memory of one run.
#   bench/dxf/read_speed.sh build/tools/vm-dxf/vm-dxf build/bench/dxf/make_bench_drawing [N]
# With --blocks first: drawings of 1,000 to 20,000 blocks placed by 10 inserts each (11,600 make
# 20 MB), every one beside a file of plain lines of the same size, and the time per megabyte of
# the blocks file over that of the lines (goal: at most 2). With a second reader OLD (a build of
# an earlier commit) both are timed on the same files, taking turns, and OLD's ratio is printed
# beside.
#   bench/dxf/read_speed.sh --blocks build/tools/vm-dxf/vm-dxf build/bench/dxf/make_bench_drawing [N [OLD]]
set -euo pipefail
blocks_mode=false
if [ "${1:-}" = --blocks ]; then
  blocks_mode=true
  shift
fi
reader=$1
maker=$2
runs=${3:-15}
old=${4:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Median microseconds of $runs whole-process reads of $1 (by the reader $2, else $reader).
median_us() {
  local r=${2:-$reader}
  "$r" "$1" >/dev/null # warm the caches
  local times=() start end
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$r" "$1" >/dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

if $blocks_mode; then
  printf '%8s %8s %9s %10s %10s %10s %10s %6s' blocks inserts MB 'blocks ms' 'lines ms' 'blk ms/MB' \
    'lin ms/MB' ratio
  [ -n "$old" ] && printf ' %10s %10s %6s' 'old blk ms' 'old lin ms' 'old ratio'
  echo
  for n in 1000 2000 5000 11600 20000; do
    "$maker" --blocks "$n" "$dir/blocks.dxf"
    bytes=$(stat -c %s "$dir/blocks.dxf")
    "$maker" --lines "$bytes" "$dir/lines.dxf"
    lbytes=$(stat -c %s "$dir/lines.dxf")
    b=$(median_us "$dir/blocks.dxf")
    ob=0 ol=0
    [ -n "$old" ] && ob=$(median_us "$dir/blocks.dxf" "$old")
    l=$(median_us "$dir/lines.dxf")
    [ -n "$old" ] && ol=$(median_us "$dir/lines.dxf" "$old")
    awk -v n="$n" -v bb="$bytes" -v lb="$lbytes" -v b="$b" -v l="$l" -v ob="$ob" -v ol="$ol" 'BEGIN {
      bpm = b / 1000 / (bb / 1e6); lpm = l / 1000 / (lb / 1e6);
      printf "%8d %8d %9.2f %10.1f %10.1f %10.1f %10.1f %6.2f", n, n * 10, bb / 1e6, b / 1000, l / 1000, bpm, lpm, bpm / lpm
      if (ob > 0) printf " %10.1f %10.1f %6.2f", ob / 1000, ol / 1000, (ob / bb) / (ol / lb)
      printf "\n" }'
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
