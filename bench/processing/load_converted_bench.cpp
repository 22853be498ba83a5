// Loading a converted log (LOGnn.mat) into memory: the reference the processing steps are
// measured against (bench/processing/process_60min.sh). The file is named by the environment
// variable MV_BENCH_CONVERTED; without it the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "store/datafile.hpp"

namespace {

void BM_LoadConverted(benchmark::State& state) {
  const char* path = std::getenv("MV_BENCH_CONVERTED");
  if (!path || !*path) {
    state.SkipWithError("set MV_BENCH_CONVERTED to a converted LOGnn.mat");
    return;
  }
  std::size_t groups = 0;
  for (auto _ : state) {
    const mv::data::Type_Data d = mv::store::load_mat(path);
    groups = d.size();
    benchmark::DoNotOptimize(groups);
  }
  state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_LoadConverted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
