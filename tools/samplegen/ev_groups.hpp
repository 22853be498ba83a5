// The electric drive of an --ev log: motor-controller records ("DMC_Motor", "DMC_Status"), the
// high-voltage battery ("HV_Battery") and CAN frames of a two-sided battery-management system,
// with the DBC file that decodes them. The drive follows the simulated vehicle; one battery
// current sample overflows the logger's 16-bit range and one cell voltage reading is out of
// range, both recorded in the truth.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "formats/qdl_encode.hpp"

namespace mv::samplegen {

inline constexpr const char* SAMPLEGEN_EV_DBC_NAME = "morvane_ev.dbc";

// Battery-management CAN identifiers.
inline constexpr std::uint32_t CAN_ID_BMS_L_STATUS = 0x300;
inline constexpr std::uint32_t CAN_ID_BMS_R_STATUS = 0x301;
inline constexpr std::uint32_t CAN_ID_BMS_L_CELL = 0x310;
inline constexpr std::uint32_t CAN_ID_BMS_R_CELL = 0x311;
inline constexpr std::uint32_t CAN_ID_BMS_TEMP = 0x320;

class EvGroups {
 public:
  // A record and the data-set group it counts for.
  using Emit = std::function<void(const formats::QdlBytes& record, const char* group)>;

  // t_total: the log's length in seconds; the overflow and the cell fault fall inside it.
  EvGroups(double t_total, std::uint64_t seed);
  // Called every simulation step: t seconds since the log start at logger time ms, with the
  // vehicle's speed (m/s) and longitudinal acceleration (m/s2). Emits what is due.
  void step(double t, std::uint32_t ms, double v, double a_long, const Emit& emit);
  // Truth of the drive: the overflow sample, the cell fault, limit counts, charge drawn.
  nlohmann::json truth() const;

 private:
  void motor_and_battery(double t, std::uint32_t ms, double v, double a_long, const Emit& emit);
  void bms(double t, std::uint32_t ms, const Emit& emit);

  double t_overflow_, t_cell_fault_;
  std::mt19937_64 rng_;
  std::int64_t next_motor_ms_ = 0, next_bms_ms_ = 0;
  double charge_as_ = 0.0, last_current_ = 0.0, last_t_ = 0.0, last_voltage_ = 0.0;
  bool overflow_written_ = false, cell_fault_written_ = false;
  double overflow_time_ = -1.0, cell_fault_time_ = -1.0;
  std::int64_t ppos_limited_ = 0, motor_samples_ = 0;
};

// Writes the DBC file of the battery-management frames into the folder.
void write_ev_dbc(const std::filesystem::path& folder);

}  // namespace mv::samplegen
