// Window filters over 10 million samples and the search for the best time shift between
// two one-hour recordings. The data come from the formulas of bench_data_sets.hpp, which
// bench/compare.sh rebuilds in NumPy for the peers.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_data_sets.hpp"
#include "data/time_sync.hpp"
#include "geo/smoothing.hpp"

namespace {

constexpr std::size_t kTenMillion = 10'000'000;

const std::vector<double>& signal10M() {
  static const std::vector<double> y = mv::bench::signal(mv::bench::source_times(kTenMillion));
  return y;
}

// Moving average with the window as argument: the time per sample must not grow with it.
void BM_SmoothMovingAvg10M(benchmark::State& state) {
  const auto& y = signal10M();
  for (auto _ : state) {
    std::vector<double> out = mv::geo::smooth_moving_avg(y, state.range(0), false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTenMillion));
}
BENCHMARK(BM_SmoothMovingAvg10M)->Arg(3)->Arg(301)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmoothMedian5_10M(benchmark::State& state) {
  const auto& y = signal10M();
  for (auto _ : state) {
    std::vector<double> out = mv::geo::smooth_median(y, 5);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTenMillion));
}
BENCHMARK(BM_SmoothMedian5_10M)->Unit(benchmark::kMillisecond)->UseRealTime();

// One hour at 100 Hz (360 001 samples); the second recording starts 1.23 s later.
mv::data::Type_Data hour_recording(double delay) {
  const std::vector<double> x = mv::bench::target_times(360'001);
  std::vector<double> t(x.size()), v(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double s = static_cast<double>(i) * 0.01;
    t[i] = s + delay;
    v[i] = 20 + 10 * std::sin(0.05 * s) + 3 * std::sin(0.9 * s) + std::sin(7.0 * s);
  }
  mv::data::Type_Data d;
  d["Basic_Navigation"].set("Time", mv::data::Type_Trace(std::move(t)));
  d["Basic_Navigation"].set("Velocity", mv::data::Type_Trace(std::move(v)));
  return d;
}

// Resampling both onto the 0.01 s grid, scoring 1000 shifts and shifting the second.
void BM_SyncTimeByTrace1h(benchmark::State& state) {
  const mv::data::Type_Data d1 = hour_recording(0.0), d2 = hour_recording(1.23);
  double shift = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mv::data::Type_Data a = d1, b = d2;
    state.ResumeTiming();
    shift = mv::data::Datas_SyncTime_byTrace(a, b);
    benchmark::DoNotOptimize(shift);
  }
  state.counters["shift_s"] = shift;
}
BENCHMARK(BM_SyncTimeByTrace1h)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
