#!/usr/bin/python3
"""Works out tests/golden/displayed_values.tsv apart from the program's code: what every output
must show of four runs, from the grid lines alone, with the textbook steps.

  /usr/bin/python3 tests/golden/make_reference.py > tests/golden/displayed_values.tsv

Runs (grid lines, one per grid row, cells separated by TAB):
  worked     tests/model/fixtures/worked_example.txt, on the ground
             (resources/samples/worked_example.trv holds the same lines and settings)
  side-shot  tests/golden/side_shot.txt, on the ground
  utm        tests/model/fixtures/utm_sample.txt on the UTM grid from the mean elevation 12.5 m,
             Everest 1830 (resources/samples/utm_traverse.trv holds the same lines and settings)
  scale      tests/model/fixtures/worked_example.txt on the UTM grid with the constant scale
             factor 0.9996

Closed traverse: control azimuths and lengths of the end lines from their coordinates, the
angular error carried between them spread evenly over the observed angles, latitudes and
departures from the adjusted azimuths, the misclosure spread by the compass rule. Side-shot:
carried through the observed angles, nothing adjusted. UTM: each line reduced from the mean
elevation at its provisional start point (footpoint latitude by the meridian-arc series in n,
elevation factor 1 - h/R, line scale by Simpson's rule over x1 and x2), or multiplied by the
constant factor; the end lines' lengths kept as grid lengths.

Values are given beyond what any output shows, so that each output is checked to its own last
digit: angles in decimal degrees, seconds of arc, metres. Words are the ones every output writes
where a check was not made. Each station row also names the plot symbol of the station: BM for a
station with control coordinates, TBM for the others. The title is the one the table, the report
and the workbook head the result with: on the UTM grid or not.
"""
import math
import os

PI = 3.14159265358979
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

EVEREST_1830 = (6377276.34518, 300.80173)


def dms(v):
    """DDD.MMSS to decimal degrees."""
    t = "%.6f" % abs(v)
    d, f = t.split(".")
    r = int(d) + int(f[:2]) / 60 + int(f[2:]) / 100 / 3600
    return -r if v < 0 else r


def norm(a):
    a = math.fmod(a, 360.0)
    return a + 360 if a < 0 else a


def next_azimuth(angle, prev):
    s = prev + angle
    return norm(s + 180 if s < 180 else s - 540 if s > 540 else s - 180)


def azimuth(n1, e1, n2, e2):
    return norm(math.atan2(e2 - e1, n2 - n1) * 180 / PI)


def grid_distance(ell, h, n, e, d, az):
    a, finv = ell
    f = 1 / finv
    b = (1 - f) * a
    e2 = (a * a - b * b) / (a * a)
    nn = (a - b) / (a + b)
    k0 = 0.9996
    c0 = 1 + 0.25 * nn**2 + 0.015625 * nn**4
    u = (1 + nn) * n / (a * c0 * k0)
    phi = (u + (1.5 * nn + 0.84375 * nn**3 + 0.5 * nn**5) * math.sin(2 * u)
           + (1.3125 * nn**2 - 1.71875 * nn**4) * math.sin(4 * u)
           + (1.5729166666666667 * nn**3 - 1.9128440366972477 * nn**5) * math.sin(6 * u))
    r = a * math.sqrt(1 - e2) / (1 - e2 * math.sin(phi)**2)
    hf = 1 - h / r
    x1 = e - 500000
    x2 = e + d * k0 * hf * (1 + x1 * x1 / (2 * r * r)) * math.sin(az * PI / 180) - 500000
    return d * hf * k0 * (1 + (x1 * x1 + x1 * x2 + x2 * x2) / (6 * r * r)), phi


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [l.rstrip("\n") for l in f]


def parse(lines):
    """Stations (name, angle or None, (N, E) or None) and the distances of the lines between."""
    stations, dists = [], []
    for i, line in enumerate(lines):
        cells = line.split("\t") + [""] * 7
        if i % 2 == 0:
            if not cells[0].strip():
                break
            coord = (float(cells[4]), float(cells[5])) if cells[4].strip() else None
            stations.append((cells[0], dms(float(cells[1])) if cells[1].strip() else None, coord))
        else:
            dists.append(float(cells[3]) if cells[3].strip() else None)
    return stations, dists[:len(stations) - 1]


