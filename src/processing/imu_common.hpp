// Shared plumbing of the inertial-sensor steps: the three sensor groups with their axis
// names, a check that a group carries its axes, and numeric parameter lookup.
#pragma once

#include <array>
#include <string_view>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

struct ImuSensor {
  std::string_view group;
  std::array<std::string_view, 3> axes;
};

inline constexpr ImuSensor IMU_ACCEL{"Accelerometer", {"AccelX", "AccelY", "AccelZ"}};
inline constexpr ImuSensor IMU_GYRO{"Gyroscope", {"GyroX", "GyroY", "GyroZ"}};
inline constexpr ImuSensor IMU_MAG{"Magnetometer", {"MagX", "MagY", "MagZ"}};

// Calibration temperature of the gyroscope bias model (degrees Celsius).
inline constexpr double IMU_CALIBRATION_TEMP = 24.0;

// The group when it exists with "Time" and all three axes, else nullptr.
data::Type_Group* imu_group(data::Type_Data& Data, const ImuSensor& s);

// A parameter as a number: the stored value, else the table default, else fallback; values
// that are not numbers give fallback.
double imu_meta_number(const store::Type_Meta& meta, std::string_view key, double fallback = 0.0);

// Raw-copy name of an axis ("GyroX" -> "GyroX_raw").
std::string imu_raw_name(std::string_view axis);

}  // namespace mv::processing
