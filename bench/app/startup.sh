#!/usr/bin/env bash
# Start-up to the first shown main window, whole process (library loading included), offscreen
# and warm, against a plain Qt window of the same make-up: the two are started in turn, so that
# the shared machine's drift falls on both, and the ratio is the median of the pairs' ratios.
#   bench/app/startup.sh build/bench/app/startup_probe build/bench/app/startup_plain [N]
set -euo pipefail
probe=$1
plain=$2
runs=${3:-21}
export QT_QPA_PLATFORM=offscreen

us_of() { local start=${EPOCHREALTIME/./}; "$1" 2>/dev/null; echo "$(( ${EPOCHREALTIME/./} - start ))"; }

"$probe" 2>/dev/null && "$plain" 2>/dev/null # warm the caches
ours=() base=() ratios=()
for _ in $(seq "$runs"); do
  a=$(us_of "$probe")
  b=$(us_of "$plain")
  ours+=("$a") base+=("$b") ratios+=("$(( a * 1000 / b ))")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
m_ours=$(median "${ours[@]}") m_base=$(median "${base[@]}") m_ratio=$(median "${ratios[@]}")
printf 'start-up to first shown main window: %d.%d ms, plain Qt window %d.%d ms: ratio %d.%02d x' \
  $((m_ours / 1000)) $((m_ours % 1000 / 100)) $((m_base / 1000)) $((m_base % 1000 / 100)) \
  $((m_ratio / 1000)) $((m_ratio % 1000 / 10))
echo " (median of ${runs} interleaved pairs; target <= 1.2 x)"