def compute(lines, utm=None):
    """Rows (a dict per result row) and the summary of one run. `utm`: (ellipsoid, h) for the
    mean elevation, a number for a constant factor, or None on the ground."""
    constant = utm if isinstance(utm, float) else None
    st, dists = parse(lines)
    n = len(st)
    (a_name, _, a_c), (b_name, _, b_c) = st[0], st[1]
    closed = st[-1][2] is not None and st[-2][2] is not None
    az_start = azimuth(*a_c, *b_c)
    rows = [dict() for _ in range(2 * n - 1)]
    inner = range(1, n - 1) if closed else range(1, n - 1)  # stations with an observed angle
    angles = [st[k][1] for k in inner]
    corr = 0.0
    err = None
    if closed:
        c_c, d_c = st[-2][2], st[-1][2]
        az_end = azimuth(*c_c, *d_c)
        carried = az_start
        for g in angles:
            carried = next_azimuth(g, carried)
        err = az_end - carried
        corr = err / len(angles)
    adj = {k: st[k][1] + corr for k in inner}

    # Azimuths of the lines from station 1 on.
    az = {0: az_start}
    running = az_start
    for k in range(1, n - 1):
        running = next_azimuth(adj[k], running)
        az[k] = running

    # Lengths: the end lines from their coordinates, the others as observed.
    length = {}
    for k in range(n - 1):
        if dists[k] is not None:
            length[k] = dists[k]
    length[0] = math.hypot(b_c[0] - a_c[0], b_c[1] - a_c[1])
    if closed:
        length[n - 2] = math.hypot(d_c[0] - c_c[0], d_c[1] - c_c[1])
    measured = range(1, n - 2) if closed else range(1, n - 1)

    N, E = b_c
    grid, lat, dep, phis = {}, {}, {}, []
    for k in measured:
        d = length[k]
        if constant:
            grid[k] = d * constant
        elif utm:
            grid[k], phi = grid_distance(utm[0], utm[1], N, E, d, az[k])
            phis.append(phi)
        calc = grid[k] if utm else d
        lat[k] = calc * math.cos(az[k] * PI / 180)
        dep[k] = calc * math.sin(az[k] * PI / 180)
        N += lat[k]
        E += dep[k]
    sum_obs = sum(length[k] for k in measured)
    sum_grid = sum(grid.values())
    total = sum_grid if utm else sum_obs

    s = {}
    cl, cd = {}, {}
    if closed:
        en = c_c[0] - b_c[0] - sum(lat.values())
        ee = c_c[1] - b_c[1] - sum(dep.values())
        mis = math.hypot(en, ee)
        for k in measured:
            cl[k] = (grid[k] if utm else length[k]) / total * en
            cd[k] = (grid[k] if utm else length[k]) / total * ee
        s.update({"Error angle 1": err * 3600, "Correction angle 1": corr * 3600, "Error in Northing": en,
                  "Error in Easting": ee, "Linear Closure": mis, "Closing Ratio": total / mis})
    else:
        s.update({"Error angle 1": "not computed (no closing azimuth)", "Correction angle 1": "not computed",
                  "Error in Northing": "not computed", "Error in Easting": "not computed",
                  "Linear Closure": "not computed (no closing control)", "Closing Ratio": "not computed"})
    s["Sum observed distance"] = sum_obs
    if utm:
        s["Sum Grid distance"] = sum_grid
    if utm and not constant:
        s["Mean Latitude"] = sum(phis) / len(phis) * 180 / PI
        s["Mean Elevation"] = utm[1]
    else:
        s["Mean Latitude"] = "-"
        s["Mean Elevation"] = "-"
        # the factor the distances were multiplied by, shown by the table in the mean elevation's place
        s["Combined Scale Factor"] = constant or 1.0

    # Coordinates: controls as given, the others adjusted.
    coords = {0: a_c, 1: b_c}
    N, E = b_c
    for k in measured:
        N += lat[k] + cl.get(k, 0.0)
        E += dep[k] + cd.get(k, 0.0)
        coords[k + 1] = (N, E)
    if closed:
        coords[n - 2], coords[n - 1] = c_c, d_c

    for k in range(n):
        r = rows[2 * k]
        r["Station"] = st[k][0]
        if k in adj:
            r["ObservedAngle"] = st[k][1]
            if closed:
                r["CorrectionSeconds"] = corr * 3600
            r["AdjustedAngle"] = adj[k]
        r["North"], r["East"] = coords[k]
        r["Symbol"] = "BM" if st[k][2] is not None else "TBM"
    for k in range(n - 1):
        r = rows[2 * k + 1]
        r["Azimuth"] = az[k]
        end_line = k == 0 or (closed and k == n - 2)
        if not (utm and end_line):  # on the grid an end line's length is kept as a grid length
            r["ObservedDistance"] = length[k]
        if k in lat:
            if utm:
                r["GridDistance"] = grid[k]
            r["Latitude"], r["Departure"] = lat[k], dep[k]
            if closed:
                r["LatitudeCorrection"], r["DepartureCorrection"] = cl[k], cd[k]
    return rows, s


FIELD_ORDER = ["Station", "ObservedAngle", "CorrectionSeconds", "AdjustedAngle", "Azimuth", "ObservedDistance",
               "GridDistance", "Latitude", "Departure", "LatitudeCorrection", "DepartureCorrection", "North", "East",
               "Symbol"]


def text(v):
    return "%.10f" % v if isinstance(v, float) else str(v)


def main():
    runs = [
        ("worked", read_lines(os.path.join(ROOT, "tests/model/fixtures/worked_example.txt")), None),
        ("side-shot", read_lines(os.path.join(HERE, "side_shot.txt")), None),
        ("utm", read_lines(os.path.join(ROOT, "tests/model/fixtures/utm_sample.txt")), (EVEREST_1830, 12.5)),
        ("scale", read_lines(os.path.join(ROOT, "tests/model/fixtures/worked_example.txt")), 0.9996),
    ]
    for line in __doc__.strip().split("\n"):
        print(("# " + line).rstrip())
    print("# run\tkey\tvalue (written by make_reference.py; do not edit by hand)")
    for name, lines, utm in runs:
        if isinstance(utm, float):
            print("%s\tsettings/ConstantScaleFactor\t%s" % (name, repr(utm)))
        elif utm:
            print("%s\tsettings/SemiMajor\t%s" % (name, repr(utm[0][0])))
            print("%s\tsettings/InvFlat\t%s" % (name, repr(utm[0][1])))
            print("%s\tsettings/MeanElevation\t%s" % (name, repr(utm[1])))
        rows, summary = compute(lines, utm)
        print("%s\ttitle\t%s" % (name, "TRAVERSE COMPUTATION ON UTM" if utm else "TRAVERSE COMPUTATION"))
        for i, r in enumerate(rows):
            for key in FIELD_ORDER:
                if key in r:
                    print("%s\trow %d/%s\t%s" % (name, i + 1, key, text(r[key])))
        for key in sorted(summary):
            print("%s\tsummary/%s\t%s" % (name, key, text(summary[key])))


if __name__ == "__main__":
    main()
