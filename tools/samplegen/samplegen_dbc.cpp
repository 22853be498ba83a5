/*
 * Encodes the vehicle and battery CAN payloads of generated logs and writes the DBC text that
 * declares them. The byte layout, scales and signedness built by can_vehicle_frame and
 * can_battery_frame must match the SG_ lines in write_samplegen_dbc, so a change to one needs the
 * same change to the other.
 */
#include "samplegen_dbc.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include "samplegen.hpp"

namespace mv::samplegen {

std::vector<std::uint8_t> can_vehicle_frame(double speed_mps, double accel_mps2, unsigned counter) {
  // Speed in 0.01 m/s, clamped to unsigned 16 bits and stored low byte first: 27.5 m/s gives 2750
  // = 0x0ABE, so bytes 0xBE, 0x0A.
  const auto sp = static_cast<std::uint16_t>(std::clamp(std::lround(speed_mps * 100.0), 0L, 65535L));
  // Clamped to the int16 range and then reinterpreted as uint16, so -2.5 m/s2 gives -2500, stored
  // as 0xF63C, bytes 0x3C, 0xF6.
  const auto ac = static_cast<std::int16_t>(std::clamp(std::lround(accel_mps2 * 1000.0), -32768L, 32767L));
  const auto acu = static_cast<std::uint16_t>(ac);
  return {static_cast<std::uint8_t>(sp & 0xFF),
          static_cast<std::uint8_t>(sp >> 8),
          static_cast<std::uint8_t>(acu & 0xFF),
          static_cast<std::uint8_t>(acu >> 8),
          static_cast<std::uint8_t>(counter & 0x0F),
          0,
          0,
          0};
}

// Both values are written high byte first: 400.5 V gives 40050 = 0x9C72, bytes 0x9C, 0x72.
std::vector<std::uint8_t> can_battery_frame(double volt, double amp) {
  const auto v = static_cast<std::uint16_t>(std::lround(volt * 100.0));
  // Going through int16 keeps negative currents as two's complement in the 16 bits.
  const auto a = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(amp * 100.0)));
  return {static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v & 0xFF),
          static_cast<std::uint8_t>(a >> 8),
          static_cast<std::uint8_t>(a & 0xFF),
          0,
          0,
          0,
          0};
}

void write_samplegen_dbc(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // Bit 31 set on the battery ID marks it as an extended identifier in DBC; the Motorola start
  // bits 7 and 23 name the most significant bit of bytes 0 and 2.
  const std::string dbc = fmt::format(
      "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: Logger\n\n"
      "BO_ {} VehicleDyn: 8 Logger\n"
      " SG_ VehicleSpeed : 0|16@1+ (0.01,0) [0|655.35] \"m/s\" Vector__XXX\n"
      " SG_ LongAccel : 16|16@1- (0.001,0) [-32.768|32.767] \"m/s2\" Vector__XXX\n"
      " SG_ Counter : 32|4@1+ (1,0) [0|15] \"\" Vector__XXX\n\n"
      "BO_ {} BatteryStatus: 8 Logger\n"
      " SG_ PackVoltage : 7|16@0+ (0.01,0) [0|655.35] \"V\" Vector__XXX\n"
      " SG_ PackCurrent : 23|16@0- (0.01,0) [-327.68|327.67] \"A\" Vector__XXX\n",
      CAN_ID_VEHICLE, CAN_ID_BATTERY | 0x80000000u);
  const auto path = folder / SAMPLEGEN_DBC_NAME;
  std::ofstream f(path, std::ios::binary);
  f << dbc;
  // A failed write or flush throws instead of leaving a truncated file unnoticed.
  if (!f.flush()) throw SamplegenError(fmt::format("cannot write {}", path.string()));
}

}  // namespace mv::samplegen
