#!/usr/bin/env bash
# DXF read of a generated 50 MB drawing, whole process: the median of N runs of vm-dxf on it
# (start-up, reading, building the drawing and freeing it), as MB/s, with the peak resident
# memory of one run.
#   bench/dxf/read_speed.sh build/tools/vm-dxf/vm-dxf build/bench/dxf/make_bench_drawing [N]
set -euo pipefail
reader=$1
maker=$2
runs=${3:-15}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
drawing=$dir/bench.dxf
"$maker" "$drawing" 50
bytes=$(stat -c %s "$drawing")
"$reader" "$drawing" >/dev/null # warm the caches
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$reader" "$drawing" >/dev/null
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
peak=""
if [ -x /usr/bin/time ]; then
  kb=$(/usr/bin/time -f %M "$reader" "$drawing" 2>&1 >/dev/null | tail -1)
  peak=", peak $(( kb / 1024 )) MiB resident"
fi
echo "DXF read of $(( bytes / 1000000 )) MB, whole process (vm-dxf): median $(( median / 1000 )) ms," \
  "$(( bytes / median )) MB/s over ${runs} runs${peak} (target 300 MB/s)"
