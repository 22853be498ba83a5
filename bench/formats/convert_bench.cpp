// Conversion of a 60-minute QDL v6 log with 400 Hz IMU (ReadLogfile: read, decode, side files,
// CAN step, MAT store) against its floor, the two in turn within each iteration: the raw file
// read into memory already mapped, plus every file the conversion writes, its very bytes,
// written into new files with the store's flushing (bench_floors.hpp). Before each side the
// earlier outputs are removed and the disk synced (untimed), so both write new files.
// Counters per iteration: convert_wall / convert_cpu and floor_wall / floor_cpu (seconds; cpu =
// user + system of the process), read by bench/formats/convert_compare.py.
//
// The sample log is generated once into $TMPDIR/mv_bench_convert (or MV_BENCH_CONVERT names it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../bench_floors.hpp"
#include "convert/logfile_reader.hpp"
#include "core/syslog.hpp"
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

// Files in the raw log's folder other than the raw log itself: what a conversion wrote.
std::vector<fs::path> outputs(const fs::path& raw) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(raw.parent_path()))
    if (e.path() != raw) out.push_back(e.path());
  return out;
}

void remove_and_sync(const std::vector<fs::path>& paths) {
  for (const auto& p : paths) fs::remove_all(p);
  ::sync();
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_ConvertV6VsFloor(benchmark::State& state) {
  const fs::path& file = convert_sample_log();
  const std::string dbc = (file.parent_path().parent_path().parent_path() / "dbc").string();
  const fs::path floor_dir = file.parent_path().parent_path() / "floor_out";
  mv::syslogger().setLevel(mv::LogLevel::Error);

  // One untimed conversion learns the outputs and their bytes; the raw file is then in the page cache.
  remove_and_sync(outputs(file));
  if (!mv::convert::ReadLogfile(file, {}, {dbc})) {
    state.SkipWithError("conversion failed");
    return;
  }
  std::vector<std::pair<std::string, std::vector<char>>> written;
  for (const auto& p : outputs(file))
    if (fs::is_regular_file(p)) written.emplace_back(p.filename().string(), mv::bench::file_bytes(p));
  std::vector<char> raw(fs::file_size(file), 1);  // mapped before the timing
  fs::create_directories(floor_dir);

  double convert_wall = 0, convert_cpu = 0, floor_wall = 0, floor_cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    remove_and_sync(outputs(file));
    state.ResumeTiming();
    double c0 = mv::bench::cpu_seconds();
    auto t0 = Clock::now();
    const auto data = mv::convert::ReadLogfile(file, {}, {dbc});
    convert_wall += seconds_since(t0);
    convert_cpu += mv::bench::cpu_seconds() - c0;
    if (!data) state.SkipWithError("conversion failed");

    state.PauseTiming();
    remove_and_sync({floor_dir});
    fs::create_directories(floor_dir);
    state.ResumeTiming();
    c0 = mv::bench::cpu_seconds();
    t0 = Clock::now();
    mv::bench::floor_read(file, raw.data(), raw.size());
    for (const auto& [name, bytes] : written) mv::bench::floor_write(floor_dir / name, bytes);
    floor_wall += seconds_since(t0);
    floor_cpu += mv::bench::cpu_seconds() - c0;
  }
  fs::remove_all(floor_dir);
  const double n = static_cast<double>(state.iterations());
  state.counters["convert_wall"] = convert_wall / n;
  state.counters["convert_cpu"] = convert_cpu / n;
  state.counters["floor_wall"] = floor_wall / n;
  state.counters["floor_cpu"] = floor_cpu / n;
  state.counters["files"] = static_cast<double>(written.size());
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_ConvertV6VsFloor)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
