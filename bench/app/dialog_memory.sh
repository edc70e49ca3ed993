#!/usr/bin/env bash
# Memory over 150 cycles through the real dialogs (Open, Compute, a csv and an xlsx export, the
# preview, the plot, New), offscreen: the program as it starts, and the same with Qt's plain
# style, whose new standard icons every dialog leaves in Qt's pixmap cache; then one dialog at a
# time (an Open answered Cancel, a spreadsheet save dialog answered Cancel, an Open, a csv export).
# With --all also the cycles with the heap's free memory handed back after each (malloc_trim) and
# the single dialogs with the plain style.
# RSS grows in steps of the heap's 1 MiB top pad; the heap's bytes in use show the trend.
#   bench/app/dialog_memory.sh build/bench/app/dialog_cycles [--all] [CYCLES]
set -euo pipefail
probe=$1
shift
all=0
if [ "${1:-}" = --all ]; then
  all=1
  shift
fi
cycles=${1:-150}
export QT_QPA_PLATFORM=offscreen

at="10,50,100,${cycles}"
echo "== whole cycles, as the program runs"
"$probe" --cycles "$cycles" --at "$at"
echo "== whole cycles, Qt's plain style"
"$probe" --cycles "$cycles" --at "$at" --plain-style
if [ "$all" = 1 ]; then
  echo "== whole cycles, the heap's free memory handed back after each"
  "$probe" --cycles "$cycles" --at "$at" --trim
fi
for mode in open-cancel save-cancel open csv; do
  echo "== ${mode} alone"
  "$probe" --mode "$mode" --cycles "$cycles" --at "10,${cycles}" | tail -n 1
  if [ "$all" = 1 ]; then
    "$probe" --mode "$mode" --cycles "$cycles" --at "10,${cycles}" --plain-style | sed 's/^/plain style: /' | tail -n 1
  fi
done
