#!/usr/bin/env bash
# scripts/check-layers.sh passes the tree as it is, and refuses each planted include or CMake
# link that the map of docs/architecture.md does not allow.
#   tests/scripts/test_check_layers.sh SOURCE_ROOT
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/docs" "$work/tree/scripts"
  cp -r "$root/src" "$work/tree/src"
  cp "$root/docs/architecture.md" "$work/tree/docs/"
  cp "$root/scripts/check-layers.sh" "$work/tree/scripts/"
}
# expect pass|refuse NAME [PATTERN]: runs the script on the planted tree.
expect() {
  local want=$1 name=$2 pattern=${3:-}
  local out rc
  out=$("$work/tree/scripts/check-layers.sh" "$work/tree" 2>&1)
  rc=$?
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL $name: refused"; echo "$out"; failures=$((failures + 1))
  elif [ "$want" = refuse ] && { [ $rc -ne 1 ] || ! grep -q -- "$pattern" <<<"$out"; }; then
    echo "FAIL $name: exit $rc, expected a refusal matching '$pattern'"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
plant_include() { # FILE HEADER
  printf '#include "%s"\n' "$2" >>"$work/tree/src/$1"
}

fresh
expect pass "the tree as it is"

fresh
plant_include dxf/DXF_read.cpp sheet/Worksheet.h
expect refuse "dxf includes sheet" "src/dxf uses src/sheet sideways"

fresh
plant_include report/ReportText.cpp plot/PlotDrawing.h
expect refuse "report includes plot" "src/report uses src/plot sideways"

fresh
plant_include model/Records.cpp project/ProjectFile.h
expect refuse "model includes project" "src/model uses src/project, a floor above"

fresh
plant_include base/Ini.cpp model/Records.h
expect refuse "base includes model" "src/base uses src/model, a floor above"

fresh
plant_include sheet/Worksheet.cpp Worksheet.h
expect refuse "an include without its folder" 'name its folder, "sheet/Worksheet.h"'

fresh
printf '#include <report/ReportText.h>\n' >>"$work/tree/src/model/Records.cpp"
expect refuse "our header in angle brackets" "includes <report/ReportText.h>: include our headers in quotes"

fresh
printf '#include <Worksheet.h>\n' >>"$work/tree/src/sheet/Worksheet.cpp"
expect refuse "our header in angle brackets without its folder" "includes <Worksheet.h>: include our headers in quotes"

fresh
printf 'target_link_libraries(vm_dxf PRIVATE\n  vm_worksheet) # planted\n' >>"$work/tree/src/dxf/CMakeLists.txt"
expect refuse "dxf links sheet" "links vm_dxf to vm_worksheet: src/dxf uses src/sheet sideways"

fresh
printf 'target_link_libraries(vm_model PUBLIC vm_projectfile)\n' >>"$work/tree/src/model/CMakeLists.txt"
expect refuse "model links project" "links vm_model to vm_projectfile: src/model uses src/project, a floor above"

# The table is what decides: with the edge listed, the same include passes.
fresh
plant_include dxf/DXF_read.cpp sheet/Worksheet.h
sed -i 's/^| automation | sheet |$/&\n| dxf | sheet |/' "$work/tree/docs/architecture.md"
expect pass "dxf includes sheet once the map allows it"

exit $((failures > 0))
