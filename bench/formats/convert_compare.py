"""Conversion of a 60-minute version-6 raw log with the IMU at 400 Hz (ReadLogfile in process:
read, decode, side files, CAN step, MAT store) against its floor: the raw file read into memory
already mapped plus every file the conversion writes, the same bytes, written into new files
with the store's flushing (bench/formats/convert_bench.cpp runs the two in turn; each run here
is one process of it, the first untimed).
  convert_v6_60min_cpu      CPU seconds (user + system) of the conversion vs the floor's
  convert_v6_60min_flushed  wall seconds until every file is on disk, vs the floor's
Usage: /usr/bin/python3 bench/formats/convert_compare.py BUILD_DIR"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_common import alternate, gbench_counters, header, line  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build"
binary = os.path.join(build, "bench", "mv_bench_formats")
header("conversion of a 60-minute log")
s = alternate({"both": lambda: gbench_counters(binary, "^BM_ConvertV6VsFloor/")})["both"]
note = f"({s['MB'][0]:.0f} MB raw, {s['files'][0]:.0f} files written)"
line("convert_v6_60min_cpu", s["convert_cpu"], s["floor_cpu"])
line("convert_v6_60min_flushed", s["convert_wall"], s["floor_wall"], note)
