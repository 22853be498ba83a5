// Calibration of the accelerometer and magnetometer (offset and scale per axis) and the
// rotation of every inertial sensor from the logger's mounting into the vehicle frame.
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// With "calib_accel_set": each axis v -> (v - offset) x scale.
void Process_AGM_AccelCalibCorrection(data::Type_Data& Data, store::Type_Meta& meta);
// With "calib_mag_set": the same for the magnetometer.
void Process_AGM_CompassCalibCorrection(data::Type_Data& Data, store::Type_Meta& meta);
// Rotates accelerometer, gyroscope and magnetometer samples by the mounting angles
// ("imu_mount_roll", "imu_mount_pitch", "imu_mount_yaw", degrees; successive rotations about
// the fixed x, y and z axes). Angles of 0 leave the data unchanged.
void Process_AGM_MountCorrection(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
