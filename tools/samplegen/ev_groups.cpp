/*
 * Simulates an electric drive alongside the vehicle and turns it into log records and CAN frames.
 * step() is called every simulation step and runs motor_and_battery() at 10 Hz and bms() at 1 Hz,
 * both passing finished records with their group name to the Emit callback. motor_and_battery()
 * integrates the charge drawn and keeps the last terminal voltage, which bms() uses for cell
 * voltages and thermistor warming. The single current overflow and cell fault are reported by
 * truth(), and write_ev_dbc() writes the DBC that decodes the BMS frames.
 */
#include "ev_groups.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>

#include <fmt/format.h>

#include "formats/qdl_types.hpp"
#include "samplegen.hpp"

namespace mv::samplegen {

namespace {

// Vehicle and drive train.
constexpr double kMass = 1500.0, kDragArea = 0.7 * 1.2 / 2, kRoll = 0.012, kG = 9.80665;
constexpr double kWheelRadius = 0.31, kGearRatio = 9.0, kTorquePerAmp = 0.5;
constexpr double kEffDrive = 0.92, kEffRegen = 0.9;
constexpr double kPowerMaxW = 90000.0, kPowerMinW = -40000.0;  // controller limits
// Battery: 96 cells in series, 100 Ah, internal resistance; 4 cells per side are reported.
constexpr double kCapacityAs = 100.0 * 3600.0, kSoCStart = 0.9, kRi = 0.05;
constexpr int kCells = 96, kCellsReported = 4;
// The logger stores the controller's battery current as 16-bit at 0.01 A: above 327.67 A it
// wraps into negative values.
constexpr double kCurrentWrap = 655.35, kOverflowCurrent = 355.35;
constexpr double kCellFaultVolt = 6.2;
constexpr int kCellFaultId = 3;

constexpr const char* GROUP_CAN = "CAN_MSGs";

double open_circuit_voltage(double soc) { return kCells * (3.4 + 0.8 * soc); }

formats::QdlBytes can_frame(std::uint32_t id, std::array<std::uint8_t, 8> payload, std::uint32_t ms) {
  return formats::logformat_encode_can_msg(formats::TAG_CAN_MSG, id, payload, ms);
}

// ID byte, then a signed 16-bit value (Intel order).
std::array<std::uint8_t, 8> id_i16(int id, double scaled) {
  // Rounds, clamps to the signed 16-bit range and sends the low byte first; e.g. 6.2 V scaled to
  // 6200 is 0x1838, sent as bytes 0x38, 0x18 after the ID.
  const auto raw =
      static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(std::lround(scaled), -32768L, 32767L)));
  return {static_cast<std::uint8_t>(id),
          static_cast<std::uint8_t>(raw & 0xFF),
          static_cast<std::uint8_t>(raw >> 8),
          0,
          0,
          0,
          0,
          0};
}

}  // namespace

// The overflow is due at 40 % and the cell fault at 60 % of the log's length.
EvGroups::EvGroups(double t_total, std::uint64_t seed)
    : t_overflow_(0.4 * t_total), t_cell_fault_(0.6 * t_total), rng_(seed * 104729ULL + 17) {}

void EvGroups::step(double t, std::uint32_t ms, double v, double a_long, const Emit& emit) {
  const auto rel_ms = static_cast<std::int64_t>(std::llround(t * 1000.0));
  // Each call emits at most one sample of each kind; the due times advance in fixed steps rather
  // than jumping to the current time, so the average rate holds even when the step spacing does
  // not divide 100 ms.
  if (rel_ms >= next_motor_ms_) {  // 10 Hz
    next_motor_ms_ += 100;
    motor_and_battery(t, ms, v, a_long, emit);
  }
  if (rel_ms >= next_bms_ms_) {  // 1 Hz
    next_bms_ms_ += 1000;
    bms(t, ms, emit);
  }
}

void EvGroups::motor_and_battery(double t, std::uint32_t ms, double v, double a_long, const Emit& emit) {
  std::normal_distribution<double> nd(0.0, 1.0);
  // Inertia plus drag on v squared plus rolling resistance, the last only while moving; driving
  // power is divided by the efficiency and regenerated power multiplied by it, so losses always
  // cost battery energy.
  const double force = kMass * a_long + kDragArea * v * v + (v > 0 ? kRoll * kMass * kG : 0.0);
  const double p_mech = force * v;
  double p_elec = p_mech >= 0 ? p_mech / kEffDrive : p_mech * kEffRegen;
  int limit = 0, stat = 0;
  // Only the positive power limit is counted for the truth; the regeneration limit sets just its
  // status bit.
  if (p_elec > kPowerMaxW) {
    p_elec = kPowerMaxW;
    limit |= 1 << 4;  // PPOS
    ++ppos_limited_;
  } else if (p_elec < kPowerMinW) {
    p_elec = kPowerMinW;
    limit |= 1 << 5;  // PNEG
  }
  const double soc = std::clamp(kSoCStart - charge_as_ / kCapacityAs, 0.0, 1.0);
  const double u_oc = open_circuit_voltage(soc);
  double current = p_elec / u_oc;
  if (!overflow_written_ && t >= t_overflow_) {  // a short boost pulse beyond the 16-bit range
    overflow_written_ = true;
    overflow_time_ = ms * 0.001;
    current = kOverflowCurrent;
    stat |= 1;  // OVERCURR
  }
  const double voltage = u_oc - kRi * current + 0.05 * nd(rng_);
  // Currents above half the wrap span are stored as the 16-bit counter would wrap them: 355.35 A
  // is logged as 355.35 - 655.35 = -300 A, the value truth() reports.
  const double logged_current = current > kCurrentWrap / 2 ? current - kCurrentWrap : current;
  // Trapezoidal integration, skipped on the first sample because there is no previous time yet;
  // e.g. 100 A then 120 A, 0.1 s apart, adds 11 As.
  if (motor_samples_ > 0) charge_as_ += 0.5 * (current + last_current_) * (t - last_t_);
  last_current_ = current;
  last_t_ = t;
  last_voltage_ = voltage;
  ++motor_samples_;

  // E.g. v = 20 m/s is about 10.27 wheel turns per second, 616 per minute, times the ratio 9,
  // about 5545 rpm.
  const double rpm = v / (2 * std::numbers::pi * kWheelRadius) * 60.0 * kGearRatio;
  const double phase = std::fabs(force) * kWheelRadius / kGearRatio / kTorquePerAmp;
  const double motor_power_kw = (current * voltage) * (current >= 0 ? kEffDrive : 1 / kEffRegen) / 1000.0;
  emit(formats::logformat_encode_float_x4(formats::TAG_DMC_MOTOR, {phase, rpm, v * 3.6, motor_power_kw}, ms),
       "DMC_Motor");
  emit(formats::logformat_encode_int16_x5(formats::TAG_DMC_STATUS, {1, 0, stat, limit, 0}, ms), "DMC_Status");
  emit(formats::logformat_encode_float_x3(formats::TAG_HV_BAT, {soc * 100.0, voltage, logged_current}, ms),
       "HV_Battery");
}

