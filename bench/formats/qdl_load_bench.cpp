// Direct loading of a 60-minute QDL v6 log with 400 Hz IMU, measured against reading the
// same file into memory already mapped in the same run (the read floor, bench_floors.hpp), and its peak memory measured
// in a fresh child process (this binary run with --peak-rss FILE) relative to the file size. The incremental loader
// (chunks as they arrive) is measured against the whole-buffer load of the same bytes in the same run, as a ratio of
// medians.
//
// The sample log is generated once into $TMPDIR/mv_bench_qdl (or MV_BENCH_QDL names a file).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../bench_floors.hpp"
#include "core/syslog.hpp"
#include "formats/qdl_convert.hpp"
#include "formats/qdl_load.hpp"
#include "samplegen.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& sample_log() {
  static const fs::path path = [] {
    if (const char* p = std::getenv("MV_BENCH_QDL")) return fs::path(p);
    mv::samplegen::Options o;
    o.out = fs::temp_directory_path() / "mv_bench_qdl";
    o.date = "2024-06-01";
    o.logs = 1;
    o.minutes = 60;
    o.rate_imu = 400;
    o.seed = 1;
    const fs::path file = o.out / o.date / "LOG01.qdl";
    if (!fs::exists(file)) mv::samplegen::generate_day(o);
    return file;
  }();
  return path;
}

std::size_t count_records(std::span<const std::uint8_t> buf) {
  std::size_t n = 0;
  mv::formats::qdl_scan<false>(buf, {}, [&](const mv::formats::QdlExtract&) { ++n; });
  return n;
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Reading the file into mapped memory vs load_qdl (read + convert + data set), alternating in
// every iteration.
void BM_LoadQdlVsRead(benchmark::State& state) {
  const fs::path& file = sample_log();
  const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
  const std::size_t records = count_records(mv::formats::qdl_read_file(file));
  std::vector<char> mapped(fs::file_size(file), 1);
  double read_s = 0, load_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    mv::bench::floor_read(file, mapped.data(), mapped.size());
    benchmark::DoNotOptimize(mapped.data());
    read_s += seconds_since(t0);
    t0 = Clock::now();
    auto data = mv::formats::load_qdl(file);
    benchmark::DoNotOptimize(data);
    load_s += seconds_since(t0);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["file_MB"] = mb;
  state.counters["records"] = static_cast<double>(records);
  state.counters["read_s"] = read_s / n;
  state.counters["load_s"] = load_s / n;
  state.counters["load_MB_per_s"] = mb * n / load_s;
  state.counters["load_records_per_s"] = static_cast<double>(records) * n / load_s;
  state.counters["load_over_read"] = load_s / read_s;
}
BENCHMARK(BM_LoadQdlVsRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// Decoding and building the data set from memory only (no file I/O).
void BM_BuildDataFromMemory(benchmark::State& state) {
  const auto buf = mv::formats::qdl_read_file(sample_log());
  const std::size_t records = count_records(buf);
  for (auto _ : state) {
    auto data = mv::formats::qdl_build_data(buf);
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(buf.size()) * state.iterations());
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildDataFromMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

// The raw per-tag lists of convert_qdl_v6 (Values per sample; the general-purpose path).
void BM_ConvertRawLists(benchmark::State& state) {
  const auto buf = mv::formats::qdl_read_file(sample_log());
  for (auto _ : state) {
    mv::formats::QdlRawData raw;
    mv::formats::convert_qdl_v6(buf, raw);
    benchmark::DoNotOptimize(raw);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(buf.size()) * state.iterations());
}
BENCHMARK(BM_ConvertRawLists)->Unit(benchmark::kMillisecond)->Iterations(2);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The data set from the file read in chunks of `chunk` bytes and fed as they come.
mv::data::Type_Data stream_load_file(const fs::path& file, std::size_t chunk) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return {};
  std::vector<std::uint8_t> buf(chunk);
  mv::formats::QdlStreamLoader loader;
  std::size_t got = 0;
  while ((got = std::fread(buf.data(), 1, buf.size(), f.get())) > 0) loader.feed({buf.data(), got});
  return loader.finish();
}

// Incremental loading from memory in chunks of range(0) bytes vs qdl_build_data of the whole
// buffer, alternating in every iteration: stream_over_whole is the ratio of the medians.
void BM_StreamVsWholeBuffer(benchmark::State& state) {
  const auto buf = mv::formats::qdl_read_file(sample_log());
  const auto chunk = static_cast<std::size_t>(state.range(0));
  std::vector<double> whole_s, stream_s;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto whole = mv::formats::qdl_build_data(buf);
    benchmark::DoNotOptimize(whole);
    whole_s.push_back(seconds_since(t0));
    whole = {};
    t0 = Clock::now();
    mv::formats::QdlStreamLoader loader;
    for (std::size_t at = 0; at < buf.size(); at += chunk)
      loader.feed(std::span(buf).subspan(at, std::min(chunk, buf.size() - at)));
    auto streamed = loader.finish();
    benchmark::DoNotOptimize(streamed);
    stream_s.push_back(seconds_since(t0));
  }
  state.counters["whole_s"] = median(whole_s);
  state.counters["stream_s"] = median(stream_s);
  state.counters["stream_over_whole"] = median(stream_s) / median(whole_s);
}
BENCHMARK(BM_StreamVsWholeBuffer)->Arg(4096)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(7);

// The record readers alone (every record's tag summed): QdlRecordReader in chunks of range(0)
// bytes vs the whole-buffer loop, alternating; reader_over_scan is the ratio of the medians.
void BM_RecordReaderVsScan(benchmark::State& state) {
  const auto buf = mv::formats::qdl_read_file(sample_log());
  const auto chunk = static_cast<std::size_t>(state.range(0));
  std::vector<double> scan_s, reader_s;
  std::uint64_t sum_scan = 0, sum_reader = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    mv::formats::qdl_scan<true>(buf, {}, [&](const mv::formats::QdlExtract& r) { sum_scan += r.record[5]; });
    scan_s.push_back(seconds_since(t0));
    t0 = Clock::now();
    mv::formats::QdlRecordReader reader;
    auto add = [&](const mv::formats::QdlExtract& r) { sum_reader += r.record[5]; };
    for (std::size_t at = 0; at < buf.size(); at += chunk)
      reader.feed(std::span(buf).subspan(at, std::min(chunk, buf.size() - at)), add);
    reader.finish(add);
    reader_s.push_back(seconds_since(t0));
  }
  if (sum_scan != sum_reader) state.SkipWithError("the readers disagree");
  state.counters["scan_s"] = median(scan_s);
  state.counters["reader_s"] = median(reader_s);
  state.counters["reader_over_scan"] = median(reader_s) / median(scan_s);
}
BENCHMARK(BM_RecordReaderVsScan)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(9);

