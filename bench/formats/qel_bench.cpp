// load_qel throughput on a synthetic event log of one million lines (numbers, text, named
// parts, lists), reported as lines per second; the file read alone is measured beside it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "../bench_floors.hpp"
#include "formats/qel_load.hpp"

namespace {

constexpr int kLines = 1'000'000;

const std::filesystem::path& event_log() {
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() / "mv_bench_eventlog.qel";
    std::ofstream f(p, std::ios::binary);
    for (int i = 0; i < kLines; ++i) {
      const long ms = 1000L + i * 10L;
      switch (i % 5) {
        case 0: f << fmt::format("[{}] bat.volt: {:.3f}\n", ms, 3.5 + (i % 700) * 0.001); break;
        case 1: f << fmt::format("[{}] gps.sat: {}\n", ms, i % 20); break;
        case 2:
          f << fmt::format("[{}] rx: id=x{:03X}, dlc=8, data=[x11, x22, x33, x44, x55, x66, x77, x88]\n", ms,
                           i % 0x7FF);
          break;
        case 3: f << fmt::format("[{}] mode.name: 'recording {}'\n", ms, i % 3); break;
        default: f << fmt::format("{}: nav.state: x{:02X}\n", ms, i % 256); break;
      }
    }
    return p;
  }();
  return path;
}

void BM_load_qel_1M_lines(benchmark::State& state) {
  const auto& p = event_log();
  for (auto _ : state) {
    auto d = mv::formats::load_qel(p);
    benchmark::DoNotOptimize(d);
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_load_qel_1M_lines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the bytes alone into memory already mapped: the floor any loader of this file pays.
void BM_read_event_log_bytes(benchmark::State& state) {
  const auto& p = event_log();
  std::vector<char> mapped(std::filesystem::file_size(p), 1);
  for (auto _ : state) {
    mv::bench::floor_read(p, mapped.data(), mapped.size());
    benchmark::DoNotOptimize(mapped.data());
  }
}
BENCHMARK(BM_read_event_log_bytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
