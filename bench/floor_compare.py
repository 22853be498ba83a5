"""Comparisons of our code with a floor in the same benchmark program: each run is one process
of the program over both benchmarks (ours, then the floor), the first run untimed, so the runs
alternate A B A B ... (bench_common). Real times; the floor is the plainest pass the result needs.
  downsample_minmaxavg_10M      downsample_minmaxavg to 3000 points vs one plain pass (min, max,
                                sum) over the same 10 M samples, bound by its serial sum
  smooth_moving_avg_w3_vs_w301  window 3 (ours) vs window 301 (peer): cost must not grow with
                                the window
  chart_minmaxavg_vs_plain_pass getPlotData min/max/avg to 3000 points of 10 M samples vs the
                                plain pass above
  chart_minmaxavg_vs_memory_pass the same vs the pass with independent accumulators (memory
                                bandwidth: the real floor)
  chart_minmaxavg_1pct_window   a 1% time window (ours) vs the whole group (peer; ratio >= 50)
  find_laps_60min               FindLaps over 36 000 positions with 40 laps vs one plain pass of
                                the distance of every position to gate A
  lap_align_20laps              20 laps of 90 s at 40 Hz aligned on a 1 m grid vs one plain
                                linear resampling pass of the same positions
  process_nav_60min             Process_Nav, "INS" at 40 Hz (144 000 samples) vs one plain pass
                                of INS_Step over the same samples (the propagation alone)
  gps_steps_60min               Process_GPS_Pre + Process_GPS_Create_Group_Dynamics (GPS 10 Hz,
                                60 minutes) vs one copy of the groups they leave behind
  imu_steps_car_60min           the inertial steps of a car (IMU 400 Hz, 60 minutes) vs turning
                                every sensor trace into doubles once (what they must produce)
  qel_load_1M_lines             loading an event log of 1 M lines vs reading its bytes into
                                memory already mapped
  qdl_load_60min                load_qdl of a 60-minute raw log vs reading it into memory already
                                mapped (the two in turn inside every iteration)
Usage: /usr/bin/python3 bench/floor_compare.py BUILD_DIR [NAME ...]   (only the named comparisons)"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_common import alternate, gbench_counters, gbench_side, header, line  # noqa: E402

# binary, filter, [(name, ours, floor)]
TABLE = [
    ("mv_bench_data", "DownsampleMinMaxAvg10M|PlainPass10M|SmoothMovingAvg10M", [
        ("downsample_minmaxavg_10M", "BM_DownsampleMinMaxAvg10M", "BM_PlainPass10M"),
        ("smooth_moving_avg_w3_vs_w301", "BM_SmoothMovingAvg10M/3/real_time", "BM_SmoothMovingAvg10M/301/real_time"),
    ]),
    ("mv_bench_store", "PlotMinMaxAvg10M|PlainPass10M|MemoryPass10M", [
        ("chart_minmaxavg_vs_plain_pass", "BM_PlotMinMaxAvg10M/0", "BM_PlainPass10M"),
        ("chart_minmaxavg_vs_memory_pass", "BM_PlotMinMaxAvg10M/0", "BM_MemoryPass10M"),
        ("chart_minmaxavg_1pct_window", "BM_PlotMinMaxAvg10M/1", "BM_PlotMinMaxAvg10M/0"),
    ]),
    ("mv_bench_tracks", "FindLaps60min|PositionsPlainPass60min|LapAlignByDistance20Laps|LapResamplePlainPass20Laps", [
        ("find_laps_60min", "BM_FindLaps60min", "BM_PositionsPlainPass60min"),
        ("lap_align_20laps", "BM_LapAlignByDistance20Laps", "BM_LapResamplePlainPass20Laps"),
    ]),
    ("mv_bench_processing", "ProcessNav_60min|NavFloor|GpsPreAndDynamics_60min|GpsFloor|ImuStepsCar|ImuFloor", [
        ("process_nav_60min", "BM_ProcessNav_60min", "BM_NavFloor_PropagationOnly_60min"),
        ("gps_steps_60min", "BM_GpsPreAndDynamics_60min", "BM_GpsFloor_CopyResults_60min"),
        ("imu_steps_car_60min", "BM_ImuStepsCar", "BM_ImuFloorToDouble"),
    ]),
    ("mv_bench_formats", "load_qel_1M_lines|read_event_log_bytes", [
        ("qel_load_1M_lines", "BM_load_qel_1M_lines", "BM_read_event_log_bytes"),
    ]),
]
# binary, filter, [(name, ours counter, floor counter)]: benchmarks that time both in turn inside
# every iteration and report them as counters.
COUNTERS = [
    ("mv_bench_formats", "^BM_LoadQdlVsRead/", [("qdl_load_60min", "load_s", "read_s")]),
]

build = sys.argv[1] if len(sys.argv) > 1 else "build"
wanted = set(sys.argv[2:])
header("ours against floors in the same program")
for binary, bench_filter, pairs in TABLE:
    pairs = [p for p in pairs if not wanted or p[0] in wanted]
    path = os.path.join(build, "bench", binary)
    if not pairs or not os.access(path, os.X_OK):
        continue
    r = alternate({"run": gbench_side(path, bench_filter)})["run"]
    for name, ours, floor in pairs:
        line(name, r[ours], r[floor])
for binary, bench_filter, pairs in COUNTERS:
    pairs = [p for p in pairs if not wanted or p[0] in wanted]
    path = os.path.join(build, "bench", binary)
    if not pairs or not os.access(path, os.X_OK):
        continue
    r = alternate({"run": lambda: gbench_counters(path, bench_filter)})["run"]
    for name, ours, floor in pairs:
        line(name, r[ours], r[floor])
