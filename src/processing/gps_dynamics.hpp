// The 40 Hz vehicle-dynamics group of car and motorcycle logs, built from the GPS groups:
// speed, heading, yaw rate, course curvature, centrifugal acceleration, lean angle
// (motorcycles), pitch from the altitude, and the position in the local north-west plane.
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Sample time of "GPS_Dynamics", seconds.
inline constexpr double GPS_DYNAMICS_DT = 0.025;

// Runs when "vehicle_type_is_motorcycle" or "vehicle_type_is_car" is enabled and
// "GPS_Position" (after Process_GPS_Pre), "GPS_Speed" and "GPS_Heading" exist.
void Process_GPS_Create_Group_Dynamics(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
