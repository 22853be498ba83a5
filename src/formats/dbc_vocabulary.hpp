// Names of the loggers' own CAN messages and signals, and the known database file names.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace mv::formats {

// File names of the known databases. Like every constant here, each is an inline constexpr view of
// a string literal: one definition shared by all translation units, with characters that last for
// the whole program, so views taken from them never dangle.
inline constexpr std::string_view DBC_NAME_DMC_SILIXCON = "SilixconDMC.dbc";
inline constexpr std::string_view DBC_NAME_DMC_SILIXCON_API = "SilixconDMC_API.dbc";
inline constexpr std::string_view DBC_NAME_VANDREL = "Vandrel.dbc";
inline constexpr std::string_view DBC_NAME_AMBREL = "Ambrel.dbc";

// From here on, each DBC_MSG_ constant is followed by the DBC_SIG_ constants of its message, in
// the order dbc_own_messages lists them. The texts keep irregular capitals that the identifiers
// hide, e.g. 'Mode_RQST' beside 'Mode_Rqst_param0'. The quoted text is the value that matters: a
// case-sensitive comparison against names from a file sees only those bytes.
inline constexpr std::string_view DBC_MSG_MODE_RQST = "MODE_RQST";
inline constexpr std::string_view DBC_SIG_MODE_RQST = "Mode_RQST";
inline constexpr std::string_view DBC_SIG_MODE_RQST_PARAM0 = "Mode_Rqst_param0";
inline constexpr std::string_view DBC_MSG_MODE_CURRENT = "MODE_CURRENT";
inline constexpr std::string_view DBC_SIG_MODE_CURRENT = "Mode_Current";
// IMU_Gyro, IMU_Accel and NAV_Rot follow one pattern: a message with three signals, each listed in
// the same order as here.
inline constexpr std::string_view DBC_MSG_IMU_GYRO = "IMU_Gyro";
inline constexpr std::string_view DBC_SIG_GYROX = "GyroX";
inline constexpr std::string_view DBC_SIG_GYROY = "GyroY";
inline constexpr std::string_view DBC_SIG_GYROZ = "GyroZ";
inline constexpr std::string_view DBC_MSG_IMU_ACCEL = "IMU_Accel";
inline constexpr std::string_view DBC_SIG_ACCELX = "AccelX";
inline constexpr std::string_view DBC_SIG_ACCELY = "AccelY";
inline constexpr std::string_view DBC_SIG_ACCELZ = "AccelZ";
inline constexpr std::string_view DBC_MSG_NAV_ROT = "NAV_Rot";
inline constexpr std::string_view DBC_SIG_ROLL = "Roll";
inline constexpr std::string_view DBC_SIG_PITCH = "Pitch";
inline constexpr std::string_view DBC_SIG_YAW = "Yaw";
inline constexpr std::string_view DBC_MSG_GPS_STATUS = "GPS_Status";
inline constexpr std::string_view DBC_SIG_SATCOUNT = "SatCount";
inline constexpr std::string_view DBC_SIG_FIX = "Fix";
inline constexpr std::string_view DBC_SIG_GPS_DATE_DDMMYY = "GPS_Date_DDMMYY";
inline constexpr std::string_view DBC_SIG_GPS_TIME_HHMMSS = "GPS_Time_HHMMSS";
// This message and the signal DBC_SIG_GPS_SPEED have the same text 'GPS_Speed', so the text alone
// does not say whether a message or a signal is meant. The pairs in dbc_own_messages keep the two
// roles apart.
inline constexpr std::string_view DBC_MSG_GPS_SPEED = "GPS_Speed";
inline constexpr std::string_view DBC_SIG_GPS_ALTITUDE = "GPS_Altitude";
inline constexpr std::string_view DBC_SIG_GPS_HEADING = "GPS_Heading";
inline constexpr std::string_view DBC_SIG_GPS_SPEED = "GPS_Speed";
inline constexpr std::string_view DBC_MSG_GPS_POSITION = "GPS_Position";
inline constexpr std::string_view DBC_SIG_GPS_LAT = "GPS_Lat";
inline constexpr std::string_view DBC_SIG_GPS_LON = "GPS_Lon";
// CONTR_STAT has six signals, the longest list after BMS_Status (18) and the two pack status
// messages (11 each).
inline constexpr std::string_view DBC_MSG_CONTR_STAT = "CONTR_STAT";
inline constexpr std::string_view DBC_SIG_APP_ID = "APP_ID";
inline constexpr std::string_view DBC_SIG_APP_MODE = "APP_MODE";
inline constexpr std::string_view DBC_SIG_MAP = "MAP";
inline constexpr std::string_view DBC_SIG_STAT = "STAT";
inline constexpr std::string_view DBC_SIG_LIMIT = "LIMIT";
inline constexpr std::string_view DBC_SIG_ERROR = "ERROR";
inline constexpr std::string_view DBC_MSG_MOTOR = "MOTOR";
inline constexpr std::string_view DBC_SIG_PHASE_CURRENT = "PHASE_CURRENT";
inline constexpr std::string_view DBC_SIG_MOTOR_SPEED = "MOTOR_SPEED";
inline constexpr std::string_view DBC_SIG_VEHICLE_SPEED = "VEHICLE_SPEED";
inline constexpr std::string_view DBC_SIG_MOTOR_POWER = "MOTOR_POWER";
inline constexpr std::string_view DBC_MSG_BATTERY = "BATTERY";
inline constexpr std::string_view DBC_SIG_BAT_SOC = "BAT_SOC";
inline constexpr std::string_view DBC_SIG_BAT_VOLTAGE = "BAT_VOLTAGE";
inline constexpr std::string_view DBC_SIG_BAT_CURRENT = "BAT_CURRENT";
// Message and signal both have the text 'ODO', as with GPS_Speed above; only the position in
// dbc_own_messages tells them apart.
inline constexpr std::string_view DBC_MSG_ODO = "ODO";
inline constexpr std::string_view DBC_SIG_TRIP = "TRIP";
inline constexpr std::string_view DBC_SIG_ODO = "ODO";
// BMS_Status lists eighteen signals: ten Fault_ flags, Balancing_Enabled and seven Warning_
// signals, in the order dbc_own_messages keeps.
inline constexpr std::string_view DBC_MSG_BMS_STATUS = "BMS_Status";
inline constexpr std::string_view DBC_SIG_FAULT_STATE = "Fault_State";
inline constexpr std::string_view DBC_SIG_FAULT_OVERVOLT = "Fault_OverVolt";
inline constexpr std::string_view DBC_SIG_FAULT_UNDERVOLT = "Fault_UnderVolt";
inline constexpr std::string_view DBC_SIG_FAULT_COM = "Fault_Com";
inline constexpr std::string_view DBC_SIG_FAULT_UNDERVOLTSOFT = "Fault_UnderVoltSoft";
inline constexpr std::string_view DBC_SIG_FAULT_OVERVOLTSOFT = "Fault_OverVoltSoft";
inline constexpr std::string_view DBC_SIG_FAULT_OVERTEMP = "Fault_OverTemp";
inline constexpr std::string_view DBC_SIG_FAULT_ISOLATION = "Fault_Isolation";
// Both Fault_ current names write 'OverCurrent' with a capital C, while the Warning_ names below
// write 'Overcurrent'. The strings differ by that letter's case and do not match each other.
inline constexpr std::string_view DBC_SIG_FAULT_DISCHARGEOVERCURRENT = "Fault_DischargeOverCurrent";
inline constexpr std::string_view DBC_SIG_FAULT_CHARGEOVERCURRENT = "Fault_ChargeOverCurrent";
inline constexpr std::string_view DBC_SIG_BALANCING_ENABLED = "Balancing_Enabled";
inline constexpr std::string_view DBC_SIG_WARNING_VOLTAGEHIGH = "Warning_VoltageHigh";
inline constexpr std::string_view DBC_SIG_WARNING_VOLTAGELOW = "Warning_VoltageLow";
inline constexpr std::string_view DBC_SIG_WARNING_TEMPHIGH = "Warning_TempHigh";
inline constexpr std::string_view DBC_SIG_WARNING_TEMPLOW = "Warning_TempLow";
inline constexpr std::string_view DBC_SIG_WARNING_CHARGEOVERCURRENT = "Warning_ChargeOvercurrent";
inline constexpr std::string_view DBC_SIG_WARNING_DISCHARGEOVERCURRENT = "Warning_DischargeOvercurrent";
// 'soc_low' is in lower case, unlike the other Warning_ names, and is kept as it stands.
inline constexpr std::string_view DBC_SIG_WARNING_SOC_LOW = "Warning_soc_low";
inline constexpr std::string_view DBC_MSG_BMS_ENERGY = "BMS_Energy";
inline constexpr std::string_view DBC_SIG_CAPACITY_CHARGE = "Capacity_Charge";
inline constexpr std::string_view DBC_SIG_CAPACITY_DISCHARGE = "Capacity_Discharge";
inline constexpr std::string_view DBC_MSG_BMS_POWER = "BMS_Power";
inline constexpr std::string_view DBC_SIG_TOTAL_VOLTAGE = "Total_Voltage";
inline constexpr std::string_view DBC_SIG_TOTAL_CURRENT = "Total_Current";
inline constexpr std::string_view DBC_MSG_BMS_SOC = "BMS_SOC";
// State_of_Charge belongs to BMS_SOC and is a different name from BAT_SOC of the BATTERY message
// above.
inline constexpr std::string_view DBC_SIG_STATE_OF_CHARGE = "State_of_Charge";
inline constexpr std::string_view DBC_SIG_CAPACITY_DISCHARGETRACKER = "Capacity_DischargeTracker";
inline constexpr std::string_view DBC_SIG_CAPACITY_DESIGN = "Capacity_Design";
// Pack0 status: seven fault flags, then four cell-voltage signals listed as Min, Max_ID, Max,
// Min_ID. dbc_own_messages keeps that order rather than pairing each value with its ID.
inline constexpr std::string_view DBC_MSG_BMS_PACK0_STATUS = "BMS_Pack0_Status";
inline constexpr std::string_view DBC_SIG_PACK0_FAULT_STATE = "Pack0_Fault_State";
inline constexpr std::string_view DBC_SIG_PACK0_FAULT_OVERVOLT = "Pack0_Fault_OverVolt";
inline constexpr std::string_view DBC_SIG_PACK0_FAULT_UNDERVOLT = "Pack0_Fault_UnderVolt";
inline constexpr std::string_view DBC_SIG_PACK0_FAULT_COM = "Pack0_Fault_Com";
inline constexpr std::string_view DBC_SIG_PACK0_FAULT_UNDERVOLTSOFT = "Pack0_Fault_UnderVoltSoft";
inline constexpr std::string_view DBC_SIG_PACK0_FAULT_OVERVOLTSOFT = "Pack0_Fault_OverVoltSoft";
inline constexpr std::string_view DBC_SIG_PACK0_FAULT_OVERTEMP = "Pack0_Fault_OverTemp";
inline constexpr std::string_view DBC_SIG_PACK0_CELLVOLTAGE_MIN = "Pack0_Cellvoltage_Min";
inline constexpr std::string_view DBC_SIG_PACK0_CELLVOLTAGE_MAX_ID = "Pack0_Cellvoltage_Max_ID";
inline constexpr std::string_view DBC_SIG_PACK0_CELLVOLTAGE_MAX = "Pack0_Cellvoltage_Max";
inline constexpr std::string_view DBC_SIG_PACK0_CELLVOLTAGE_MIN_ID = "Pack0_Cellvoltage_Min_ID";
inline constexpr std::string_view DBC_MSG_BMS_PACK0_TEMP = "BMS_Pack0_Temp";
inline constexpr std::string_view DBC_SIG_PACK0_TEMP0 = "Pack0_Temp0";
inline constexpr std::string_view DBC_SIG_PACK0_TEMP1 = "Pack0_Temp1";
inline constexpr std::string_view DBC_SIG_PACK0_TEMP2 = "Pack0_Temp2";
// Pack1 repeats the Pack0 names one for one with the prefix changed and in the same order, and its
// temperature message below does the same.
inline constexpr std::string_view DBC_MSG_BMS_PACK1_STATUS = "BMS_Pack1_Status";
inline constexpr std::string_view DBC_SIG_PACK1_FAULT_STATE = "Pack1_Fault_State";
inline constexpr std::string_view DBC_SIG_PACK1_FAULT_OVERVOLT = "Pack1_Fault_OverVolt";
inline constexpr std::string_view DBC_SIG_PACK1_FAULT_UNDERVOLT = "Pack1_Fault_UnderVolt";
inline constexpr std::string_view DBC_SIG_PACK1_FAULT_COM = "Pack1_Fault_Com";
inline constexpr std::string_view DBC_SIG_PACK1_FAULT_UNDERVOLTSOFT = "Pack1_Fault_UnderVoltSoft";
inline constexpr std::string_view DBC_SIG_PACK1_FAULT_OVERVOLTSOFT = "Pack1_Fault_OverVoltSoft";
inline constexpr std::string_view DBC_SIG_PACK1_FAULT_OVERTEMP = "Pack1_Fault_OverTemp";
inline constexpr std::string_view DBC_SIG_PACK1_CELLVOLTAGE_MIN = "Pack1_Cellvoltage_Min";
inline constexpr std::string_view DBC_SIG_PACK1_CELLVOLTAGE_MAX_ID = "Pack1_Cellvoltage_Max_ID";
inline constexpr std::string_view DBC_SIG_PACK1_CELLVOLTAGE_MAX = "Pack1_Cellvoltage_Max";
inline constexpr std::string_view DBC_SIG_PACK1_CELLVOLTAGE_MIN_ID = "Pack1_Cellvoltage_Min_ID";
inline constexpr std::string_view DBC_MSG_BMS_PACK1_TEMP = "BMS_Pack1_Temp";
inline constexpr std::string_view DBC_SIG_PACK1_TEMP0 = "Pack1_Temp0";
inline constexpr std::string_view DBC_SIG_PACK1_TEMP1 = "Pack1_Temp1";
inline constexpr std::string_view DBC_SIG_PACK1_TEMP2 = "Pack1_Temp2";

