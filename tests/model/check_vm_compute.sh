#!/usr/bin/env bash
# End-to-end checks of vm-compute: golden output of the worked example and the exit codes.
set -u
tool=$1
fixtures=$2
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

out=$("$tool" --file-name worked_example.trv "$fixtures/worked_example.txt")
check "worked example exit 0" "[ $? -eq 0 ]"
check "worked example golden output" "diff <(printf '%s\n' \"\$out\") '$fixtures/worked_example.expected'"

# Identical text whatever the process locale says.
out_de=$(LC_ALL=de_DE.UTF-8 "$tool" --file-name worked_example.trv "$fixtures/worked_example.txt" 2>/dev/null)
check "locale independent" "[ \"\$out\" = \"\$out_de\" ]"

err=$(printf 'A\n\nB\t12x\n\nC\n\nD\n' | "$tool" - 2>&1 >/dev/null)
rc=$?
check "bad cell exit 2" "[ $rc -eq 2 ]"
check "bad cell names row and column" "[[ \"\$err\" == *'row 3, column 2'* ]]"

printf 'A\n\nB\n' | "$tool" - >/dev/null 2>&1
check "too few stations exit 1" "[ $? -eq 1 ]"

out=$("$tool" --utm --scale 1 --decimal-sep , --file-name x - < <(sed 's/\./,/g' "$fixtures/worked_example.txt"))
check "decimal comma" "[[ \"\$out\" == *'899,99580853'* && \"\$out\" == *'Traverse is computed on UTM...'* ]]"
# A project file: computed with its own UTM and datum records; options override them.
tmp=$(mktemp -d)
"$tool" --utm --mean-elev 12.5 --save-trv "$tmp/utm.trv" "$fixtures/utm_sample.txt" >"$tmp/direct.out"
check "save project exit 0" "[ $? -eq 0 ]"
"$tool" --file-name "$fixtures/utm_sample.txt" "$tmp/utm.trv" >"$tmp/project.out"
check "project keeps its UTM settings" "diff -q '$tmp/direct.out' '$tmp/project.out' >/dev/null"
check "project run is on the grid" "grep -q '^UTMTraverse=1' '$tmp/project.out'"
"$tool" --scale 1 "$tmp/utm.trv" | grep -q '^UsedMeanElev=0'
check "an option overrides the project" "[ $? -eq 0 ]"
printf 'junk' > "$tmp/bad.trv"
"$tool" "$tmp/bad.trv" >/dev/null 2>&1
check "not a project file exit 2" "[ $? -eq 2 ]"
rm -rf "$tmp"
exit $fail
