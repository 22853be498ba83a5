#!/usr/bin/env python3
"""GPX files against gpsbabel, an independent GPX reader and writer.

roundtrip: our GPX goes through `gpsbabel -i gpx -f ours.gpx -o gpx -F back.gpx`; the points of
  back.gpx, read both with Python's ElementTree and with our reader, must be ours (lat/lon to
  1e-7 degrees, elevation to 1 mm, times to the millisecond).
distance: a loop track made in gpsbabel's own input format (unicsv, 1 s points) is turned into a
  GPX by gpsbabel, imported with Import_GPXFile and processed; the processed "Distance" must be
  within 0.5 % of gpsbabel's track length. gpsbabel's length is the sum over the points of the
  speed its track filter synthesises (`-x track,speed`: distance from the previous point divided
  by the time between them, in m/s) times that time, read from its unicsv output.

Usage: gpx_gpsbabel_check.py TOOL GPSBABEL roundtrip|distance
"""
import calendar
import csv
import io
import json
import math
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def run(args, **kw):
    r = subprocess.run(args, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        sys.exit(f"FAIL: {' '.join(args)} exited {r.returncode}\n{r.stdout[-2000:]}\n{r.stderr[-2000:]}")
    return r.stdout


def iso_ms(text):
    """Milliseconds since 1970 of a UTC time as gpsbabel writes it (Z, optional fraction)."""
    text = text.strip()
    assert text.endswith("Z"), text
    main, _, frac = text[:-1].partition(".")
    secs = calendar.timegm(tuple(int(x) for x in main.replace("T", "-").replace(":", "-").split("-")) + (0, 0, 0))
    return secs * 1000 + (round(float("0." + frac) * 1000) if frac else 0)


def points_by_elementtree(path):
    pts = []
    for el in ET.parse(path).getroot().iter():
        if el.tag.rsplit("}", 1)[-1] != "trkpt":
            continue
        ele = time = None
        for c in el:
            name = c.tag.rsplit("}", 1)[-1]
            if name == "ele":
                ele = float(c.text)
            elif name == "time":
                time = iso_ms(c.text)
        pts.append([float(el.get("lat")), float(el.get("lon")), ele, time])
    return pts


def compare(label, got, want):
    if len(got) != len(want):
        sys.exit(f"FAIL {label}: {len(got)} points, expected {len(want)}")
    for i, (g, w) in enumerate(zip(got, want)):
        if abs(g[0] - w[0]) > 1e-7 or abs(g[1] - w[1]) > 1e-7:
            sys.exit(f"FAIL {label}: point {i + 1} at {g[:2]}, expected {w[:2]}")
        if (g[2] is None) != (w[2] is None) or (w[2] is not None and abs(g[2] - w[2]) > 1e-3):
            sys.exit(f"FAIL {label}: point {i + 1} elevation {g[2]}, expected {w[2]}")
        if g[3] != w[3]:
            sys.exit(f"FAIL {label}: point {i + 1} time {g[3]} ms, expected {w[3]} ms")


def roundtrip(tool, babel, tmp):
    ours, back = os.path.join(tmp, "ours.gpx"), os.path.join(tmp, "back.gpx")
    want = json.loads(run([tool, "write", ours]))
    run([babel, "-i", "gpx", "-f", ours, "-o", "gpx", "-F", back])
    compare("gpsbabel output (ElementTree)", points_by_elementtree(back), want)
    compare("gpsbabel output (our reader)", json.loads(run([tool, "read", back])), want)
    print(f"roundtrip: {len(want)} points came back from gpsbabel unchanged")


def distance(tool, babel, tmp):
    # A loop of about 4.1 km: a stadium shape (two 800 m straights, two half circles of 400 m
    # radius), driven at 14 to 26 m/s, one point per second.
    lat0, lon0, r_earth = 48.3, 11.6, 6371000.0
    straight, radius = 800.0, 400.0
    length = 2 * straight + 2 * math.pi * radius

    def at(s):
        s %= length
        if s < straight:
            x, y = s, -radius
        elif s < straight + math.pi * radius:
            a = (s - straight) / radius - math.pi / 2
            x, y = straight + radius * math.cos(a), radius * math.sin(a)
        elif s < 2 * straight + math.pi * radius:
            x, y = straight - (s - straight - math.pi * radius), radius
        else:
            a = (s - 2 * straight - math.pi * radius) / radius + math.pi / 2
            x, y = radius * math.cos(a), radius * math.sin(a)
        return lat0 + math.degrees(y / r_earth), lon0 + math.degrees(x / (r_earth * math.cos(math.radians(lat0))))

    csv_path, gpx_path = os.path.join(tmp, "loop.csv"), os.path.join(tmp, "loop.gpx")
    s, t = 0.0, 0
    with open(csv_path, "w") as f:
        f.write("lat,lon,alt,utc_d,utc_t\n")
        while s <= length:
            lat, lon = at(s)
            hh, mm, ss = 10 + (20 * 60 + t) // 3600, (20 * 60 + t) // 60 % 60, t % 60
            f.write(f"{lat:.9f},{lon:.9f},{510 + 5 * math.sin(s / 300):.2f},2023/03/05,{hh:02d}:{mm:02d}:{ss:02d}\n")
            s += 20 + 6 * math.sin(t / 15)
            t += 1
    run([babel, "-t", "-i", "unicsv", "-f", csv_path, "-o", "gpx", "-F", gpx_path])

    rows = list(csv.DictReader(io.StringIO(run([babel, "-t", "-i", "gpx", "-f", gpx_path, "-x", "track,speed",
                                                 "-o", "unicsv", "-F", "-"]))))
    babel_len, prev = 0.0, None
    for row in rows:
        ms = iso_ms(row["Date"].replace("/", "-") + "T" + row["Time"] + "Z")
        if prev is not None and row["Speed"]:
            babel_len += float(row["Speed"]) * (ms - prev) / 1000.0
        prev = ms
    out = run([tool, "import", gpx_path, os.path.join(tmp, "logfiles")])
    ours = float(out.strip().splitlines()[-1].split("=", 1)[1])
    dev = abs(ours - babel_len) / babel_len
    print(f"distance: {t} points, ours {ours:.1f} m, gpsbabel {babel_len:.1f} m, deviation {100 * dev:.3f} %")
    if not dev <= 0.005:
        sys.exit("FAIL: the processed distance differs from gpsbabel's track length by more than 0.5 %")


def main():
    tool, babel, mode = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        {"roundtrip": roundtrip, "distance": distance}[mode](tool, babel, tmp)


if __name__ == "__main__":
    main()
