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

# Grid lines holding more than the grid shows: computed as shown, and the warning names the
# first of each kind.
err=$({ cat "$fixtures/worked_example.txt"; for i in $(seq 10 1999); do echo; done; echo 'X2000'; } |
  sed '3s/$/\tnote\tcell 8/; 5s/$/\t\t12.5/' | "$tool" - 2>&1 >/dev/null)
check "more than the grid shows exit 0" "[ $? -eq 0 ]"
check "more than the grid shows: one warning naming each kind" "[ \"\$err\" = 'vm-compute: warning: -: the file holds 2000 lines, but the grid shows 1999: line 2000 was not read; cells past the 7th of a line were not read, the first \"cell 8\" (line 3, cell 8); values in blocked cells were not read, the first \"12.5\" (line 5, station No. 3, Horizontal Distance); a Save will not keep them' ]"
err=$("$tool" "$fixtures/worked_example.txt" 2>&1 >/dev/null)
check "the worked example warns of nothing" "[ -z \"\$err\" ]"

err=$(printf 'A\n\nB\n' | "$tool" - 2>&1 >/dev/null)
check "too few stations exit 1" "[ $? -eq 1 ]"
check "too few stations: the window's sentence, at the first unnamed station" \
  "[ \"\$err\" = 'vm-compute: not computed: Only 2 stations are named, but a traverse needs at least four: name the stations No. 1 to 4 (row 5, column 1)' ]"

