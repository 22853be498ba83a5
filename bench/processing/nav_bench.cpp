// Navigation fusion of a 60-minute car log: Process_Nav with the "INS" grid at 40 Hz (144 000
// samples) from IMU groups at 100 Hz and "GPS_Dynamics" (built beforehand from 10 Hz GPS,
// not timed). The floor in the same run is one pass of INS_Step over the same 144 000 sensor
// samples: the state propagation alone, without references, resampling or output traces.
// (BENCHMARK_MAIN is in gps_bench.cpp.)
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "data/type_data.hpp"
#include "geo/constants.hpp"
#include "geo/geodesy.hpp"
#include "processing/gps_dynamics.hpp"
#include "processing/gps_pre.hpp"
#include "processing/nav_process.hpp"
#include "processing/nav_step.hpp"

namespace {

using mv::data::Type_Data;
using mv::data::Type_Trace;

constexpr double kMinutes = 60.0;
// Three rates: 10 Hz for the GPS groups, 100 Hz for the IMU groups and 40 Hz for the "INS" grid
// and the floor; 60 min at 0.025 s gives the 144 000 samples.
constexpr double kGpsDt = 0.1, kImuDt = 0.01, kInsDt = 0.025;

// Speed 10 ... 40 m/s, yaw rate within +-0.25 rad/s, on flat ground.
double speed(double t) { return 25.0 + 15.0 * std::sin(t / 23.0); }
// The time derivative of speed(): d/dt (25 + 15 sin(t/23)) = 15/23 cos(t/23). The longitudinal
// acceleration therefore matches the speed the GPS reports.
double accel(double t) { return 15.0 / 23.0 * std::cos(t / 23.0); }
// A product of two sines, so the magnitude never exceeds 0.25 rad/s.
double yaw_rate(double t) { return 0.25 * std::sin(t / 11.0) * std::sin(t / 7.0); }

mv::store::Type_Meta car() {
  mv::store::Type_Meta meta;
  meta.set("vehicle_type_is_car", mv::Value(true));
  meta.set("imu_mount_set", mv::Value(true));
  meta.set("is_calib_gyro", mv::Value(true));
  return meta;
}

// GPS groups (processed into "GPS_Dynamics") and calibrated IMU groups of one hour.
const Type_Data& hour_log() {
  // Built once on first use, processing included. Each timed iteration copies it, so the GPS work
  // here is never timed.
  static const Type_Data data = [] {
    const auto n_gps = static_cast<std::size_t>(kMinutes * 60 / kGpsDt);
    std::vector<double> t(n_gps), lat(n_gps), lon(n_gps), kmh(n_gps), compass(n_gps), alt(n_gps, 500.0);
    const mv::geo::LatLon origin{48.137, 11.575};
    double north = 0.0, west = 0.0, yaw = 0.0;
    for (std::size_t i = 0; i < n_gps; ++i) {
      const double ti = static_cast<double>(i) * kGpsDt;
      // Position and heading are taken before the integration step, so sample i describes the
      // state at time ti.
      const mv::geo::LatLon p = mv::geo::project_plane_2_latlon({north, west}, origin);
      t[i] = ti;
      lat[i] = p.lat;
      lon[i] = p.lon;
      kmh[i] = speed(ti) * 3.6;
      // yaw grows toward west, while the compass heading grows the other way, hence the minus
      // sign. The double fmod maps into [0, 360): yaw 0.1 rad gives -5.73°, then +360 gives
      // 354.27°.
      compass[i] = std::fmod(std::fmod(-yaw * mv::geo::FACTOR_rad_2_deg, 360.0) + 360.0, 360.0);
      yaw += yaw_rate(ti) * kGpsDt;
      north += speed(ti) * std::cos(yaw) * kGpsDt;
      west += speed(ti) * std::sin(yaw) * kGpsDt;
    }
    Type_Data d;
    d["GPS_Position"].set("Time", Type_Trace(t));
    d["GPS_Position"].set("Lat", Type_Trace(lat));
    d["GPS_Position"].set("Lon", Type_Trace(lon));
    d["GPS_Speed"].set("Time", Type_Trace(t));
    d["GPS_Speed"].set("Velocity", Type_Trace(kmh));
    d["GPS_Heading"].set("Time", Type_Trace(t));
    d["GPS_Heading"].set("Heading", Type_Trace(compass));
    d["GPS_Altitude"].set("Time", Type_Trace(t));
    d["GPS_Altitude"].set("Altitude", Type_Trace(alt));
    mv::store::Type_Meta meta = car();
    // Pre must run before Create_Group_Dynamics, which leaves "GPS_Dynamics" in d for Process_Nav
    // to read.
    mv::processing::Process_GPS_Pre(d, meta);
    mv::processing::Process_GPS_Create_Group_Dynamics(d, meta);

    const auto n_imu = static_cast<std::size_t>(kMinutes * 60 / kImuDt);
    // Flat ground: AccelZ holds gravity alone, and the zero trace serves as pitch, roll, GyroX and
    // GyroY.
    std::vector<double> ti(n_imu), ax(n_imu), ay(n_imu), az(n_imu, 9.81), zero(n_imu, 0.0), gz(n_imu);
    for (std::size_t i = 0; i < n_imu; ++i) {
      ti[i] = static_cast<double>(i) * kImuDt;
      ax[i] = accel(ti[i]);
      // The lateral acceleration of a turn is speed times yaw rate: 25 m/s at 0.1 rad/s gives 2.5
      // m/s².
      ay[i] = speed(ti[i]) * yaw_rate(ti[i]);
      gz[i] = yaw_rate(ti[i]);
    }
    auto& acc = d["Accelerometer"];
    acc.set("Time", Type_Trace(ti));
    acc.set("AccelX", Type_Trace(ax));
    acc.set("AccelY", Type_Trace(ay));
    acc.set("AccelZ", Type_Trace(az));
    acc.set("Pitch_Angle", Type_Trace(zero));
    acc.set("Roll_Angle", Type_Trace(zero));
    auto& gyro = d["Gyroscope"];
    gyro.set("Time", Type_Trace(ti));
    gyro.set("GyroX", Type_Trace(zero));
    gyro.set("GyroY", Type_Trace(zero));
    gyro.set("GyroZ", Type_Trace(gz));
    return d;
  }();
  return data;
}

void BM_ProcessNav_60min(benchmark::State& state) {
  std::size_t samples = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Process_Nav adds its results to d, so every iteration needs a fresh copy, made outside the
    // timing.
    Type_Data d = hour_log();
    mv::store::Type_Meta meta = car();
    state.ResumeTiming();
    mv::processing::Process_Nav(d, meta);
    state.PauseTiming();
    // The item count is the length of the produced "INS" Time trace, read while timing is paused.
    samples = d.find("INS")->find("Time")->size();
    d = Type_Data();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples));
}
BENCHMARK(BM_ProcessNav_60min)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: INS_Step over the 40 Hz sensor samples, each state kept in a contiguous array.
void BM_NavFloor_PropagationOnly_60min(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(kMinutes * 60 / kInsDt);
  std::vector<mv::processing::NavVec> a(n), g(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * kInsDt;
    // These are the same signals as the IMU groups, but generated directly at 40 Hz, so the floor
    // needs no resampling.
    a[i] = {accel(t), speed(t) * yaw_rate(t), 9.81};
    g[i] = {0.0, 0.0, yaw_rate(t)};
  }
  std::vector<mv::processing::InsState> out(n);
  for (auto _ : state) {
    mv::processing::InsState s;
    // The start state matches the log: speed(0) = 25 m/s heading north at the origin, 500 m up.
    s.v_hor = {speed(0), 0.0, 0.0};
    s.p_geo = {48.137, 11.575, 500.0};
    // There is no earlier sample before the first step, so it gets dt 0. Each returned state feeds
    // the next step and is stored in out.
    for (std::size_t i = 0; i < n; ++i) out[i] = s = mv::processing::INS_Step(i ? kInsDt : 0.0, a[i], g[i], s).state;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_NavFloor_PropagationOnly_60min)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
