// FindLaps on a 60-minute log with GPS at 10 Hz (36 000 positions, 40 laps of 88 s on a
// loop with 0.3 m position noise), against one plain pass over the same positions (the
// distance of each to gate A and the smallest of them), the floor any lap finder pays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "data/type_data.hpp"
#include "geo/geodesy.hpp"
#include "tracks/lap_finder.hpp"

namespace {

using mv::data::Type_Data;
using mv::data::Type_Trace;

constexpr std::size_t kSamples = 36'000;
constexpr double kLap = 88.0;  // seconds; gate A first passed 20 s in
const mv::geo::LatLon kGate{48.137, 11.575};

// A stadium-like loop through the gate (an ellipse 600 m x 300 m), driven at varying speed.
Type_Data& one_hour_log() {
  static Type_Data data = [] {
    std::vector<double> t(kSamples), lat(kSamples), lon(kSamples);
    std::mt19937_64 rng(3);
    std::normal_distribution<double> noise(0.0, 0.3);
    for (std::size_t i = 0; i < kSamples; ++i) {
      const double ti = static_cast<double>(i) * 0.1;
      const double u = (ti - 20.0) / kLap;
      const double phase = 2 * std::numbers::pi * (u + 0.05 * std::sin(2 * std::numbers::pi * u));
      const double north = 600.0 * std::sin(phase) + noise(rng);
      const double west = 300.0 * (1.0 - std::cos(phase)) + noise(rng);
      const mv::geo::LatLon p = mv::geo::project_plane_2_latlon({north, west}, kGate);
      t[i] = 100.0 + ti;
      lat[i] = p.lat;
      lon[i] = p.lon;
    }
    Type_Data d;
    d["GPS_Position"].set("Time", Type_Trace(t));
    d["GPS_Position"].set("Lat", Type_Trace(lat));
    d["GPS_Position"].set("Lon", Type_Trace(lon));
    return d;
  }();
  return data;
}

void BM_FindLaps60min(benchmark::State& state) {
  Type_Data& d = one_hour_log();
  std::size_t laps = 0;
  for (auto _ : state) {
    laps = mv::tracks::FindLaps(d, kGate).size();
    benchmark::DoNotOptimize(laps);
  }
  if (laps != 40) state.SkipWithError("expected 40 laps");
}
BENCHMARK(BM_FindLaps60min)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PositionsPlainPass60min(benchmark::State& state) {
  const Type_Data& d = one_hour_log();
  const auto& lat = d.find("GPS_Position")->find("Lat")->f64();
  const auto& lon = d.find("GPS_Position")->find("Lon")->f64();
  for (auto _ : state) {
    double best = INFINITY;
    for (std::size_t i = 0; i < lat.size(); ++i) best = std::min(best, mv::geo::geo_distance({lat[i], lon[i]}, kGate));
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_PositionsPlainPass60min)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