// The same from the file: read in 1 MiB chunks and fed vs load_qdl (whole file, then build).
void BM_StreamFileVsLoadQdl(benchmark::State& state) {
  const fs::path& file = sample_log();
  std::vector<double> load_s, stream_s;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto whole = mv::formats::load_qdl(file);
    benchmark::DoNotOptimize(whole);
    load_s.push_back(seconds_since(t0));
    whole = {};
    t0 = Clock::now();
    auto streamed = stream_load_file(file, std::size_t{1} << 20);
    benchmark::DoNotOptimize(streamed);
    stream_s.push_back(seconds_since(t0));
  }
  state.counters["load_s"] = median(load_s);
  state.counters["stream_s"] = median(stream_s);
  state.counters["stream_over_load"] = median(stream_s) / median(load_s);
}
BENCHMARK(BM_StreamFileVsLoadQdl)->Unit(benchmark::kMillisecond)->Iterations(5);

// Peak resident memory (VmHWM of the child's own address space; getrusage's ru_maxrss would
// carry over the parent's size across fork/exec) of a child running one load, or nothing.
long child_max_rss_kb(const char* mode, const fs::path& file) {
  const fs::path report = fs::temp_directory_path() / ("mv_bench_qdl_hwm_" + std::to_string(::getpid()));
  std::string self = fs::read_symlink("/proc/self/exe").string(), f = file.string(), r = report.string();
  char* argv[] = {self.data(), const_cast<char*>(mode), f.data(), r.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  long kb = -1;
  if (std::FILE* in = std::fopen(r.c_str(), "r")) {
    if (std::fscanf(in, "%ld", &kb) != 1) kb = -1;
    std::fclose(in);
  }
  fs::remove(report);
  return kb;
}

// Writes the VmHWM of this process (kB) to the file.
int report_hwm(const char* path) {
  std::FILE* st = std::fopen("/proc/self/status", "r");
  if (!st) return 1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, st))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(st);
  std::FILE* out = std::fopen(path, "w");
  if (!out) return 1;
  std::fprintf(out, "%ld\n", kb);
  return std::fclose(out) == 0 && kb > 0 ? 0 : 1;
}

void BM_PeakMemoryOverFileSize(benchmark::State& state) {
  const fs::path& file = sample_log();
  const double file_kb = static_cast<double>(fs::file_size(file)) / 1024.0;
  long load_kb = 0, idle_kb = 0, stream_kb = 0;
  for (auto _ : state) {
    load_kb = child_max_rss_kb("--peak-rss", file);
    idle_kb = child_max_rss_kb("--peak-rss-idle", file);
    stream_kb = child_max_rss_kb("--peak-rss-stream", file);
  }
  state.counters["peak_MB"] = static_cast<double>(load_kb) / 1024.0;
  state.counters["stream_peak_MB"] = static_cast<double>(stream_kb) / 1024.0;
  state.counters["stream_peak_over_file"] = static_cast<double>(stream_kb) / file_kb;
  state.counters["idle_process_MB"] = static_cast<double>(idle_kb) / 1024.0;
  state.counters["peak_over_file"] = static_cast<double>(load_kb) / file_kb;
  state.counters["peak_minus_idle_over_file"] = static_cast<double>(load_kb - idle_kb) / file_kb;
}
BENCHMARK(BM_PeakMemoryOverFileSize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  mv::syslogger().setLevel(mv::LogLevel::Error);
  if (argc == 4 && std::strcmp(argv[1], "--peak-rss") == 0) {
    auto data = mv::formats::load_qdl(argv[2]);
    return data.empty() ? 1 : report_hwm(argv[3]);
  }
  if (argc == 4 && std::strcmp(argv[1], "--peak-rss-idle") == 0) return report_hwm(argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--peak-rss-stream") == 0) {
    auto data = stream_load_file(argv[2], std::size_t{1} << 20);
    return data.empty() ? 1 : report_hwm(argv[3]);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
