// Writes one synthetic QDL v6 log: the drive is simulated at the IMU rate and every sensor
// samples the same trajectory (IMU, magnetometer, barometer, GPS, battery), with metadata,
// string-log and bytes-log records. Records stream to the file through a small buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "circuit.hpp"

namespace mv::samplegen {

struct LogPlan {
  int lognum = 1;
  int eventlog_num = 1;
  std::uint32_t t0_ms = 0;  // logger clock at the start of the log
  double minutes = 3.0;
  double rate_imu = 100.0;
  bool motorcycle = false;
  std::uint64_t seed = 1;
  int year = 2024, month = 6, day = 1;
  std::int64_t utc_start_ms = 0;  // wall clock (Unix ms) at t0_ms
  double origin_lat = 48.30, origin_lon = 11.60, origin_alt = 520.0;
  std::int32_t device_id = 4711;
  std::string device_name = "Demo Car";
  int laps = 0;                     // > 0: stop after this many laps (the log ends soon after)
  double lap_variation = 0.0;       // each lap's speeds scaled by 1 - lap_variation x U(0, 1)
  int loss_lap = 0;                 // > 0: this lap (from 1) drives its first corner slower ...
  double loss_seconds = 0.0;        // ... by this many seconds at the corner's own pace
  bool ev = false;                  // electric drive groups and battery-management frames (ev_groups.hpp)
  double gps_outage_start = 0.0;    // seconds after t0: the receiver has no fix ...
  double gps_outage_length = 0.0;   // ... for this long (0: never)
  double mount_deg[3] = {0, 0, 0};  // logger mounting roll, pitch, yaw (vehicle = R(mount) x sensor)
};

struct LogOutcome {
  nlohmann::json truth;
  std::vector<std::pair<std::uint32_t, std::string>> events;  // (logger ms, "tag: value")
};

LogOutcome write_log(const std::filesystem::path& file, const LogPlan& plan, const Circuit& circuit);

}  // namespace mv::samplegen
