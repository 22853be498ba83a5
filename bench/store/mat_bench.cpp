// Data-set file store and load: 20 groups x 10 traces x 100 000 doubles (160 MB), against their
// floors: the same bytes written into a new file with the same flushing, or read into memory that
// is already mapped. `mv_bench_store serve` runs one operation per request, so that
// bench/store/mat_compare.py can alternate them run by run with SciPy's savemat/loadmat.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../bench_floors.hpp"
#include "formats/mat5_reader.hpp"
#include "formats/mat_dataset.hpp"

namespace {

namespace fs = std::filesystem;
using mv::bench::cpu_seconds;
using mv::bench::file_bytes;
using mv::bench::floor_read;
using mv::bench::floor_write;
using mv::data::Type_Data;
using mv::data::Type_Trace;

constexpr int GROUPS = 20, TRACES = 10, SAMPLES = 100000;

// Same formula as bench/compare.sh: value = sin(0.001 * k + g + 0.1 * t).
Type_Data make_set() {
  Type_Data d;
  for (int g = 0; g < GROUPS; ++g) {
    auto& grp = d[fmt::format("Group{:02}", g)];
    for (int t = 0; t < TRACES; ++t) {
      std::vector<double> v(SAMPLES);
      for (int k = 0; k < SAMPLES; ++k) v[k] = std::sin(0.001 * k + g + 0.1 * t);
      grp.set(fmt::format("Trace{:02}", t), Type_Trace(std::move(v)));
    }
  }
  return d;
}

const Type_Data& data_set() {
  static const Type_Data d = make_set();
  return d;
}

fs::path bench_dir() {
  fs::path p = fs::temp_directory_path() / ("mv_bench_store_" + std::to_string(::getpid()));
  fs::create_directories(p);
  return p;
}

constexpr std::size_t DATA_BYTES = std::size_t(GROUPS) * TRACES * SAMPLES * sizeof(double);

void BM_MatStore(benchmark::State& state) {
  const auto path = bench_dir() / "store.mat";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(path);  // a new file every time, as the floor writes one
    state.ResumeTiming();
    mv::formats::mat_write_dataset(path, data_set());
  }
  state.SetBytesProcessed(state.iterations() * DATA_BYTES);
}
BENCHMARK(BM_MatStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void mat_load(benchmark::State& state, Type_Data (*read)(const std::filesystem::path&)) {
  const auto path = bench_dir() / "load.mat";
  mv::formats::mat_write_dataset(path, data_set());
  for (auto _ : state) {
    Type_Data d = read(path);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * DATA_BYTES);
}

void BM_MatLoad(benchmark::State& state) { mat_load(state, mv::formats::mat_read_dataset); }
BENCHMARK(BM_MatLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file through the general libmatio path (what files the direct reader declines take).
void BM_MatLoadLibrary(benchmark::State& state) { mat_load(state, mv::formats::mat_read_dataset_library); }
BENCHMARK(BM_MatLoadLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The disk floor of the store (bench_floors.hpp): the very bytes of the stored file.
void BM_RawWrite(benchmark::State& state) {
  const auto dir = bench_dir();
  mv::formats::mat_write_dataset(dir / "load.mat", data_set());
  const std::vector<char> bytes = file_bytes(dir / "load.mat");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(dir / "raw.bin");  // a new file every time, as the store writes one
    state.ResumeTiming();
    floor_write(dir / "raw.bin", bytes);
  }
}
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read floor of the load: the file into memory already mapped.
void BM_RawRead(benchmark::State& state) {
  const auto path = bench_dir() / "load.mat";
  mv::formats::mat_write_dataset(path, data_set());
  std::vector<char> buf(fs::file_size(path), 1);  // written once: its pages are mapped
  for (auto _ : state) {
    floor_read(path, buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// One operation per request line, for comparisons that alternate with another program run by
// run (bench/store/mat_compare.py). The data set is made once. Requests:
//   store PATH | load PATH | load_library PATH | floor_write PATH | floor_read PATH |
//   read_fresh PATH | ping
// floor_write writes as many bytes as the last file stored (its very bytes); floor_read reads
// into a buffer mapped beforehand, read_fresh into new memory (what mapping it costs). Each answer is one JSON line
// {"wall": s, "cpu": s} (cpu: user
// + system seconds of the whole process during the request) or {"error": text}.
int serve() {
  const Type_Data& data = data_set();
  std::vector<char> last_stored, read_buf;
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto space = line.find(' ');
    const std::string op = line.substr(0, space);
    const fs::path path = space == std::string::npos ? fs::path() : fs::path(line.substr(space + 1));
    try {
      if (op == "floor_read" && read_buf.size() < fs::file_size(path))
        read_buf.assign(fs::file_size(path), 1);  // mapped before the timing
      Type_Data loaded;
      const double c0 = cpu_seconds();
      const auto t0 = std::chrono::steady_clock::now();
      if (op == "store") {
        mv::formats::mat_write_dataset(path, data);
      } else if (op == "load") {
        loaded = mv::formats::mat_read_dataset(path);
      } else if (op == "load_library") {
        loaded = mv::formats::mat_read_dataset_library(path);
      } else if (op == "floor_write") {
        if (last_stored.empty()) throw std::runtime_error("floor_write before any store");
        floor_write(path, last_stored);
      } else if (op == "floor_read") {
        floor_read(path, read_buf.data(), read_buf.size());
      } else if (op == "read_fresh") {
        const std::size_t size = fs::file_size(path);
        const std::unique_ptr<char[]> fresh_buf(new char[size]);  // not mapped yet: the read maps it
        floor_read(path, fresh_buf.get(), size);
      } else if (op != "ping") {
        throw std::runtime_error("unknown request " + op);
      }
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const double cpu = cpu_seconds() - c0;
      if ((op == "load" || op == "load_library") && loaded.size() != GROUPS)
        throw std::runtime_error("load incomplete");
      if (op == "store" && last_stored.empty()) last_stored = file_bytes(path);
      std::cout << fmt::format("{{\"wall\": {:.9f}, \"cpu\": {:.9f}}}", wall, cpu) << std::endl;
    } catch (const std::exception& e) {
      std::cout << fmt::format("{{\"error\": \"{}\"}}", e.what()) << std::endl;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "serve") {
    const int rc = serve();
    fs::remove_all(bench_dir());
    return rc;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(bench_dir());
  return 0;
}
