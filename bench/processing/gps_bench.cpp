// GPS processing of a 60-minute log with GPS at 10 Hz (36 000 samples per GPS group):
// Process_GPS_Pre, then Process_GPS_Create_Group_Dynamics for a motorcycle (144 000 samples
// at 40 Hz). The floor in the same run copies the finished groups once (the memory traffic of
// writing the results); the step time divided by it is the ratio to watch. The steps print
// their progress lines on standard output; --benchmark_out=FILE keeps the results apart.
#include <benchmark/benchmark.h>

#include <cmath>

#include "data/type_data.hpp"
#include "geo/constants.hpp"
#include "geo/geodesy.hpp"
#include "processing/gps_dynamics.hpp"
#include "processing/gps_pre.hpp"

namespace {

using mv::data::Type_Data;
using mv::data::Type_Trace;

constexpr std::size_t kSamples = 36'000;  // 60 min x 60 s x 10 Hz
constexpr double kDt = 0.1;

// A ride on a 3 km loop: straights and bends, speed between 10 and 40 m/s, rolling hills.
// Heading and position follow from integrating speed and yaw rate in the plane.
const Type_Data& one_hour_log() {
  static const Type_Data data = [] {
    std::vector<double> t(kSamples), lat(kSamples), lon(kSamples), kmh(kSamples), compass(kSamples), alt(kSamples),
        hhmmss(kSamples), hour(kSamples), minute(kSamples), second(kSamples);
    const mv::geo::LatLon origin{48.137, 11.575};
    double north = 0.0, west = 0.0, yaw = 0.0;
    for (std::size_t i = 0; i < kSamples; ++i) {
      const double ti = static_cast<double>(i) * kDt;
      const double v = 25.0 + 15.0 * std::sin(ti / 23.0);
      const double yaw_rate = 0.25 * std::sin(ti / 11.0) * std::sin(ti / 7.0);
      yaw += yaw_rate * kDt;
      north += v * std::cos(yaw) * kDt;
      west += v * std::sin(yaw) * kDt;
      const mv::geo::LatLon p = mv::geo::project_plane_2_latlon({north, west}, origin);
      t[i] = ti;
      lat[i] = p.lat;
      lon[i] = p.lon;
      kmh[i] = v * 3.6;
      compass[i] = std::fmod(std::fmod(-yaw * mv::geo::FACTOR_rad_2_deg, 360.0) + 360.0, 360.0);
      alt[i] = 500.0 + 20.0 * std::sin(ti / 120.0);
      const double day_s = 36000.0 + ti;  // from 10:00:00 UTC
      hour[i] = std::floor(day_s / 3600.0);
      minute[i] = std::floor((day_s - hour[i] * 3600.0) / 60.0);
      second[i] = day_s - hour[i] * 3600.0 - minute[i] * 60.0;
      hhmmss[i] = hour[i] * 10000.0 + minute[i] * 100.0 + second[i];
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
    auto& gt = d["GPS_Time"];
    gt.set("Time", Type_Trace(t));
    gt.set("Hour", Type_Trace(hour));
    gt.set("Minutes", Type_Trace(minute));
    gt.set("Seconds", Type_Trace(second));
    gt.set("HHMMSS", Type_Trace(hhmmss));
    d["GPS_Date"].set("Time", Type_Trace(std::vector<double>{0.0}));
    d["GPS_Date"].set("DDMMYY", Type_Trace(std::vector<double>{140626}));
    return d;
  }();
  return data;
}

mv::store::Type_Meta motorcycle() {
  mv::store::Type_Meta meta;
  meta.set("vehicle_type_is_motorcycle", mv::Value(true));
  return meta;
}

// Times `steps` on a fresh copy of the hour log; building and freeing the log are not timed.
template <class Steps> void run_on_hour_log(benchmark::State& state, const char* result_group, Steps steps) {
  for (auto _ : state) {
    state.PauseTiming();
    Type_Data d = one_hour_log();
    mv::store::Type_Meta meta = motorcycle();
    state.ResumeTiming();
    steps(d, meta);
    benchmark::DoNotOptimize(d.find(result_group));
    state.PauseTiming();
    d = Type_Data();
    state.ResumeTiming();
  }
}

void BM_GpsPreAndDynamics_60min(benchmark::State& state) {
  run_on_hour_log(state, "GPS_Dynamics", [](Type_Data& d, mv::store::Type_Meta& meta) {
    mv::processing::Process_GPS_Pre(d, meta);
    mv::processing::Process_GPS_Create_Group_Dynamics(d, meta);
  });
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}
BENCHMARK(BM_GpsPreAndDynamics_60min)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GpsPre_60min(benchmark::State& state) {
  run_on_hour_log(state, "GPS_Position",
                  [](Type_Data& d, mv::store::Type_Meta& meta) { mv::processing::Process_GPS_Pre(d, meta); });
}
BENCHMARK(BM_GpsPre_60min)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: one copy of every group the two steps leave behind.
void BM_GpsFloor_CopyResults_60min(benchmark::State& state) {
  Type_Data done = one_hour_log();
  mv::store::Type_Meta meta = motorcycle();
  mv::processing::Process_GPS_Pre(done, meta);
  mv::processing::Process_GPS_Create_Group_Dynamics(done, meta);
  for (auto _ : state) {
    Type_Data copy = done;
    benchmark::DoNotOptimize(copy.find("GPS_Dynamics"));
  }
}
BENCHMARK(BM_GpsFloor_CopyResults_60min)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
