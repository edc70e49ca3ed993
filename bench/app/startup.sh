#!/usr/bin/env bash
# Start-up to the first shown main window, whole process (library loading included), offscreen
# and warm: the median of N runs of startup_probe.
#   bench/app/startup.sh build/bench/app/startup_probe [N]
set -euo pipefail
probe=$1
runs=${2:-15}
export QT_QPA_PLATFORM=offscreen
"$probe" # warm the caches
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$probe"
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "start-up to first shown main window: median ${median} ms over ${runs} runs (target 400 ms)"
