// Resampling and display downsampling of 10 million samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>

#include "bench_data_sets.hpp"
#include "geo/downsample.hpp"
#include "geo/interpolation.hpp"

namespace {

constexpr std::size_t kTenMillion = 10'000'000;

struct Inputs {
  std::vector<double> x, y, t;
  explicit Inputs(std::size_t n)
      : x(mv::bench::source_times(n)), y(mv::bench::signal(x)), t(mv::bench::target_times(n)) {}
};

// The static is built once on first use and shared by three benchmarks, so the three
// 10-million-element arrays are made outside every timed loop.
const Inputs& inputs() {
  static const Inputs in(kTenMillion);
  return in;
}

// Order 1 onto sorted targets, output allocated per call like numpy.interp does.
void BM_ResampleLinear10M(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    std::vector<double> out = mv::geo::interp_linear(in.x, in.y, in.t);
    benchmark::DoNotOptimize(out.data());
  }
  // Items are iterations times ten million, so the reported rate is samples per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTenMillion));
}
BENCHMARK(BM_ResampleLinear10M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownsampleMinMaxAvg10M(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    auto d = mv::geo::downsample_minmaxavg(in.x, in.y, 3000);
    benchmark::DoNotOptimize(d.y.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTenMillion));
}
BENCHMARK(BM_DownsampleMinMaxAvg10M)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory-bound limit for the downsampler: one pass computing min, max and sum.
void BM_PlainPass10M(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state) {
    // mn starts at +infinity and mx at -infinity, so the first sample sets both.
    double mn = std::numeric_limits<double>::infinity(), mx = -mn, sum = 0.0;
    for (double v : in.y) {
      mn = std::min(mn, v);
      mx = std::max(mx, v);
      sum += v;
    }
    // All three results are kept, so the compiler cannot drop the loop.
    benchmark::DoNotOptimize(mn);
    benchmark::DoNotOptimize(mx);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTenMillion));
}
BENCHMARK(BM_PlainPass10M)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cubic not-a-knot spline through 1 million samples onto as many targets (fit + evaluate).
void BM_ResampleCubic1M(benchmark::State& state) {
  // The 1-million-sample inputs are rebuilt on each run of this function, outside the timed loop,
  // and no item count is set.
  const std::vector<double> x = mv::bench::source_times(1'000'000);
  const std::vector<double> y = mv::bench::signal(x);
  const std::vector<double> t = mv::bench::target_times(1'000'000);
  for (auto _ : state) {
    auto out = mv::geo::interpolate(x, y, t, 3);
    benchmark::DoNotOptimize(out->data());
  }
}
BENCHMARK(BM_ResampleCubic1M)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