out=$("$tool" --utm --scale 1 --decimal-sep , --file-name x - < <(sed 's/\./,/g' "$fixtures/worked_example.txt"))
check "decimal comma" "[[ \"\$out\" == *'899,99580853'* && \"\$out\" == *'Traverse is computed on UTM...'* ]]"
# The shipped samples (points in their lines) compute where the user's separator is a comma, to
# the same numbers.
for sample in "$fixtures"/../../../resources/samples/*.trv; do
  dot=$("$tool" "$sample")
  comma=$("$tool" --decimal-sep , "$sample")
  check "$(basename "$sample") with a decimal comma exit 0" "[ $? -eq 0 ]"
  check "$(basename "$sample") same numbers with a decimal comma" \
    "[ \"\$(tr , . <<<\"\$dot\")\" = \"\$(tr , . <<<\"\$comma\")\" ]"
done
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

# Hostile input: whatever the input, no row, summary or log line shows inf or nan (the names here
# are A to E, so any "inf" or "nan" in the output is a number).
hostile=(
  'A\t\t\t\t1.4e154\t1000\n\nB\t270\t\t\t1000\t1.4e154\n\t\t\t100\nC\t90\n\t\t\t100\nD\t90\t\t\t900\t1200\n\nE\t\t\t\t1000\t1200'
  'A\t\t\t\t1000\t1000\n\nB\t1e300\t\t\t1000\t1100\n\t\t\t100\nC\t1e300\n\t\t\t100\nD\t90\t\t\t900\t1200\n\nE\t\t\t\t1000\t1200'
  'A\n\t\t1e300\nB\t270\t\t\t1000\t1100\n\t\t\t1.7e308\nC\t90\n\t\t\t1.7e308\nD\t90\t\t\t900\t1200\n\nE\t\t\t\t1000\t1200'
  'A\t\t\t\t1.7e308\t0\n\nB\t270\t\t\t-1.7e308\t0\n\t\t\t100\nC\t90\n\t\t\t100\nD\t90\n\t\t0\nE'
  'A\n\t\t90\nB\t90\t\t\t0\t0\n\t\t\t1e308\nC\t90\n\t\t\t1e308\nD'
)
for i in "${!hostile[@]}"; do
  for opts in "" "--utm --scale 1e308" "--utm --mean-elev 6.4e6" "--utm --mean-elev 0 --datum 2 --semi 1e308 --inv-flat 298"; do
    out=$(printf "${hostile[$i]}\n" | "$tool" $opts - 2>/dev/null)
    rc=$?
    check "hostile $i ($opts) exits 0 or 1" "[ $rc -le 1 ]"
    check "hostile $i ($opts) shows no inf or nan" "! grep -qiE 'inf|nan' <<<\"\$out\""
  done
done
"$tool" --utm --mean-elev nan "$fixtures/worked_example.txt" >/dev/null 2>&1
check "a setting of nan is bad input" "[ $? -eq 2 ]"
# A NaN in the UTM record of a current-format project (the scale factor at offset 10283).
"$tool" --save-trv "$tmp/record.trv" "$fixtures/worked_example.txt" >/dev/null
printf '\x00\x00\x00\x00\x00\x00\xf8\x7f' | dd of="$tmp/record.trv" bs=1 seek=10283 conv=notrunc 2>/dev/null
out=$("$tool" "$tmp/record.trv" 2>&1)
rc=$?
# The typed work still computes; the damaged value is set to its default and named.
check "NaN record computed with exit 0" "[ $rc -eq 0 ]"
check "NaN record named" "[[ \"\$out\" == *'warning: '*'scale factor of the UTM record is not a finite number and was set to 1'* ]]"
out=${out//$tmp/} # the random folder name is no number
check "NaN record prints no nan" "! grep -qi 'nan' <<<\"\$out\""

# Refusals that name their cause.
refused() { # name, expected exit, text on stderr, options..., then the grid on stdin
  local name=$1 code=$2 text=$3
  shift 3
  err=$("$tool" "$@" - 2>&1 >/dev/null)
  rc=$?
  check "$name exit $code" "[ $rc -eq $code ]"
  check "$name names the cause" "[[ \"\$err\" == *\"\$text\"* ]]"
}
worked=$(cat "$fixtures/worked_example.txt")
# The closing station's name left empty while its coordinates are typed.
refused "unnamed closing station" 2 "Station No. 5 has no name" < <(sed '9s/^E//' <<<"$worked")
refused "backsight on the start station" 2 "Control stations A and B have the same coordinates" \
  < <(sed '1s/1000\t1000/1000\t1100/' <<<"$worked")
refused "scale factor 0" 1 "The constant scale factor 0 is not greater than 0" --utm --scale 0 <<<"$worked"
refused "elevation at the minor axis" 1 "is not below the semi-minor axis of the ellipsoid" \
  --utm --mean-elev 6356752.4 --datum 1 <<<"$worked"
# A side-shot traverse claims no closure.
out=$(printf 'A\t\t\t\t1000\t1000\n\nB\t270\t\t\t1000\t1100\n\t\t\t100\nC\t90\n\t\t\t50\nD\n' | "$tool" -)
check "side shot has no checks" "grep -q '^AngularCheck=0' <<<\"\$out\" && grep -q '^LinearCheck=0' <<<\"\$out\""
out=$("$tool" "$fixtures/worked_example.txt")
check "worked example has both checks" "grep -q '^AngularCheck=1' <<<\"\$out\" && grep -q '^LinearCheck=1' <<<\"\$out\""
# A project whose version text is "1.100" is version 2.0: the current layout, with its lines.
"$tool" --save-trv "$tmp/v1100.trv" "$fixtures/worked_example.txt" >/dev/null
/usr/bin/python3 - "$tmp/v1100.trv" <<'PY'
import sys
p = sys.argv[1]
b = open(p, 'rb').read()
open(p, 'wb').write(b.replace(b'\x042.75\x00', b'\x051.100'))  # every short string "2.75", same length
PY
out=$("$tool" --file-name worked_example.trv "$tmp/v1100.trv")
check "version 1.100 reads the current layout" "grep -q '^C	90.00278' <<<\"\$out\""
# The UTM sample (mean elevation 12.5 m, Everest 1830) against a reference worked out apart from
# our code (fixtures/utm_traverse_reference.py): every walked line, every adjusted coordinate and
# the summary.
samples=$fixtures/../../../resources/samples
"$tool" "$samples/utm_traverse.trv" >"$tmp/utm_sample.out"
check "UTM sample exit 0" "[ $? -eq 0 ]"
/usr/bin/python3 - "$tmp/utm_sample.out" "$fixtures/utm_traverse.reference" <<'PY'
import sys
out = open(sys.argv[1]).read().split("\n")
ref = [l.split() for l in open(sys.argv[2]) if l.strip()]
rows = out[out.index("#ROWS") + 1:out.index("#SUMMARY")]
summary = dict(l.split("=", 1) for l in out[out.index("#SUMMARY") + 1:] if "=" in l)
bad = []
def near(what, got, want, tol):
    if abs(float(got) - float(want)) > tol:
        bad.append("%s: %s, reference %s" % (what, got, want))
start = next(i for i, r in enumerate(rows) if r.split("\t")[0] == ref[0][0])
for k, r in enumerate(ref):
    if r[0] == "MeanLatitude":
        break
    f = rows[start + k].split("\t")
    if r[0] == "line":
        near("azimuth of row %d" % (start + k), f[4], r[1], 6e-6)
        for col, val in zip(range(5, 11), r[2:]):
            near("field %d of row %d" % (col + 1, start + k), f[col], val, 1e-6)
    else:
        near(r[0] + " North", f[11], r[1], 1e-6)
        near(r[0] + " East", f[12], r[2], 1e-6)
values = {r[0]: r[1] for r in ref}
near("MeanLatitude", summary["MeanLatitude"], values["MeanLatitude"], 1e-10)
near("MeanElevation", summary["MeanElevation"], values["MeanElevation"], 0)
near("ErrorAngles", summary["ErrorAngles"], values["ErrorAngle"], 1e-10)
for key in ("SumOfObservedDist", "SumOfGridDist", "ErrorNorthing", "ErrorEasting", "Misclosure"):
    near(key, summary[key], values[key], 1e-7)
near("ClosingRatio", summary["ClosingRatio"], values["ClosingRatio"], 1e-3)
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
check "UTM sample matches the reference" "[ $? -eq 0 ]"

# Blank angles and distances, typed angles with 60 minutes or seconds, and closing controls
# without start coordinates, and a side shot without an azimuth on its first line, are refused
# naming the cell; a typed 0 is computed.
refused "blank angle" 2 "C is empty, but the traverse needs it: type the angle (row 5, column 2)" \
  < <(sed '5s/\t90.0010//' <<<"$worked")
refused "blank distance" 2 "The horizontal distance from C to D is empty" < <(sed '6s/99.990//' <<<"$worked")
refused "sixty minutes" 2 "The horizontal angle 90.6 has 60 minutes" < <(sed '5s/90.0010/90.6/' <<<"$worked")
refused "no start coordinates" 2 "Neither the backsight station A nor the first station B has coordinates" \
  < <(sed -e '1s/\t1000\t1000//' -e '3s/\t1000\t1100//' -e '2s/^/\t\t90/' <<<"$worked")
refused "side shot without a first azimuth" 2 "The first line A-B has no control azimuth" \
  < <(printf 'A\n\nB\t270\t\t\t1000\t1100\n\t\t\t100\nC\t90\n\t\t\t50\nD\n')
out=$(sed '5s/90.0010/0/' <<<"$worked" | "$tool" -)
check "typed 0 angle computed" "[ $? -eq 0 ] && grep -q '^C	0.00000	' <<<\"\$out\""
# An exact closure is named so, never 1 : 0.
out=$(printf 'D\n\t\t0\nA\t90\t\t\t0\t0\n\t\t\t100\nB\t90\n\t\t\t100\nC\t90\n\t\t\t100\nD\t90\n\t\t\t100\nA\t\t\t\t0\t0\n' | "$tool" -)
check "exact closure" "grep -q '^ClosingRatio=exact (no misclosure)$' <<<\"\$out\" && grep -q 'Closing ratio exact (no misclosure)\.' <<<\"\$out\""

# A control coordinate typed in one cell only is refused at the empty cell, never read as 0.
refused "closing control without its Easting" 2 \
  "The Easting at station E is empty, but the traverse needs it: type the Easting, or clear the Northing (row 9, column 6)" \
  < <(sed '9s/\t1200$//' <<<"$worked")
refused "backsight without its Northing" 2 "The Northing at station A is empty, but the traverse needs it: type the Northing, or clear the Easting (row 1, column 5)" \
  < <(sed '1s/\t1000\t1000/\t\t1000/' <<<"$worked")
# Mean-elevation UTM runs only on the northern UTM grid: a local grid, or northings beyond 84 degrees.
refused "local grid on a mean-elevation run" 1 \
  "The Easting 1000 of station A lies off the UTM grid that the mean-elevation reduction is made for, which takes eastings from 100000 to 900000 m: within 400 km of the central meridian (row 1, column 6)" \
  --utm --mean-elev 0 --datum 1 <<<"$worked"
refused "northing beyond 84 degrees" 1 "The Northing 10500000 of station A lies off the UTM grid" \
  --utm --mean-elev 0 --datum 1 < <(sed -e '1s/1000\t1000/10500000\t501000/' -e 's/\t1\(1\|2\)00$/\t50\100/' <<<"$worked")
"$tool" --utm --scale 1 - <<<"$worked" >/dev/null
check "a constant scale factor runs on a local grid" "[ $? -eq 0 ]"
# Controls just north of the equator, the traverse walking 100 m south: C's provisional Northing is
# 50 - 100 x 0.9996 x (1 + 3 x 1100^2 / 6R^2) = -49.960, off the grid of the mean-elevation
# reduction; refused there with no result. A constant factor does not depend on where points lie.
south='A\t\t\t\t50\t501000\n\nB\t270\t\t\t50\t501100\n\t\t\t100\nC\t90\n\t\t\t100\nD\n'
refused "traverse south of the equator on a mean-elevation run" 1 \
  "vm-compute: not computed: The traverse reaches station C at Northing -49.960, off the UTM grid that the mean-elevation reduction is made for" \
  --utm --mean-elev 0 --datum 1 < <(printf "$south")
out=$(printf "$south" | "$tool" --utm --mean-elev 0 --datum 1 - 2>/dev/null)
check "south of the equator: no result rows" "! grep -q '^#ROWS' <<<\"\$out\""
printf "$south" | "$tool" --utm --scale 0.9996 - >/dev/null
check "south of the equator with a constant factor computes" "[ $? -eq 0 ]"
# A misclosure longer than the traverse: 1 : 0.40, never 1 : 0 (D and E 500 m north: a misclosure
# of 500.0116 m on 200 m, worked out from the worked example's sums).
out=$(sed -e '7s/900/1400/' -e '9s/1000\t1200/1500\t1200/' <<<"$worked" | "$tool" -)
check "ratio below 1 in the log" "grep -q '^    Closing ratio 1 : 0.40 m.$' <<<\"\$out\""
check "ratio below 1 in the summary" "grep -q '^ClosingRatio=0.3999' <<<\"\$out\""
# Typed values the computation does not read: listed in the log with their cells, and a warning.
err=$(sed -e '2s/^/\t\t45/' -e '5s/$/\t\t\t500\t600/' <<<"$worked" | "$tool" - 2>&1 >"$tmp/unused.out")
check "unused values computed" "[ $? -eq 0 ]"
check "unused values warned" "[ \"\$err\" = 'vm-compute: warning: 3 typed values are not used (listed in the log)' ]"
check "unused azimuth named with its cell" \
  "grep -qF '    Not used: the Control Azimuth 45 of the line A-B (leg between stations No. 1 and 2, Control Azimuth)' '$tmp/unused.out'"
check "unused coordinate named with its cell" \
  "grep -qF '    Not used: the Easting 600 of station C (station No. 3, Easting)' '$tmp/unused.out'"
check "the success line says so" "grep -qF '  Success, but 3 typed values are not used (listed above)...' '$tmp/unused.out'"
rm -rf "$tmp"
exit $fail
