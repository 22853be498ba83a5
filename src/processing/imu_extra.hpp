// Inertial operations offered to callers that pass their own step lists; no named
// configuration runs them.
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Restores the three sensors from their raw copies and redoes gyroscope bias, mounting, pitch
// and roll and (for motorcycles) both gyroscope roll angles, e.g. after changed parameters.
void Process_AGM_Re(data::Type_Data& Data, store::Type_Meta& meta);
// Smoothed copies "GyroX_smooth" ... (0.25 s) and "AccelX_smooth" ... (0.6 s).
void Process_AGM_Smooth(data::Type_Data& Data, store::Type_Meta& meta);
// For loggers mounted with exchanged axes: swaps X and Y of accelerometer and gyroscope and
// negates the new AccelX.
void Process_AGM_Correct_Axis_Manual(data::Type_Data& Data, store::Type_Meta& meta);
// Rotates the corrected longitudinal ("AccelX_corrected", else "AccelX") and the vertical
// acceleration by minus the road pitch of "GPS_Dynamics" into "Accel_longitudinal_slope" and
// "Accel_vertical_slope" in "Accelerometer".
void Process_AGM_Correct_RoadSlope(data::Type_Data& Data, store::Type_Meta& meta);
// "Velocity_fused" in "Accelerometer": the slope-corrected longitudinal acceleration
// integrated and pulled towards the GPS speed with weight 0.15 per second.
void Process_AGM_FuseIntegrade_AccelSpeed(data::Type_Data& Data, store::Type_Meta& meta);
// The mounting pitch that levels the mean of the first 150 accelerometer samples (the vehicle
// standing on level ground) into "imu_mount_pitch" (degrees); the data are left unchanged.
void Process_AGM_Correct_Orientation(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
