#!/usr/bin/env bash
# Fails when the code under src/ uses a room (folder) it may not use, by include or by CMake link.
# The floors and the allowed sideways uses are the tables "Floors" and "Allowed uses" of
# docs/architecture.md. A room may use its own files and any room of a lower floor; a room of
# the same floor only when "Allowed uses" lists that edge; never a room of a higher floor.
# Includes of our headers name their folder under src/.
#   scripts/check-layers.sh [ROOT]   ROOT defaults to this checkout
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
map=docs/architecture.md

declare -A floor allowed header home
while read -r f room; do
  floor[$room]=$f
done < <(awk '/^#+ /{s=$0; sub(/^#+ +/, "", s)} s == "Floors" && /^\| *[0-9]+ *\| *`src\/[a-z][a-z0-9_\/]*` *\|/ {
  split($0, c, "|"); gsub(/[ `]/, "", c[2]); gsub(/[ `]/, "", c[3]); sub(/^src\//, "", c[3]); print c[2], c[3]}' "$map")
while read -r from to; do
  allowed[$from\>$to]=1
done < <(awk '/^#+ /{s=$0; sub(/^#+ +/, "", s)} s == "Allowed uses" && /^\| *[a-z][a-z0-9_\/]* *\| *[a-z][a-z0-9_\/]* *\|/ {
  gsub(/\|/, " "); print}' "$map")
if [ ${#floor[@]} -eq 0 ]; then
  echo "$map has no table of floors" >&2
  exit 2
fi
for e in "${!allowed[@]}"; do
  [ "$e" != "from>to" ] || continue
  if [ -z "${floor[${e%>*}]:-}" ] || [ -z "${floor[${e#*>}]:-}" ]; then
    echo "$map allows $e, but names a room that is not on a floor" >&2
    exit 2
  fi
done

bad=0
# The room of a path below src/: the longest room name that is a folder prefix of it.
declare -A room_cache
room_of() {
  local dir=${1%/*}
  if [ -n "${room_cache[$dir]+set}" ]; then
    REPLY=${room_cache[$dir]}
    return
  fi
  REPLY=""
  local r
  for r in "${!floor[@]}"; do
    case "$1" in
      "$r"/*) [ ${#r} -gt ${#REPLY} ] && REPLY=$r ;;
    esac
  done
  room_cache[$dir]=$REPLY
  if [ -z "$REPLY" ]; then
    echo "src/$1 lies in no room of $map"
    bad=1
  fi
}
# use WHAT FROM TO: reports a use of room TO by room FROM that the map does not allow.
use() {
  local what=$1 from=$2 to=$3
  [ -n "$from" ] && [ -n "$to" ] && [ "$from" != "$to" ] || return 0
  if [ "${floor[$to]}" -gt "${floor[$from]}" ]; then
    echo "$what: src/$from uses src/$to, a floor above"
    bad=1
  elif [ "${floor[$to]}" -eq "${floor[$from]}" ] && [ -z "${allowed[$from\>$to]:-}" ]; then
    echo "$what: src/$from uses src/$to sideways, not in the allowed uses of $map"
    bad=1
  fi
}

mapfile -t sources < <(cd src && find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sed 's#^\./##' | sort)
for f in "${sources[@]}"; do
  case "$f" in *.h) header[${f##*/}]=$f ;; esac
done
while IFS=$'\t' read -r f kind inc; do
  room_of "$f"
  own=$REPLY
  if [ "$kind" = angle ]; then
    # Angle brackets are for the system's and the libraries' headers: one of ours so included
    # would be found through any include path, and its floor would go unchecked.
    if [ -f "src/$inc" ] || [ -n "${header[${inc##*/}]:-}" ]; then
      echo "src/$f includes <$inc>: include our headers in quotes with their folder"
      bad=1
    fi
    continue
  fi
  if [ -f "src/$inc" ]; then
    room_of "$inc"
    use "src/$f includes \"$inc\"" "$own" "$REPLY"
  elif [ -n "${header[${inc##*/}]:-}" ]; then
    echo "src/$f includes \"$inc\": name its folder, \"${header[${inc##*/}]}\""
    bad=1
  fi
done < <(cd src && printf '%s\0' "${sources[@]}" | xargs -0 awk '
  match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) {
    s = substr($0, 1, RLENGTH); sub(/^[^"]*"/, "", s); sub(/"$/, "", s); print FILENAME "\tquote\t" s }
  match($0, /^[ \t]*#[ \t]*include[ \t]*<[^>]*>/) {
    s = substr($0, 1, RLENGTH); sub(/^[^<]*</, "", s); sub(/>$/, "", s); print FILENAME "\tangle\t" s }')

# CMake: the folder that defines a target is its room; every link between our targets is a use.
mapfile -t lists < <(cd src && find . -type f \( -name CMakeLists.txt -o -name '*.cmake' \) | sed 's#^\./##' | sort)
# One line per command: "add FILE TARGET" or "link FILE TARGET DEPENDENCY...".
mapfile -t commands < <(cd src && awk '
  { sub(/#.*/, ""); text[FILENAME] = text[FILENAME] " " $0 }
  END {
    for (f in text) {
      t = text[f]
      while (match(t, /(add_library|add_executable|target_link_libraries)\([^)]*\)/)) {
        c = substr(t, RSTART, RLENGTH); t = substr(t, RSTART + RLENGTH)
        kind = (c ~ /^target_link_libraries/) ? "link" : "add"
        sub(/^[a-z_]+\(/, "", c); sub(/\)$/, "", c); gsub(/[ \t]+/, " ", c); sub(/^ /, "", c)
        print kind, f, c
      }
    }
  }' "${lists[@]}")
for line in "${commands[@]}"; do
  read -r kind c t _ <<<"$line"
  [ "$kind" = add ] && [ "$c" != CMakeLists.txt ] || continue # src/CMakeLists.txt only adds the rooms
  room_of "$c"
  home[$t]=$REPLY
done
for line in "${commands[@]}"; do
  read -r kind c t deps <<<"$line"
  [ "$kind" = link ] || continue
  for d in $deps; do
    [ -n "${home[$d]:-}" ] || continue
    use "src/$c links $t to $d" "${home[$t]:-}" "${home[$d]}"
  done
done
exit $bad
