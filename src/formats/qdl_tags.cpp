/*
 * Maps tag bytes to group names, and group names to their trace names. A group name from the tag
 * table is the key into the trace table, so both tables must spell each group the same way. The
 * trace table also holds three groups that have no tag, which come from unpacking id-multiplexed
 * groups. Tag lookup is a 256-entry array built at compile time, while trace lookup scans the
 * trace table linearly.
 */
#include "formats/qdl_tags.hpp"

#include <array>
#include <utility>

#include "formats/qdl_types.hpp"

namespace mv::formats {

namespace {

using SV = std::string_view;

// Each tag should appear once, because a later entry for the same byte overwrites an earlier one
// in kGroupByTag. CAN_MSGs has no entry in kTraces, so its trace lookup returns an empty span.
constexpr std::pair<char, SV> kTagGroups[] = {
    {TAG_META, "Meta"},
    {TAG_TRIGGER_SYNC, "Trigger_Sync"},
    {TAG_GPS_TIME, "GPS_Time"},
    {TAG_GPS_DATE, "GPS_Date"},
    {TAG_GPS_VELOCITY, "GPS_Speed"},
    {TAG_GPS_POSITION, "GPS_Position"},
    {TAG_GPS_ALTITUDE, "GPS_Altitude"},
    {TAG_GPS_SATCOUNT, "GPS_Info1"},
    {TAG_GPS_SENTCOUNT, "GPS_Info2"},
    {TAG_GPS_FAILED_SC, "GPS_Info3"},
    {TAG_GPS_FIX, "GPS_Fix"},
    {TAG_GPS_HEADING, "GPS_Heading"},
    {TAG_ACCEL, "Accelerometer"},
    {TAG_GYRO, "Gyroscope"},
    {TAG_MAG, "Magnetometer"},
    {TAG_BARO_ALTITUDE, "Baro_Altitude"},
    {TAG_BARO_PRESSURE, "Baro_Pressure"},
    {TAG_BATTERY_DATA, "Battery_Data"},
    {TAG_STRING_LOG, "StringLog"},
    {TAG_BYTES_LOG, "BytesLog"},
    {TAG_MISC, "Misc"},
    {TAG_NAV, "Nav"},
    {TAG_QUADRO, "Quadro"},
    {TAG_SENSOR_1X, "Sensor_1X"},
    {TAG_SENSOR_2X, "Sensor_2X"},
    {TAG_SENSOR_3X, "Sensor_3X"},
    {TAG_HV_BAT, "HV_Battery"},
    {TAG_DMC_STATUS, "DMC_Status"},
    {TAG_DMC_MOTOR, "DMC_Motor"},
    {TAG_MOTOR_SUPPLY, "Motor_Supply"},
    {TAG_MOTOR_DYNAMICS, "Motor_Dynamics"},
    {TAG_CAN_MSG, "CAN_MSGs"},
    {TAG_DEBUG_S, "DEBUG_S"},
    {TAG_DEBUG_T, "DEBUG_T"},
    {TAG_DEBUG_U, "DEBUG_U"},
    {TAG_DEBUG_V, "DEBUG_V"},
    {TAG_DEBUG_W, "DEBUG_W0"},
    {TAG_DEBUG_w, "DEBUG_W1"},
    {TAG_DEBUG_X, "DEBUG_X"},
    {TAG_DEBUG_Y, "DEBUG_Y"},
    {TAG_DEBUG_Z, "DEBUG_Z"},
    {TAG_DEBUG_MODULE_DT, "DEBUG_MODULE_DT"},
    {TAG_DEBUG_MODULE_DT_BETWEEN, "DEBUG_MODULE_DT_BETWEEN"},
    {TAG_DEBUG_MODULE_USAGE, "DEBUG_MODULE_USAGE"},
};

// Built at compile time from kTagGroups. Bytes that are not listed keep a default, empty view,
// which is how a tag without a group is recognised.
constexpr std::array<SV, 256> kGroupByTag = [] {
  std::array<SV, 256> a{};
  // The cast to unsigned char maps bytes above 0x7F to indices 128..255 instead of negative ones.
  for (const auto& [tag, group] : kTagGroups) a[static_cast<unsigned char>(tag)] = group;
  return a;
}();

// traces has six fixed slots because the largest groups (GPS_Time, DMC_Status, DEBUG_W0, DEBUG_W1)
// have six traces. count says how many of the slots are used.
struct GroupTraces {
  SV group;
  std::array<SV, 6> traces;
  std::size_t count;
};

// Shared first trace of every group.
constexpr SV T = "Time";
// The five trace names shared by DEBUG_W0 and DEBUG_W1.
constexpr SV kDT[] = {"DT_GPS", "DT_AGM", "DT_Misc", "DT_Monitor", "DT_Storage"};

// Each count must equal the number of names listed. A larger count would expose empty slots, and a
// smaller one would hide traces.
constexpr GroupTraces kTraces[] = {
    {"Meta", {T, "ID", "Value"}, 3},
    {"Trigger_Sync", {T, "Value"}, 2},
    {"GPS_Time", {T, "Hour", "Minutes", "Seconds", "Milliseconds", "HHMMSS"}, 6},
    {"GPS_Date", {T, "Day", "Month", "Year", "DDMMYY"}, 5},
    {"GPS_Speed", {T, "Velocity"}, 2},
    {"GPS_Position", {T, "Lat", "Lon"}, 3},
    {"GPS_Altitude", {T, "Altitude"}, 2},
    {"GPS_Info1", {T, "NumSat"}, 2},
    {"GPS_Info2", {T, "Sentence_Count"}, 2},
    {"GPS_Info3", {T, "CS_Fail"}, 2},
    {"GPS_Fix", {T, "Fix"}, 2},
    {"GPS_Heading", {T, "Heading"}, 2},
    {"Accelerometer", {T, "AccelX", "AccelY", "AccelZ"}, 4},
    {"Gyroscope", {T, "GyroX", "GyroY", "GyroZ"}, 4},
    {"Magnetometer", {T, "MagX", "MagY", "MagZ"}, 4},
    {"Baro_Altitude", {T, "Altitude"}, 2},
    {"Baro_Pressure", {T, "Pressure", "Temperature"}, 3},
    {"Battery_Data", {T, "Voltage", "Current"}, 3},
    {"StringLog", {T, "ID", "Text"}, 3},
    {"BytesLog", {T, "ID", "Bytes"}, 3},
    {"Misc", {T, "ID", "Value"}, 3},
    {"Nav", {T, "ID", "ValueX", "ValueY", "ValueZ"}, 5},
    {"Quadro", {T, "ID", "ValueX", "ValueY", "ValueZ"}, 5},
    {"Sensor_1X", {T, "ID", "Value"}, 3},
    {"Sensor_2X", {T, "ID", "Value1", "Value2"}, 4},
    {"Sensor_3X", {T, "ID", "Value1", "Value2", "Value3"}, 5},
    {"HV_Battery", {T, "SoC_Percent", "Voltage", "Current"}, 4},
    {"DMC_Status", {T, "DMC_APP", "DMC_MAP", "DMC_STAT", "DMC_LIMIT", "DMC_ERROR"}, 6},
    {"DMC_Motor", {T, "Phase_Current", "Motor_Speed_rpm", "Vehicle_Speed", "Motor_Power"}, 5},
    {"Motor_Supply", {T, "Voltage", "Current"}, 3},
    {"Motor_Dynamics", {T, "Motor_Speed_rpm", "Motor_Power"}, 3},
    {"DEBUG_S", {T, "Value"}, 2},
    {"DEBUG_T", {T, "Value"}, 2},
    {"DEBUG_U", {T, "Value"}, 2},
    {"DEBUG_V", {T, "ID", "Value"}, 3},
    {"DEBUG_W0", {T, kDT[0], kDT[1], kDT[2], kDT[3], kDT[4]}, 6},
    {"DEBUG_W1", {T, kDT[0], kDT[1], kDT[2], kDT[3], kDT[4]}, 6},
    {"DEBUG_X", {T, "Value"}, 2},
    {"DEBUG_Y", {T, "Value"}, 2},
    {"DEBUG_Z", {T, "Value"}, 2},
    {"DEBUG_MODULE_DT", {T, "ModuleID", "TimeDelta_ms"}, 3},
    {"DEBUG_MODULE_DT_BETWEEN", {T, "ModuleID", "TimeDelta_ms"}, 3},
    {"DEBUG_MODULE_USAGE", {T, "ModuleID", "TimeDelta_ms"}, 3},
    // Groups made later by unpacking id-multiplexed groups.
    {"Temperature", {T, "Temperature"}, 2},
    {"TempHumid", {T, "Temperature", "Humidity"}, 3},
    {"GPS_Satellite_Count", {T, "NumSat"}, 2},
};

}  // namespace

// A constant-time lookup that accepts any byte, including the control tags, which map to an empty
// view.
std::string_view LOOKUP_TAG_TO_GROUPNAME(char tag) { return kGroupByTag[static_cast<unsigned char>(tag)]; }

// The first entry whose name matches wins. The span points into a static constexpr table, so it
// stays valid for the whole program.
std::span<const std::string_view> LOOKUP_TRACES_OF_GROUP(std::string_view group) {
  for (const auto& g : kTraces)
    if (g.group == group) return {g.traces.data(), g.count};
  return {};
}

}  // namespace mv::formats
