// Inertial processing of a 60-minute log with the IMU at 400 Hz (1.44 M samples per axis,
// magnetometer at 50 Hz), logged as single-precision floats like converted logs hold them:
// Process_AGM_Pre alone, then with Process_AGM for a car and for a motorcycle. The floor in the
// same run converts the nine axes into double arrays kept alive (the least the steps must
// produce); the step time divided by it is the ratio to watch. Where page faults are dear the
// steps' time is mostly first touches of fresh result memory, which the floor, reusing its
// memory from the second iteration on, does not pay: compare with MALLOC_MMAP_THRESHOLD_ and
// MALLOC_TRIM_THRESHOLD_ set high to see the computing alone.
#include <benchmark/benchmark.h>

#include <cmath>

#include "data/type_data.hpp"
#include "processing/imu_agm.hpp"
#include "processing/imu_pre.hpp"

namespace {

using mv::data::Type_Data;
using mv::data::Type_Group;
using mv::data::Type_Trace;

constexpr double kMinutes = 60;

Type_Group sensor(const char* prefix, double rate, double scale) {
  const auto n = static_cast<std::size_t>(kMinutes * 60 * rate);
  std::vector<double> t(n);
  std::vector<float> x(n), y(n), z(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(i) / rate;
    const double s = std::sin(t[i] * 0.05);
    x[i] = static_cast<float>(scale * 0.1 * s);
    y[i] = static_cast<float>(scale * 0.2 * std::cos(t[i] * 0.05));
    z[i] = static_cast<float>(scale * (1.0 + 0.01 * s));
  }
  Type_Group g;
  const std::string p(prefix);
  g.set("Time", Type_Trace(std::move(t)));
  g.set(p + "X", Type_Trace(std::move(x)));
  g.set(p + "Y", Type_Trace(std::move(y)));
  g.set(p + "Z", Type_Trace(std::move(z)));
  return g;
}

const Type_Data& one_hour_imu() {
  static const Type_Data d = [] {
    Type_Data data;
    data.set("Accelerometer", sensor("Accel", 400, 1.0));
    data.set("Gyroscope", sensor("Gyro", 400, 20.0));
    data.set("Magnetometer", sensor("Mag", 50, 1.0));
    return data;
  }();
  return d;
}

void run_steps(benchmark::State& state, bool motorcycle, bool pre_only = false) {
  const Type_Data& src = one_hour_imu();
  for (auto _ : state) {
    state.PauseTiming();
    Type_Data d = src;
    mv::store::Type_Meta meta;
    meta.set("datestring", "2024-06-01");
    meta.set("vehicle_type_is_motorcycle", motorcycle);
    meta.set("imu_mount_yaw", 2.0);
    state.ResumeTiming();
    mv::processing::Process_AGM_Pre(d, meta);
    if (!pre_only) mv::processing::Process_AGM(d, meta);
    benchmark::DoNotOptimize(d);
    state.PauseTiming();
    d = {};  // freeing is not part of the steps
    state.ResumeTiming();
  }
}
void BM_ImuPre(benchmark::State& state) { run_steps(state, false, true); }
void BM_ImuStepsCar(benchmark::State& state) { run_steps(state, false); }
void BM_ImuStepsMotorcycle(benchmark::State& state) { run_steps(state, true); }

void BM_ImuFloorToDouble(benchmark::State& state) {
  const Type_Data& src = one_hour_imu();
  for (auto _ : state) {
    std::vector<std::vector<double>> kept;  // alive until the end, as the steps' results are
    for (const auto& [name, g] : src)
      for (const auto& [trace, t] : g)
        if (trace != "Time") kept.push_back(t.to_doubles());
    benchmark::DoNotOptimize(kept.data());
    state.PauseTiming();
    kept = {};
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ImuPre)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ImuStepsCar)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ImuStepsMotorcycle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ImuFloorToDouble)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
