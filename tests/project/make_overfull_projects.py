#!/usr/bin/python3
"""Writes project files holding more than the input grid shows, as another program might.

usage: make_overfull_projects.py OUTDIR

Each file is the worked example (a closed traverse A to E) in the current layout, with:
  overfull.trv        2600 grid lines and a count that fits them; lines 2000 on hold names
  eighth_cell.trv     line 3 with an 8th and a 9th cell
  blocked_values.trv  values in blocked cells: a station row's distance (line 5) and a leg
                      row's name, angle and coordinates (line 6)
  both.trv            the 2600 lines of overfull.trv under a line count of 0 (one line)
"""
import os
import struct
import sys

WORKED = [
    "A\t\t\t\t1000\t1000\t",
    "\t\t\t",
    "B\t270.0000\t\t\t1000\t1100",
    "\t\t\t100.010",
    "C\t90.0010",
    "\t\t\t99.990",
    "D\t90.0000\t\t\t900\t1200",
    "\t\t\t",
    "E\t\t\t\t1000\t1200",
]


def short_string(text, capacity=128):
    data = text.encode("ascii")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def app_header(version="2.75"):
    fields = [""] * 10
    fields[2] = version
    fields[4] = "2001 by Wendrok Tallisk"
    fields[7] = "Vornakel Max"
    out = b"".join(short_string(f) for f in fields)
    assert len(out) == 1290
    return out


def project(lines, count=None):
    if count is None:
        count = len(lines) - 1
    out = bytearray(app_header())
    out += bytes(8449 + 534 + 26)  # project information, datum, UTM (off)
    assert len(out) == 10299
    out += struct.pack("<i", count)
    for line in lines:
        data = line.encode("utf-8")
        out += struct.pack("<i", len(data)) + data
    return bytes(out)


def overfull_lines():
    lines = WORKED + [""] * (1999 - len(WORKED))
    lines += ["X%d\t\t\t\t5\t5\t" % n for n in range(2000, 2601)]
    assert len(lines) == 2600
    return lines


def main():
    out = sys.argv[1]
    eighth = list(WORKED)
    eighth[2] = "B\t270.0000\t\t\t1000\t1100\tnote\textra 8\textra 9"
    blocked = list(WORKED)
    blocked[4] = "C\t90.0010\t\t12.5"
    blocked[5] = "C2\t1.0000\t\t99.990\t7\t8"
    files = {
        "overfull.trv": project(overfull_lines()),
        "eighth_cell.trv": project(eighth),
        "blocked_values.trv": project(blocked),
        "both.trv": project(overfull_lines(), count=0),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
