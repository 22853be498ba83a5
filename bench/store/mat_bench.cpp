// Data-set file store and load: 20 groups x 10 traces x 100 000 doubles (160 MB), against the
// same bytes written (and flushed) or read with one system call. bench/compare.sh compares the
// same data set with SciPy's savemat/loadmat.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "formats/mat5_reader.hpp"
#include "formats/mat_dataset.hpp"

namespace {

namespace fs = std::filesystem;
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
  for (auto _ : state) mv::formats::mat_write_dataset(path, data_set());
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

// The disk limit: the file's size written with one write() and flushed, as the store does.
void BM_RawWrite(benchmark::State& state) {
  const auto path = bench_dir() / "raw.bin";
  std::vector<char> buf(DATA_BYTES + 128 * 1024, 1);  // data plus the file's headers
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t off = 0;
    while (off < buf.size()) off += static_cast<std::size_t>(::write(fd, buf.data() + off, buf.size() - off));
    ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read limit: the whole file read with one read() into a fresh buffer.
void BM_RawRead(benchmark::State& state) {
  const auto path = bench_dir() / "load.mat";
  mv::formats::mat_write_dataset(path, data_set());
  const std::size_t size = fs::file_size(path);
  for (auto _ : state) {
    std::vector<char> buf(size);
    int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t off = 0;
    while (off < size) off += static_cast<std::size_t>(::read(fd, buf.data() + off, size - off));
    ::close(fd);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(bench_dir());
  return 0;
}
