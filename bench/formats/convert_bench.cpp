// Conversion of a 60-minute QDL v6 log with 400 Hz IMU (ReadLogfile: read, decode, side files,
// CAN step, MAT store) against its physical floor measured in the same run: reading the raw
// file plus writing a MAT file of the same data set. Reported as the counter "ratio".
//
// The sample log is generated once into $TMPDIR/mv_bench_convert (or MV_BENCH_CONVERT names it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "convert/logfile_reader.hpp"
#include "core/syslog.hpp"
#include "formats/mat_dataset.hpp"
#include "formats/qdl_load.hpp"
#include "samplegen.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& convert_sample_log() {
  static const fs::path path = [] {
    if (const char* p = std::getenv("MV_BENCH_CONVERT")) return fs::path(p);
    mv::samplegen::Options o;
    o.out = fs::temp_directory_path() / "mv_bench_convert" / "root";
    o.logs = 1;
    o.minutes = 60;
    o.rate_imu = 400;
    const fs::path file = o.out / o.date / "LOG01.qdl";
    if (!fs::exists(file)) mv::samplegen::generate_day(o);
    return file;
  }();
  return path;
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_ConvertV6VsReadAndStore(benchmark::State& state) {
  const fs::path& file = convert_sample_log();
  const std::string dbc = (file.parent_path().parent_path().parent_path() / "dbc").string();
  const fs::path floor_mat = file.parent_path() / "floor.mat";
  mv::syslogger().setLevel(mv::LogLevel::Error);
  double convert_s = 0, floor_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto data = mv::convert::ReadLogfile(file, {}, {dbc});
    convert_s += seconds_since(t0);
    if (!data) state.SkipWithError("conversion failed");
    t0 = Clock::now();
    const auto raw = mv::formats::qdl_read_file(file);
    benchmark::DoNotOptimize(raw.data());
    mv::formats::mat_write_dataset(floor_mat, *data);
    floor_s += seconds_since(t0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["convert_s"] = convert_s / n;
  state.counters["read_store_s"] = floor_s / n;
  state.counters["ratio"] = convert_s / floor_s;
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_ConvertV6VsReadAndStore)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
