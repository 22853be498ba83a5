// Synthetic logger data: a recording day of QDL v6 logs of a vehicle driving a closed
// circuit, the day's event log, and truth.json with the known ground truth of every log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mv::samplegen {

class SamplegenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::filesystem::path out;        // logfiles root; the date folder goes below it
  std::string date = "2024-06-01";  // date string, optionally with "_" and free text
  int logs = 2;
  double minutes = 3.0;
  double rate_imu = 100.0;
  std::uint64_t seed = 1;
  std::string vehicle = "car";  // car | motorcycle
  int version = 6;
  std::optional<std::filesystem::path> dbc_dir;  // default ROOT/../dbc
  int laps = 0;                         // > 0: each log drives this many laps, then stops (the log may run longer)
  double lap_variation = 0.0;           // 0..0.5: each lap up to this fraction slower (per-lap speed factor)
  int loss_lap = 0;                     // --lap-loss LAP,SECONDS: lap LAP (1..laps) loses SECONDS (0..10]
  double loss_seconds = 0.0;            // in its first corner
  bool ev = false;                      // --ev: motor-controller, HV battery and BMS groups
  double gps_outage_start = 0.0;        // --gps-outage START,LENGTH: no GPS fixes from START s after
  double gps_outage_length = 0.0;       // the log's start for LENGTH s (the truth keeps the path)
  double imu_mount_deg[3] = {0, 0, 0};  // --imu-mount ROLL,PITCH,YAW: logger mounting in degrees
};

// Throws SamplegenError for options it cannot honour.
void validate(const Options& o);

// Writes ROOT/DATE/LOGnn.qdl (versions 1-5: LOGnn.TXT), ROOT/DATE/EventLog01.qel, the DBC file
// of the CAN frames and ROOT/truth.json; returns the truth.
nlohmann::json generate_day(const Options& o);

// Parses command-line words (without the program name) into options; throws SamplegenError.
Options parse_args(const std::vector<std::string>& args);

}  // namespace mv::samplegen