// Each message with its signals, in definition order.
inline const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& dbc_own_messages() {
  // A function-local static built on the first call; C++ makes that initialisation thread-safe,
  // and because the function is inline the whole program shares one table. Each of the twenty
  // message constants appears once, as does every signal constant above. Lookups in this vector of
  // pairs are linear, and its order is the order of the constants.
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> m = {
      {DBC_MSG_MODE_RQST, {DBC_SIG_MODE_RQST, DBC_SIG_MODE_RQST_PARAM0}},
      {DBC_MSG_MODE_CURRENT, {DBC_SIG_MODE_CURRENT}},
      {DBC_MSG_IMU_GYRO, {DBC_SIG_GYROX, DBC_SIG_GYROY, DBC_SIG_GYROZ}},
      {DBC_MSG_IMU_ACCEL, {DBC_SIG_ACCELX, DBC_SIG_ACCELY, DBC_SIG_ACCELZ}},
      {DBC_MSG_NAV_ROT, {DBC_SIG_ROLL, DBC_SIG_PITCH, DBC_SIG_YAW}},
      {DBC_MSG_GPS_STATUS, {DBC_SIG_SATCOUNT, DBC_SIG_FIX, DBC_SIG_GPS_DATE_DDMMYY, DBC_SIG_GPS_TIME_HHMMSS}},
      {DBC_MSG_GPS_SPEED, {DBC_SIG_GPS_ALTITUDE, DBC_SIG_GPS_HEADING, DBC_SIG_GPS_SPEED}},
      {DBC_MSG_GPS_POSITION, {DBC_SIG_GPS_LAT, DBC_SIG_GPS_LON}},
      {DBC_MSG_CONTR_STAT, {DBC_SIG_APP_ID, DBC_SIG_APP_MODE, DBC_SIG_MAP, DBC_SIG_STAT, DBC_SIG_LIMIT, DBC_SIG_ERROR}},
      {DBC_MSG_MOTOR, {DBC_SIG_PHASE_CURRENT, DBC_SIG_MOTOR_SPEED, DBC_SIG_VEHICLE_SPEED, DBC_SIG_MOTOR_POWER}},
      {DBC_MSG_BATTERY, {DBC_SIG_BAT_SOC, DBC_SIG_BAT_VOLTAGE, DBC_SIG_BAT_CURRENT}},
      {DBC_MSG_ODO, {DBC_SIG_TRIP, DBC_SIG_ODO}},
      {DBC_MSG_BMS_STATUS,
       {DBC_SIG_FAULT_STATE, DBC_SIG_FAULT_OVERVOLT, DBC_SIG_FAULT_UNDERVOLT, DBC_SIG_FAULT_COM,
        DBC_SIG_FAULT_UNDERVOLTSOFT, DBC_SIG_FAULT_OVERVOLTSOFT, DBC_SIG_FAULT_OVERTEMP, DBC_SIG_FAULT_ISOLATION,
        DBC_SIG_FAULT_DISCHARGEOVERCURRENT, DBC_SIG_FAULT_CHARGEOVERCURRENT, DBC_SIG_BALANCING_ENABLED,
        DBC_SIG_WARNING_VOLTAGEHIGH, DBC_SIG_WARNING_VOLTAGELOW, DBC_SIG_WARNING_TEMPHIGH, DBC_SIG_WARNING_TEMPLOW,
        DBC_SIG_WARNING_CHARGEOVERCURRENT, DBC_SIG_WARNING_DISCHARGEOVERCURRENT, DBC_SIG_WARNING_SOC_LOW}},
      {DBC_MSG_BMS_ENERGY, {DBC_SIG_CAPACITY_CHARGE, DBC_SIG_CAPACITY_DISCHARGE}},
      {DBC_MSG_BMS_POWER, {DBC_SIG_TOTAL_VOLTAGE, DBC_SIG_TOTAL_CURRENT}},
      {DBC_MSG_BMS_SOC, {DBC_SIG_STATE_OF_CHARGE, DBC_SIG_CAPACITY_DISCHARGETRACKER, DBC_SIG_CAPACITY_DESIGN}},
      {DBC_MSG_BMS_PACK0_STATUS,
       {DBC_SIG_PACK0_FAULT_STATE, DBC_SIG_PACK0_FAULT_OVERVOLT, DBC_SIG_PACK0_FAULT_UNDERVOLT, DBC_SIG_PACK0_FAULT_COM,
        DBC_SIG_PACK0_FAULT_UNDERVOLTSOFT, DBC_SIG_PACK0_FAULT_OVERVOLTSOFT, DBC_SIG_PACK0_FAULT_OVERTEMP,
        DBC_SIG_PACK0_CELLVOLTAGE_MIN, DBC_SIG_PACK0_CELLVOLTAGE_MAX_ID, DBC_SIG_PACK0_CELLVOLTAGE_MAX,
        DBC_SIG_PACK0_CELLVOLTAGE_MIN_ID}},
      {DBC_MSG_BMS_PACK0_TEMP, {DBC_SIG_PACK0_TEMP0, DBC_SIG_PACK0_TEMP1, DBC_SIG_PACK0_TEMP2}},
      {DBC_MSG_BMS_PACK1_STATUS,
       {DBC_SIG_PACK1_FAULT_STATE, DBC_SIG_PACK1_FAULT_OVERVOLT, DBC_SIG_PACK1_FAULT_UNDERVOLT, DBC_SIG_PACK1_FAULT_COM,
        DBC_SIG_PACK1_FAULT_UNDERVOLTSOFT, DBC_SIG_PACK1_FAULT_OVERVOLTSOFT, DBC_SIG_PACK1_FAULT_OVERTEMP,
        DBC_SIG_PACK1_CELLVOLTAGE_MIN, DBC_SIG_PACK1_CELLVOLTAGE_MAX_ID, DBC_SIG_PACK1_CELLVOLTAGE_MAX,
        DBC_SIG_PACK1_CELLVOLTAGE_MIN_ID}},
      {DBC_MSG_BMS_PACK1_TEMP, {DBC_SIG_PACK1_TEMP0, DBC_SIG_PACK1_TEMP1, DBC_SIG_PACK1_TEMP2}},
  };
  // Returned by const reference, so callers read the shared table without copying it.
  return m;
}

}  // namespace mv::formats
