// The CAN frames of generated logs and the DBC file that describes them: a vehicle frame
// (standard identifier, Intel byte order) and a battery frame (extended identifier, Motorola).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace mv::samplegen {

inline constexpr std::uint32_t CAN_ID_VEHICLE = 0x123;
inline constexpr std::uint32_t CAN_ID_BATTERY = 0x18FF1234;  // 29-bit identifier
inline constexpr const char* SAMPLEGEN_DBC_NAME = "morvane_demo.dbc";

// Speed 0.01 m/s unsigned (bits 0..15), longitudinal acceleration 0.001 m/s2 signed (16..31),
// a rolling counter (bits 32..35).
std::vector<std::uint8_t> can_vehicle_frame(double speed_mps, double accel_mps2, unsigned counter);
// Pack voltage 0.01 V unsigned and current 0.01 A signed, big-endian (Motorola) 16-bit each.
std::vector<std::uint8_t> can_battery_frame(double volt, double amp);

// Writes the DBC file into the folder (created when missing).
void write_samplegen_dbc(const std::filesystem::path& folder);

}  // namespace mv::samplegen
