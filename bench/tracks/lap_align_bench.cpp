// Laps compared by distance: 20 laps of 90 s with positions at 40 Hz (3600 each, on a 2 km
// loop with 0.3 m position noise and lap-to-lap pace changes), each turned into distance
// driven and aligned on a 1 m grid with its delta-time against the fastest lap (buffers kept
// between passes, as the service keeps them), against one
// plain linear resampling pass of the same positions (latitude and longitude of every lap onto
// a time grid of as many points).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "data/resample.hpp"
#include "data/type_data.hpp"
#include "geo/geodesy.hpp"
#include "tracks/lap_align.hpp"

namespace {

using mv::data::Type_Data;
using mv::data::Type_Trace;

constexpr std::size_t kLaps = 20;
constexpr double kLapTime = 90.0, kRate = 40.0;
const mv::geo::LatLon kGate{48.137, 11.575};

// One data set per lap, each lap slightly slower or faster and with its own pace along the lap.
const std::vector<Type_Data>& laps() {
  static const std::vector<Type_Data> data = [] {
    std::vector<Type_Data> out;
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::uniform_real_distribution<double> pace(0.97, 1.03);
    for (std::size_t k = 0; k < kLaps; ++k) {
      const double f = pace(rng), wobble = pace(rng) - 1.0;
      const auto n = static_cast<std::size_t>(kLapTime * f * kRate);
      std::vector<double> t(n), lat(n), lon(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(n - 1);
        const double phase = 2 * std::numbers::pi * (u + wobble * std::sin(2 * std::numbers::pi * u));
        const double north = 450.0 * std::sin(phase) + noise(rng);
        const double west = 250.0 * (1.0 - std::cos(phase)) + noise(rng);
        const mv::geo::LatLon p = mv::geo::project_plane_2_latlon({north, west}, kGate);
        t[i] = static_cast<double>(i) / kRate;
        lat[i] = p.lat;
        lon[i] = p.lon;
      }
      Type_Data d;
      d["GPS_Position"].set("Time", Type_Trace(t));
      d["GPS_Position"].set("Lat", Type_Trace(lat));
      d["GPS_Position"].set("Lon", Type_Trace(lon));
      out.push_back(std::move(d));
    }
    return out;
  }();
  return data;
}

const std::vector<double>& trace(const Type_Data& d, const char* name) {
  return d.find("GPS_Position")->find(name)->f64();
}

// As the multi-logdata service does it: the lap buffers and the result are kept from one request
// to the next (every pass still copies the times, measures the distances and aligns all laps).
void BM_LapAlignByDistance20Laps(benchmark::State& state) {
  const auto& data = laps();
  std::size_t points = 0;
  std::vector<mv::tracks::LapPath> paths(data.size());
  mv::tracks::LapDelta r;
  for (auto _ : state) {
    for (std::size_t k = 0; k < data.size(); ++k) {
      const auto& t = trace(data[k], "Time");
      paths[k].time.assign(t.begin(), t.end());
      mv::tracks::path_distance(trace(data[k], "Lat"), trace(data[k], "Lon"), paths[k].distance);
    }
    mv::tracks::lap_delta(paths, {}, r);
    points = r.distance.size();
    benchmark::DoNotOptimize(r.delta.data());
  }
  if (points < 1000) state.SkipWithError("expected a grid along the whole lap");
  state.counters["grid_points"] = static_cast<double>(points);
}
BENCHMARK(BM_LapAlignByDistance20Laps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LapResamplePlainPass20Laps(benchmark::State& state) {
  const auto& data = laps();
  for (auto _ : state) {
    for (const Type_Data& d : data) {
      const auto& t = trace(d, "Time");
      std::vector<double> grid(t.size());
      const double step = (t.back() - t.front()) / static_cast<double>(t.size() - 1);
      for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = t.front() + step * static_cast<double>(i);
      const mv::data::Names names{"Lat", "Lon"};
      auto v = mv::data::Trace_getValues_byTimestamps(d, "GPS_Position", names, grid, "Time", 1.0);
      benchmark::DoNotOptimize(v.data());
    }
  }
}
BENCHMARK(BM_LapResamplePlainPass20Laps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
