// The basic processing steps: parameters embedded in the log and recorded in its event log,
// unpacking of id-multiplexed groups, the small sensor steps and the bookkeeping steps.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "processing/process_step.hpp"

namespace mv::processing {

// Module timing, embedded parameters, event-log parameters, MLX merge, "Nav" and the other
// multiplexed groups.
void Process_Basic(Type_Data& Data, Type_Meta& meta);
// Loop timing per processor core from "DEBUG_W0"/"DEBUG_W1"; path_logfile (optional) gives the
// data volume for the data rate.
void AnalyseModuleTiming(Type_Data& Data, const std::string& path_logfile = {});
void Process_Basic_DataMeta(Type_Data& Data, Type_Meta& meta);
void Process_Basic_Eventlog(Type_Data& Data, Type_Meta& meta);
void Process_Basic_MLX(Type_Data& Data, Type_Meta& meta);
void Process_Basic_Extract_NAV(Type_Data& Data, Type_Meta& meta);
void Process_Basic_UnpackGroups(Type_Data& Data, Type_Meta& meta);

void Process_Misc(Type_Data& Data, Type_Meta& meta);
void Process_LVBattery(Type_Data& Data, Type_Meta& meta);
void Process_Baro_Pre(Type_Data& Data, Type_Meta& meta);
void Process_Baro(Type_Data& Data, Type_Meta& meta);
void Process_MLX_Motorcycle(Type_Data& Data, Type_Meta& meta);

void Process_Debug(Type_Data& Data, Type_Meta& meta);
void Process_Cleanup(Type_Data& Data, Type_Meta& meta);
// Crops the data set to the motion window of "GPS_Speed" (used by the VBO export).
void Process_StandStill_StartEnd(Type_Data& Data, Type_Meta& meta);

// Embedded-parameter table: "Meta" id -> the parameter(s) it sets and how its value converts.
enum class MetaConv { Integer, Text, Float, Degrees, NavFlags };
struct MetaIdTag {
  int id;
  std::string_view tag;  // empty for NavFlags (the bits name the parameters)
  MetaConv conv;
};
inline constexpr std::array<MetaIdTag, 32> LOOKUP_META_ID_TO_META_TAG{{
    {1, "eventnum", MetaConv::Integer},
    {3, "device_id", MetaConv::Integer},
    {4, "firmware_project_name", MetaConv::Text},
    {5, "firmware_build_config", MetaConv::Text},
    {6, "firmware_branch", MetaConv::Text},
    {7, "firmware_version", MetaConv::Text},
    {8, "firmware_compile_timestamp", MetaConv::Text},
    {9, "device_name", MetaConv::Text},
    {10, "device_board_name", MetaConv::Text},
    {11, "device_platform", MetaConv::Text},
    {16, "", MetaConv::NavFlags},
    {17, "imu_mount_roll", MetaConv::Degrees},
    {18, "imu_mount_pitch", MetaConv::Degrees},
    {19, "imu_mount_yaw", MetaConv::Degrees},
    {20, "nav_frame_origin_lat", MetaConv::Float},
    {21, "nav_frame_origin_lon", MetaConv::Float},
    {22, "nav_frame_origin_alt", MetaConv::Float},
    {23, "calib_accel_x_scale", MetaConv::Float},
    {24, "calib_accel_x_offset", MetaConv::Float},
    {25, "calib_accel_y_scale", MetaConv::Float},
    {26, "calib_accel_y_offset", MetaConv::Float},
    {27, "calib_accel_z_scale", MetaConv::Float},
    {28, "calib_accel_z_offset", MetaConv::Float},
    {29, "calib_gyro_x_scale", MetaConv::Float},
    {30, "calib_gyro_x_bias", MetaConv::Float},
    {31, "calib_gyro_x_temp_bias", MetaConv::Float},
    {32, "calib_gyro_y_scale", MetaConv::Float},
    {33, "calib_gyro_y_bias", MetaConv::Float},
    {34, "calib_gyro_y_temp_bias", MetaConv::Float},
    {35, "calib_gyro_z_scale", MetaConv::Float},
    {36, "calib_gyro_z_bias", MetaConv::Float},
    {37, "calib_gyro_z_temp_bias", MetaConv::Float},
}};
// Bits of the navigation-flags value (id 16), bit 0 first.
inline constexpr std::array<std::string_view, 6> META_NAV_FLAG_BITS{
    "vehicle_type_is_free", "vehicle_type_is_car", "vehicle_type_is_motorcycle",
    "nav_enable_sideslip",  "nav_enable_compass",  "nav_enable_backwards"};

inline constexpr double RAD2DEG = 57.29577951308232;

}  // namespace mv::processing
