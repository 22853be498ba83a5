// Attitude from the inertial sensors: pitch and roll from gravity in the accelerometer, and
// for motorcycles the lean angle from the gyroscope, once from the rate vector alone (high
// dynamics) and once from speed and yaw rate of a steady turn (low dynamics).
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Steady-cornering lean: f(v, w) = -atan(v w / 9.81) x 1.115, NaN for w = 0.
inline constexpr double IMU_LEAN_FACTOR = 1.115;
// |smoothed yaw rate| above which the gyroscope vector gives a lean angle (rad/s).
inline constexpr double IMU_GYRO_ROLL_THRESHOLD = 0.2;
double lean_from_turn(double v, double w);

// "Pitch_Angle", "Roll_Angle" (with _Deg) and, with the GPS longitudinal acceleration,
// "AccelX_corrected" and "Pitch_Angle_corrected" in "Accelerometer".
void Process_AGM_AccelPitchRoll(data::Type_Data& Data, store::Type_Meta& meta);
// "GyroY_smooth", "GyroZ_smooth", "Roll_Angle_highdyn", "Pitch_Rate", "Yaw_Rate" in
// "Gyroscope".
void Process_AGM_GyroRollAngle(data::Type_Data& Data, store::Type_Meta& meta);
// "Roll_Angle_lowdyn" and "Yaw_Rate_lowdyn" in "Gyroscope" from the "GPS_Dynamics" speed.
void Process_AGM_GyroRollAngle2(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
