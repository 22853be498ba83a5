// Chart data: getPlotData on groups of 100 000 and 10 million samples. Interpolating to 3000
// points should not grow with the group (index ranges, no copies); the min/max/avg overview
// is compared with one plain pass over the same samples (the memory limit).
#include <benchmark/benchmark.h>

#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <map>

#include "store/plot_data.hpp"

namespace {

using mv::data::Type_Data;
using mv::data::Type_Group;
using mv::data::Type_Trace;

const Type_Data& dataset(std::size_t n) {
  static std::map<std::size_t, Type_Data> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  std::vector<double> t(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(i) * 0.001;
    y[i] = std::sin(0.7 * t[i]) + 0.1 * std::cos(13.0 * t[i]);
  }
  Type_Group g;
  g.set("Time", Type_Trace(std::move(t)));
  g.set("y", Type_Trace(std::move(y)));
  Type_Data d;
  d.set("G", std::move(g));
  return cache.emplace(n, std::move(d)).first->second;
}

mv::store::PlotRequest request(int mode) {
  mv::store::PlotRequest rq;
  rq.group = "G";
  rq.x_trace = "Time";
  rq.y_traces = {"y"};
  rq.sample_count = 3000;
  rq.sample_mode = mode;
  return rq;
}

void BM_PlotInterpolate(benchmark::State& st) {
  const Type_Data& d = dataset(static_cast<std::size_t>(st.range(0)));
  const auto rq = request(mv::store::SAMPLE_MODE_INTERPOLATE);
  for (auto _ : st) benchmark::DoNotOptimize(mv::store::get_plot_data(d, rq));
}
BENCHMARK(BM_PlotInterpolate)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

void BM_PlotMinMaxAvg10M(benchmark::State& st) {
  const Type_Data& d = dataset(10'000'000);
  auto rq = request(mv::store::SAMPLE_MODE_MINMAXAVG);
  if (st.range(0) > 0) {  // a 1% window in the middle of the group
    rq.t_start = 5000.0;
    rq.t_end = 5100.0;
  }
  for (auto _ : st) benchmark::DoNotOptimize(mv::store::get_plot_data(d, rq));
}
BENCHMARK(BM_PlotMinMaxAvg10M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One plain pass (min, max, sum) over the same samples.
void BM_PlainPass10M(benchmark::State& st) {
  const auto& y = dataset(10'000'000).find("G")->find("y")->f64();
  for (auto _ : st) {
    double lo = INFINITY, hi = -INFINITY, sum = 0;
    for (const double v : y) {
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
      sum += v;
    }
    benchmark::DoNotOptimize(lo + hi + sum);
  }
}
BENCHMARK(BM_PlainPass10M)->Unit(benchmark::kMillisecond);

// The same pass with independent vector accumulators: the plain pass above is bound by the
// latency of its single sum (one addition per sample in sequence); this one is bound by memory
// bandwidth, the real floor for anything that reads every sample once.
void BM_MemoryPass10M(benchmark::State& st) {
  const auto& y = dataset(10'000'000).find("G")->find("y")->f64();
  for (auto _ : st) {
    double r = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    __m128d lo0 = _mm_set1_pd(INFINITY), lo1 = lo0, hi0 = _mm_set1_pd(-INFINITY), hi1 = hi0;
    __m128d s0 = _mm_setzero_pd(), s1 = s0;
    for (; i + 4 <= y.size(); i += 4) {
      const __m128d a = _mm_loadu_pd(&y[i]), b = _mm_loadu_pd(&y[i + 2]);
      lo0 = _mm_min_pd(a, lo0), lo1 = _mm_min_pd(b, lo1);
      hi0 = _mm_max_pd(a, hi0), hi1 = _mm_max_pd(b, hi1);
      s0 = _mm_add_pd(s0, a), s1 = _mm_add_pd(s1, b);
    }
    double v[2];
    _mm_storeu_pd(v, _mm_add_pd(_mm_add_pd(_mm_min_pd(lo0, lo1), _mm_max_pd(hi0, hi1)), _mm_add_pd(s0, s1)));
    r = v[0] + v[1];
#endif
    for (; i < y.size(); ++i) r += y[i];
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MemoryPass10M)->Unit(benchmark::kMillisecond);

}  // namespace