void EvGroups::bms(double t, std::uint32_t ms, const Emit& emit) {
  std::normal_distribution<double> nd(0.0, 1.0);
  // Only the one BMS sample at or after the fault time carries the fault; later samples are normal
  // again.
  const bool fault = !cell_fault_written_ && t >= t_cell_fault_;
  if (fault) {
    cell_fault_written_ = true;
    cell_fault_time_ = ms * 0.001;
  }
  // Before the first motor sample there is no terminal voltage, so the open-circuit voltage at the
  // start charge is used, spread evenly over the 96 cells.
  const double cell = (motor_samples_ ? last_voltage_ : open_circuit_voltage(kSoCStart)) / kCells;
  for (const auto& [status_id, cell_id, left] : {std::tuple{CAN_ID_BMS_L_STATUS, CAN_ID_BMS_L_CELL, true},
                                                 std::tuple{CAN_ID_BMS_R_STATUS, CAN_ID_BMS_R_CELL, false}}) {
    const std::uint8_t bits = left && fault ? 1 << 1 : 0;  // FaultOvervolt with the bad reading
    emit(can_frame(status_id, {bits, 0, 0, 0, 0, 0, 0, 0}, ms), GROUP_CAN);
    for (int c = 1; c <= kCellsReported; ++c) {
      double volt = cell + 0.004 * (c - 2) + 0.002 * nd(rng_);
      if (left && fault && c == kCellFaultId) volt = kCellFaultVolt;
      emit(can_frame(cell_id, id_i16(c, volt * 1000.0), ms), GROUP_CAN);
    }
  }
  // Sensors 0, 1: the monitor chips; 2..7: cell thermistors, warming with the charge drawn.
  const double warm = 25.0 + 10.0 * std::min(1.0, std::fabs(charge_as_) / (0.2 * kCapacityAs));
  for (int id = 0; id < 8; ++id)
    emit(can_frame(CAN_ID_BMS_TEMP, id_i16(id, ((id < 2 ? 8.0 : 0.0) + warm + 0.1 * nd(rng_)) * 10.0), ms), GROUP_CAN);
}

nlohmann::json EvGroups::truth() const {
  return {
      {"current_overflow",
       {{"time", overflow_time_}, {"current", kOverflowCurrent}, {"logged", kOverflowCurrent - kCurrentWrap}}},
      {"cell_fault", {{"time", cell_fault_time_}, {"side", "L"}, {"cell", kCellFaultId}, {"voltage", kCellFaultVolt}}},
      {"charge_as", charge_as_},
      {"motor_samples", motor_samples_},
      {"power_limited_samples", ppos_limited_},
  };
}

// The signal layouts match id_i16: ID in bits 0..7, a signed little-endian 16-bit value from bit
// 8, with scales 0.001 V and 0.1 degC matching the encoders' factors 1000 and 10.
void write_ev_dbc(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::string dbc = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: BMS\n\n";
  for (const auto& [id, name] :
       {std::pair{CAN_ID_BMS_L_STATUS, "BMS_L_Status"}, std::pair{CAN_ID_BMS_R_STATUS, "BMS_R_Status"}})
    dbc += fmt::format("BO_ {} {}: 8 BMS\n SG_ StatusBits : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n\n", id, name);
  for (const auto& [id, name] :
       {std::pair{CAN_ID_BMS_L_CELL, "BMS_L_Cell"}, std::pair{CAN_ID_BMS_R_CELL, "BMS_R_Cell"}})
    dbc += fmt::format(
        "BO_ {} {}: 8 BMS\n SG_ ID : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
        " SG_ Voltage : 8|16@1- (0.001,0) [-32.768|32.767] \"V\" Vector__XXX\n\n",
        id, name);
  dbc += fmt::format(
      "BO_ {} BMS_Temp: 8 BMS\n SG_ ID : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
      " SG_ Temperature : 8|16@1- (0.1,0) [-3276.8|3276.7] \"degC\" Vector__XXX\n",
      CAN_ID_BMS_TEMP);
  const auto path = folder / SAMPLEGEN_EV_DBC_NAME;
  std::ofstream f(path, std::ios::binary);
  f << dbc;
  // A failed open or write only shows at the flush, which then throws with the file's path.
  if (!f.flush()) throw SamplegenError(fmt::format("cannot write {}", path.string()));
}

}  // namespace mv::samplegen
