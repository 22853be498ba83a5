// The navigation-fusion processing step: the vehicle state of a car or motorcycle log
// from the calibrated inertial sensors blended with GPS, barometer, tilt and compass
// references ("INS", "VDY" and the reference groups).
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Needs a vehicle type, "imu_mount_set" and "is_calib_gyro" (else a console line says why it
// skipped), and "Accelerometer", "Gyroscope" and "GPS_Dynamics" (else silently skipped).
void Process_Nav(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
