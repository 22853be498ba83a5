#!/usr/bin/python3
"""Second, independent writer of the 10 Hz VBO text file.

Usage: vbo_reference.py DUMP.json FILE.vbo

DUMP.json holds the groups of the prepared data set ({"groups": {group: {trace: [numbers]}}},
NaN allowed). The script builds the whole file with NumPy (grid, linear resampling, value
rules, text formats, fixed head) and compares it line by line with FILE.vbo. Exit status 0 when
both are byte-identical.
"""
import json
import math
import sys

import numpy as np

DT = 0.1
RAD2DEG = 57.29577951308232
TWO_PI = 6.283185307179586
DAY = 86400.0

# header, unit (None: not in the units block), column name, group, trace, unwrap period, rule,
# (always signed, width, decimals, integer part)
COLUMNS = [
    ("satellites", None, "sats", "gps.sat", "gps.sat", 0, "sats", (False, 3, 0, True)),
    ("time", None, "time", "TimeStamp", "DaySeconds", DAY, "clock", (False, 6, 3, False)),
    ("latitude", None, "lat", "GPS_Position", "Lat", 0, "lat", (True, 13, 8, False)),
    ("longitude", None, "long", "GPS_Position", "Lon", 0, "lon", (True, 13, 8, False)),
    ("velocity kmh", None, "velocity", "GPS_Speed", "Velocity_kmh", 0, "plain", (False, 7, 3, False)),
    ("heading", None, "heading", "GPS_Heading", "Heading", TWO_PI, "heading", (False, 7, 3, False)),
    ("height", None, "height", None, None, 0, "plain", (True, 8, 2, False)),
    ("vertical velocity m/s", None, "vert-vel", None, None, 0, "plain", (True, 7, 2, False)),
    ("sampleperiod", "s", "Tsample", None, None, 0, "tsample", (False, 0, 3, False)),
    ("Roll Angle", "deg", "RollAngle", "Nav", "r_x", 0, "deg", (False, 5, 2, False)),
    ("Accel Long", "g", "a_hor_x", "Nav", "a_hor_x", 0, "g", (False, 5, 2, False)),
    ("Accel Lateral", "g", "a_hor_y", "Nav", "a_hor_y", 0, "g", (False, 5, 2, False)),
    ("Yaw Rate", "deg/s", "g_hor_z", "Nav", "g_hor_z", 0, "deg", (False, 5, 2, False)),
    ("Yaw Angle", "deg", "r_z", "Nav", "r_z", TWO_PI, "heading", (False, 5, 2, False)),
]

COMMENTS = [
    "(c) Racelogic",
    "<Unit Info>",
    "Type   : VBVDHD2-V5 2cam",
    "Serial : 004505",
    "Firmware : 01.03.76.00 18/01/19 11:18:21",
    "<GNSS>",
    "Engine   : uBlox fw:3.010 hw:80000.000 protocol:18.000",
    "<SYNC>",
    "sys ts 20330 at tod 11:38:47.000",
]


def clock(ds):
    if not math.isfinite(ds):
        return math.nan
    ms = math.floor(ds * 1000.0 + 0.5)
    if not abs(ms) < 9e15:
        return math.nan
    ms = int(ms) % 86400000
    hh, mm, ss, frac = ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000
    return float(hh * 10000 + mm * 100 + ss) + frac / 1000.0


def rule(kind, v):
    if kind == "sats":
        return 24.0 if v > 24.0 else v
    if kind == "clock":
        return clock(v)
    if kind == "lat":
        return v * 60.0
    if kind == "lon":
        return -(v * 60.0)
    if kind == "deg":
        return v * RAD2DEG
    if kind == "heading":
        return ((v * RAD2DEG + 180.0) % 360.0) - 180.0
    if kind == "g":
        return v / 9.81
    return v


def text(v, fmt):
    signed, width, decimals, integer = fmt
    if not math.isfinite(v):
        return ("+" if signed else "") + "nan".rjust(width, "0")
    if integer:
        return "{:0{}d}".format(int(v), width)
    number_format = "0{}.{}f".format(width, decimals) if width else ".{}f".format(decimals)
    if signed:
        return ("-" if v < 0 else "+") + format(abs(v), number_format)
    return format(v, number_format)


def unwrap(y, period):
    out = y.copy()
    offset, last, have = 0.0, 0.0, False
    for i, v in enumerate(y):
        if not math.isfinite(v):
            continue
        if have:
            if v - last > 0.75 * period:
                offset -= period
            elif v - last < -0.75 * period:
                offset += period
        last, have = v, True
        out[i] = v + offset
    return out


def grid_of(t):
    t0, t1 = t[0], t[-1]
    q = (t1 - t0) / DT
    if not math.isfinite(q) or q < 1.0:
        return np.empty(0)
    n = int(q)
    if n == 1:
        return np.array([t0])
    step = (t1 - t0) / (n - 1)
    g = np.arange(n, dtype=np.float64) * step + t0
    g[-1] = t1
    return g


def column(groups, col, grid):
    _, _, _, group, trace, period, kind, _ = col
    if kind == "tsample":
        return np.full(len(grid), DT)
    g = groups.get(group) if group else None
    if not g or "Time" not in g or trace not in g:
        return np.zeros(len(grid))
    n = min(len(g["Time"]), len(g[trace]))
    if n == 0:
        return np.zeros(len(grid))
    t = np.asarray(g["Time"][:n], dtype=np.float64)
    y = np.asarray(g[trace][:n], dtype=np.float64)
    if period > 0:
        y = unwrap(y, period)
    return np.array([rule(kind, v) for v in np.interp(grid, t, y)])


def build(groups):
    ts = groups["TimeStamp"]["Time"]
    grid = grid_of(np.asarray(ts, dtype=np.float64))
    cols = [column(groups, c, grid) for c in COLUMNS]
    lines = ["File created on 28/04/2020 @ 09:43:42", "", "", "[header]"]
    lines += [c[0] for c in COLUMNS]
    lines += ["", "[channel units]"]
    lines += [c[1] for c in COLUMNS if c[1] is not None]
    lines += ["", "[comments]"] + COMMENTS + ["", ""]
    lines += ["[column names]", " ".join(c[2] for c in COLUMNS), "", "[data]"]
    for i in range(len(grid)):
        lines.append(" ".join(text(float(cols[k][i]), COLUMNS[k][7]) for k in range(len(COLUMNS))))
    return "".join(line + "\n" for line in lines), len(grid)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        groups = json.load(f)["groups"]
    expected, rows = build(groups)
    with open(sys.argv[2], "rb") as f:
        actual = f.read().decode("utf-8")
    if actual == expected:
        print("vbo_reference: {} lines identical ({} data rows)".format(expected.count("\n"), rows))
        return 0
    exp_lines, act_lines = expected.split("\n"), actual.split("\n")
    print("vbo_reference: files differ ({} expected lines, {} written)".format(len(exp_lines), len(act_lines)))
    shown = 0
    for i in range(max(len(exp_lines), len(act_lines))):
        e = exp_lines[i] if i < len(exp_lines) else "<none>"
        a = act_lines[i] if i < len(act_lines) else "<none>"
        if e != a:
            print("line {}:\n  expected {!r}\n  written  {!r}".format(i + 1, e, a))
            shown += 1
            if shown == 10:
                break
    return 1


if __name__ == "__main__":
    sys.exit(main())
