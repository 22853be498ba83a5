// Reference signals of the navigation fusion: groups on the 25 ms grid of "GPS_Dynamics"
// holding what GPS, barometer, accelerometer tilt, gyroscope lean and compass say about the
// vehicle's velocity, position and orientation. The processing configurations use
// Process_Nav_Create_VDY_Ref_IMU_VelX_Heading_Posi; the other variants leave out sources
// to study the fusion without them.
#pragma once

#include <array>
#include <string_view>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// The traces a reference group may hold (those present are copied between groups).
inline constexpr std::array<std::string_view, 29> TRACES_VDY_REF = {
    "Time",           "GyroX_bod",  "GyroY_bod",   "GyroZ_bod",  "AccelX_bod",          "AccelY_bod",
    "AccelZ_bod",     "Roll_Rate",  "Pitch_Rate",  "Yaw_Rate",   "Accel_longitudinal",  "Accel_lateral",
    "Accel_vertical", "Vel_X_hor",  "Vel_Y_hor",   "Vel_Z_hor",  "Vel_X_nav",           "Vel_Y_nav",
    "Vel_Z_nav",      "Posi_X_nav", "Posi_Y_nav",  "Posi_Z_nav", "Posi_lat_geo",        "Posi_lon_geo",
    "Posi_alt_geo",   "Roll_Angle", "Pitch_Angle", "Yaw_Angle",  "Yaw_Angle_Continuous"};

// The reference groups Process_Nav_Zero_StartValues brings to a zero start.
inline constexpr std::array<std::string_view, 8> GROUPS_VDY_REF = {
    "VDY_Ref",     "VDY_Ref_Extern",   "VDY_Ref_GNSS", "VDY_Ref_IMU_GNSS",
    "VDY_Ref_IMU", "VDY_Ref_IMU_Velx", "VDY_Ref_MTiG", "VDY_Ref_ADMA"};

// Each builds "VDY_Ref" (replacing it) when "GPS_Dynamics" exists; otherwise no change.
// GPS velocity, barometric climb and height, GPS position, GPS heading (compass when slow or
// with side slip), pitch from accelerometer, barometer or GPS by speed, roll from tilt or lean.
void Process_Nav_Create_VDY_Ref_IMU_VelX_Heading_Posi(data::Type_Data& Data, store::Type_Meta& meta);
// Identical to the variant above.
void Process_Nav_Create_VDY_Ref_Test(data::Type_Data& Data, store::Type_Meta& meta);
// Time only.
void Process_Nav_Create_VDY_Ref_noRef(data::Type_Data& Data, store::Type_Meta& meta);
// GPS speed; vertical velocity and pitch 0; for cars roll 0.
void Process_Nav_Create_VDY_Ref_VelX_only(data::Type_Data& Data, store::Type_Meta& meta);
// Velocity, accelerations, barometric height (no GPS position), pitch, roll; no yaw.
void Process_Nav_Create_VDY_Ref_IMU_VelX(data::Type_Data& Data, store::Type_Meta& meta);
// As IMU_VelX plus yaw.
void Process_Nav_Create_VDY_Ref_IMU_VelX_Heading(data::Type_Data& Data, store::Type_Meta& meta);
// Without barometer and compass: GPS climb, height and pitch; roll of "GPS_Dynamics".
void Process_Nav_Create_VDY_Ref_IMU_GNSS(data::Type_Data& Data, store::Type_Meta& meta);
// Everything from "GPS_Dynamics": heading (NaN below 2 m/s), pitch, motorcycle roll and its
// rate, car roll 0.
void Process_Nav_Create_VDY_Ref_GNSS(data::Type_Data& Data, store::Type_Meta& meta);

// A new "VDY_Ref" holding the TRACES_VDY_REF present in VARIANT_GROUP.
void Process_Nav_Copy_VDY_Ref(data::Type_Data& Data, store::Type_Meta& meta, std::string_view VARIANT_GROUP);
// Roll references of 10 degrees and more become NaN.
void Process_nav_VDY_Ref_lowRollAngleOnly(data::Type_Data& Data, store::Type_Meta& meta);
// Position references ("Posi_X_nav", "Posi_Y_nav", "Posi_lat_geo", "Posi_lon_geo") NaN from
// time t on (a GPS outage for the fusion).
void Process_Nav_VDY_Ref_Modify_DisabledReference(data::Type_Data& Data, store::Type_Meta& meta, double t);

}  // namespace mv::processing
