#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own. The floors, lowest first:
#   1 model   2 dxf, platform, convertlib   3 ui   4 report, plot   5 app
# Headers are included by bare name, and every header name under src/ is unique.
set -euo pipefail
cd "$(dirname "$0")/.."
floor() {
  case "$1" in
    model) echo 1 ;; dxf | platform | convertlib) echo 2 ;; ui) echo 3 ;; report | plot) echo 4 ;; app) echo 5 ;;
    *) echo "unknown folder src/$1" >&2; exit 2 ;;
  esac
}
declare -A home
while IFS= read -r h; do
  home[$(basename "$h")]=$(echo "$h" | cut -d/ -f2)
done < <(git ls-files 'src/*.h')
bad=0
while IFS= read -r f; do
  own=$(echo "$f" | cut -d/ -f2)
  own_floor=$(floor "$own")
  while IFS= read -r inc; do
    name=$(basename "$inc")
    there=${home[$name]:-}
    [ -n "$there" ] || continue
    if [ "$(floor "$there")" -gt "$own_floor" ]; then
      echo "$f includes $inc from src/$there, a floor above src/$own"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
done < <(git ls-files 'src/*.h' 'src/*.cpp')
exit $bad
