// Time sources: a monotonic millisecond counter that starts at 0 at its first use (ages, periods,
// time-outs) and wall-clock milliseconds since the Unix epoch (records, reports).
#pragma once

#include <chrono>
#include <cstdint>

namespace mv {

inline std::int64_t mono_ms() {
  using namespace std::chrono;
  static const auto t0 = steady_clock::now();
  return duration_cast<milliseconds>(steady_clock::now() - t0).count();
}

inline std::int64_t wall_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace mv
