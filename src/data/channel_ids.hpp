// Sub-identifier tables: the "ID" value of raw groups that multiplex several channels
// ("Meta", "Misc", "Nav", "Quadro", "Sensor_1X/2X/3X", "DEBUG_V", "DEBUG_MODULE_*",
// "StringLog", "BytesLog") and the group and trace names the unpacking step gives them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mv::data {

// Pairs an identifier with a view of a string literal, so tables of these can be constexpr and
// need no allocation. id_name returns the name of the first entry whose id matches.
struct IdName {
  int id;
  std::string_view name;
};

// "Meta" identifiers (one value per sample).
inline constexpr int TAG_META_ID_RESERVED_0 = 0;
// Meta identifiers have no name table in this header, so code that reads the Meta group compares
// against these constants directly.
inline constexpr int TAG_META_ID_EVENTLOG_NUM = 1;
inline constexpr int TAG_META_ID_LOG_NUM = 2;
inline constexpr int TAG_META_ID_DEVICE_ID = 3;
inline constexpr int TAG_META_ID_PROJECT_NAME = 4;
inline constexpr int TAG_META_ID_BUILD_CONFIG = 5;
inline constexpr int TAG_META_ID_BRANCH = 6;
inline constexpr int TAG_META_ID_VERSION = 7;
inline constexpr int TAG_META_ID_COMPILE_TIMESTAMP = 8;
inline constexpr int TAG_META_ID_DEVICE_NAME = 9;
inline constexpr int TAG_META_ID_BOARD_NAME = 10;
inline constexpr int TAG_META_ID_PLATFORM = 11;
// Identifiers 12 to 14 have no constant, so TIMESTAMP jumps to 15. A loop upward from PLATFORM
// must not assume consecutive values.
inline constexpr int TAG_META_ID_TIMESTAMP = 15;
inline constexpr int TAG_META_ID_NAV_FLAGS = 16;
inline constexpr int TAG_META_ID_MOUNT_ROLL = 17;
inline constexpr int TAG_META_ID_MOUNT_PITCH = 18;
inline constexpr int TAG_META_ID_MOUNT_YAW = 19;
inline constexpr int TAG_META_ID_NAV_ORIGIN_LAT = 20;
inline constexpr int TAG_META_ID_NAV_ORIGIN_LON = 21;
inline constexpr int TAG_META_ID_NAV_ORIGIN_ALT = 22;
// Accelerometer calibration uses a scale and an offset per axis (23 to 28), while each gyro axis
// adds an OFFSET_TEMP value and so spans three identifiers (29 to 37).
inline constexpr int TAG_META_ID_NAV_CALIB_ACCEL_X_SCALE = 23;
inline constexpr int TAG_META_ID_NAV_CALIB_ACCEL_X_OFFSET = 24;
inline constexpr int TAG_META_ID_NAV_CALIB_ACCEL_Y_SCALE = 25;
inline constexpr int TAG_META_ID_NAV_CALIB_ACCEL_Y_OFFSET = 26;
inline constexpr int TAG_META_ID_NAV_CALIB_ACCEL_Z_SCALE = 27;
inline constexpr int TAG_META_ID_NAV_CALIB_ACCEL_Z_OFFSET = 28;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_X_SCALE = 29;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_X_OFFSET = 30;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_X_OFFSET_TEMP = 31;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_Y_SCALE = 32;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_Y_OFFSET = 33;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_Y_OFFSET_TEMP = 34;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_Z_SCALE = 35;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_Z_OFFSET = 36;
inline constexpr int TAG_META_ID_NAV_CALIB_GYRO_Z_OFFSET_TEMP = 37;

// Bit numbers in the NAV_FLAGS meta value.
inline constexpr int NAV_FLAGS_OFFSET_VEHICLE_TYPE_IS_FREE = 0;
// These are bit positions, not masks: test a flag with (flags >> offset) & 1. For example, flags
// 0b10010 (18) has bits 1 and 4 set, which are IS_CAR and NAV_ENABLE_COMPASS.
inline constexpr int NAV_FLAGS_OFFSET_VEHICLE_TYPE_IS_CAR = 1;
inline constexpr int NAV_FLAGS_OFFSET_VEHICLE_TYPE_IS_MOTORCYCLE = 2;
inline constexpr int NAV_FLAGS_OFFSET_NAV_ENABLE_SIDESLIP = 3;
inline constexpr int NAV_FLAGS_OFFSET_NAV_ENABLE_COMPASS = 4;
inline constexpr int NAV_FLAGS_OFFSET_NAV_ENABLE_BACKWARDS = 5;

// "StringLog" identifiers.
inline constexpr int TAG_STRING_LOG_ID_TXT = 0;
// TXT and ELOG both equal 0, so a switch cannot use both as case labels, and a value of 0 cannot
// tell them apart.
inline constexpr int TAG_STRING_LOG_ID_ELOG = 0;
inline constexpr int TAG_STRING_LOG_ID_MONITOR = 1;
inline constexpr int TAG_STRING_LOG_ID_DLOG = 2;
inline constexpr int TAG_STRING_LOG_ID_DEBUG = 3;
inline constexpr int TAG_STRING_LOG_ID_TOPIC = 4;
inline constexpr int TAG_STRING_LOG_ID_SYSTEM_INPUT = 5;
inline constexpr int TAG_STRING_LOG_ID_STATUS = 6;

// "BytesLog" identifiers.
inline constexpr int TAG_BYTES_LOG_ID_TMP = 0;
// The AT and GPS serial streams each take a TX identifier followed by RX on the next number.
inline constexpr int TAG_BYTES_LOG_ID_SERIAL_AT_TX = 1;
inline constexpr int TAG_BYTES_LOG_ID_SERIAL_AT_RX = 2;
inline constexpr int TAG_BYTES_LOG_ID_SERIAL_GPS_TX = 3;
inline constexpr int TAG_BYTES_LOG_ID_SERIAL_GPS_RX = 4;
inline constexpr int TAG_BYTES_LOG_ID_RTCM3 = 5;
inline constexpr int TAG_BYTES_LOG_ID_DEBUG = 6;
inline constexpr int TAG_BYTES_LOG_ID_FIRMWARE_UPDATE = 7;

// "Misc" identifiers and the groups they become (others: "Misc_" and the number).
inline constexpr int TAG_MISC_ID_SONIC_DISTANCE = 1;
// Misc identifiers start at 1. Identifier 0 has no entry, so misc_group_name(0) returns Misc_0.
inline constexpr int TAG_MISC_ID_LIDAR_DISTANCE = 2;
inline constexpr int TAG_MISC_ID_THROTTLE = 3;
// ESC numbers do not follow the order of the suffixes (ESC0 is APP_FR, ESC1 APP_RL, ESC2 APP_FL,
// ESC3 APP_RR), so names must come from the table, not be built from the index.
inline constexpr int TAG_MISC_ID_ESC0_APP = 4;
inline constexpr int TAG_MISC_ID_ESC1_APP = 5;
inline constexpr int TAG_MISC_ID_ESC2_APP = 6;
inline constexpr int TAG_MISC_ID_ESC3_APP = 7;
inline constexpr int TAG_MISC_ID_DRIFT_ANGLE = 8;
inline constexpr int TAG_MISC_ID_DRIFT_DURATION = 9;
inline constexpr int TAG_MISC_ID_DRIFT_DISTANCE = 10;
inline constexpr int TAG_MISC_ID_DRIFT_DURATION2 = 11;
inline constexpr int TAG_MISC_ID_DRIFT_DISTANCE2 = 12;
// The array size must match the initialiser count. More entries fail to compile, while fewer leave
// value-initialised entries with id 0 that id_name would match for id 0, so raise the size with
// each new identifier.
inline constexpr std::array<IdName, 12> GROUP_MISC_ID_NAME_LOOKUP{{
    {TAG_MISC_ID_SONIC_DISTANCE, "Sonic_Distance"},
    {TAG_MISC_ID_LIDAR_DISTANCE, "LIDAR_Distance"},
    {TAG_MISC_ID_THROTTLE, "Throttle"},
    {TAG_MISC_ID_ESC0_APP, "APP_FR"},
    {TAG_MISC_ID_ESC1_APP, "APP_RL"},
    {TAG_MISC_ID_ESC2_APP, "APP_FL"},
    {TAG_MISC_ID_ESC3_APP, "APP_RR"},
    {TAG_MISC_ID_DRIFT_ANGLE, "Drift_Angle"},
    {TAG_MISC_ID_DRIFT_DURATION, "Drift_Duration"},
    {TAG_MISC_ID_DRIFT_DISTANCE, "Drift_Distance"},
    {TAG_MISC_ID_DRIFT_DURATION2, "Drift_Duration2"},
    {TAG_MISC_ID_DRIFT_DISTANCE2, "Drift_Distance2"},
}};

// "Sensor_1X" identifiers (one value) and their groups (others: "Sensor_1X_" and the number).
inline constexpr int TAG_SENSOR_ID_TEMPERATURE0 = 0;
// Sensor_1X identifiers run without gaps from 0 to 19 and all have names, so the Sensor_1X_
// fallback name appears only for identifiers outside that range.
inline constexpr int TAG_SENSOR_ID_TEMPERATURE1 = 1;
inline constexpr int TAG_SENSOR_ID_TEMPERATURE2 = 2;
inline constexpr int TAG_SENSOR_ID_TEMPERATURE3 = 3;
inline constexpr int TAG_SENSOR_ID_TEMPERATURE4 = 4;
inline constexpr int TAG_SENSOR_ID_TEMPERATURE5 = 5;
inline constexpr int TAG_SENSOR_ID_TEMPERATURE6 = 6;
inline constexpr int TAG_SENSOR_ID_TEMPERATURE7 = 7;
inline constexpr int TAG_SENSOR_ID_TEMPERATURE8 = 8;
inline constexpr int TAG_SENSOR_ID_TEMPERATURE9 = 9;
inline constexpr int TAG_SENSOR_ID_GPS_ACCURACY_LOCATION = 10;
inline constexpr int TAG_SENSOR_ID_GPS_ACCURACY_VELOCITY = 11;
inline constexpr int TAG_SENSOR_ID_GPS_ACCURACY_ALTITUDE = 12;
inline constexpr int TAG_SENSOR_ID_GPS_ACCURACY_HEADING = 13;
inline constexpr int TAG_SENSOR_ID_ENGINE_SPEED = 14;
inline constexpr int TAG_SENSOR_ID_AUX_VEHICLE_SPEED = 15;
inline constexpr int TAG_SENSOR_ID_MCU_TEMPERATURE = 16;
inline constexpr int TAG_SENSOR_ID_IMU_TEMPERATURE = 17;
inline constexpr int TAG_SENSOR_ID_NAV_SIDESLIPANGLE = 18;
inline constexpr int TAG_SENSOR_ID_GPS_SAT_COUNT = 19;
// Twenty entries cover identifiers 0 to 19. An added identifier needs a constant, an entry, and
// the size raised in step.
inline constexpr std::array<IdName, 20> GROUP_SENSOR_1X_ID_NAME_LOOKUP{{
    {TAG_SENSOR_ID_TEMPERATURE0, "Temperature0"},
    {TAG_SENSOR_ID_TEMPERATURE1, "Temperature1"},
    {TAG_SENSOR_ID_TEMPERATURE2, "Temperature2"},
    {TAG_SENSOR_ID_TEMPERATURE3, "Temperature3"},
    {TAG_SENSOR_ID_TEMPERATURE4, "Temperature4"},
    {TAG_SENSOR_ID_TEMPERATURE5, "Temperature5"},
    {TAG_SENSOR_ID_TEMPERATURE6, "Temperature6"},
    {TAG_SENSOR_ID_TEMPERATURE7, "Temperature7"},
    {TAG_SENSOR_ID_TEMPERATURE8, "Temperature8"},
    {TAG_SENSOR_ID_TEMPERATURE9, "Temperature9"},
    {TAG_SENSOR_ID_GPS_ACCURACY_LOCATION, "GPS_Accuracy_Location"},
    {TAG_SENSOR_ID_GPS_ACCURACY_VELOCITY, "GPS_Accuracy_Velocity"},
    {TAG_SENSOR_ID_GPS_ACCURACY_ALTITUDE, "GPS_Accuracy_Altitude"},
    {TAG_SENSOR_ID_GPS_ACCURACY_HEADING, "GPS_Accuracy_Heading"},
    {TAG_SENSOR_ID_ENGINE_SPEED, "Engine_Speed"},
    {TAG_SENSOR_ID_AUX_VEHICLE_SPEED, "Aux_Vehicle_Speed"},
    {TAG_SENSOR_ID_MCU_TEMPERATURE, "MCU_Temperature"},
    {TAG_SENSOR_ID_IMU_TEMPERATURE, "IMU_Temperature"},
    {TAG_SENSOR_ID_NAV_SIDESLIPANGLE, "Nav_SideSlipAngle"},
    {TAG_SENSOR_ID_GPS_SAT_COUNT, "GPS_Satellite_Count"},
}};

// "Sensor_2X" / "Sensor_3X" identifiers: the group and the names of "Value1".. "Value3".
struct MultiValueName {
  // The identifier that find_multi compares; the first entry with this id is returned whole.
  int id;
  // The name of the output group. traces[0] names the trace made from Value1, and so on, so
  // Sensor_2X entries fill the first two and the Sensor_3X entry fills all three.
  std::string_view group;
  std::array<std::string_view, 3> traces;  // unused entries are empty
};
// Sensor_2X identifiers start at 1, so sensor_2x_names(0) returns nullopt. The three MLX entries
// share trace names and differ only in their group.
inline constexpr int TAG_SENSOR_2X_ID_MLX_TEMP_L = 1;
inline constexpr int TAG_SENSOR_2X_ID_MLX_TEMP_C = 2;
inline constexpr int TAG_SENSOR_2X_ID_MLX_TEMP_R = 3;
inline constexpr int TAG_SENSOR_2X_ID_TEMPHUMIP0 = 4;
inline constexpr std::array<MultiValueName, 4> GROUP_SENSOR_2X_ID_NAME_LOOKUP{{
    {TAG_SENSOR_2X_ID_MLX_TEMP_L, "MLX_Temp_L", {"Temp_Obj", "Temp_Amb", ""}},
    {TAG_SENSOR_2X_ID_MLX_TEMP_C, "MLX_Temp_C", {"Temp_Obj", "Temp_Amb", ""}},
    {TAG_SENSOR_2X_ID_MLX_TEMP_R, "MLX_Temp_R", {"Temp_Obj", "Temp_Amb", ""}},
    {TAG_SENSOR_2X_ID_TEMPHUMIP0, "TempHumid", {"Temperature", "Humidity", ""}},
}};
// The single 3X entry fills all three trace names; any other identifier gives nullopt.
inline constexpr int TAG_SENSOR_3X_ID_GYRO_BIAS = 1;
inline constexpr std::array<MultiValueName, 1> GROUP_SENSOR_3X_ID_NAME_LOOKUP{{
    {TAG_SENSOR_3X_ID_GYRO_BIAS, "GyroCalibBias", {"BiasX", "BiasY", "BiasZ"}},
}};

// "Nav" identifiers; the name is the lower-case rest of the constant name and "ValueX/Y/Z"
// become that name with "_x", "_y", "_z".
inline constexpr int TAG_NAV_ID_A_BOD = 1;
// Nav identifiers run from 1 to 44 without gaps, and each has an entry in the table below.
inline constexpr int TAG_NAV_ID_G_BOD = 2;
inline constexpr int TAG_NAV_ID_A_HOR = 3;
inline constexpr int TAG_NAV_ID_G_HOR = 4;
inline constexpr int TAG_NAV_ID_R = 5;
inline constexpr int TAG_NAV_ID_R_REF = 6;
inline constexpr int TAG_NAV_ID_V_HOR = 7;
inline constexpr int TAG_NAV_ID_V_HOR_REF = 8;
inline constexpr int TAG_NAV_ID_V_NAV = 9;
inline constexpr int TAG_NAV_ID_V_NAV_REF = 10;
inline constexpr int TAG_NAV_ID_P_NAV = 11;
inline constexpr int TAG_NAV_ID_P_NAV_REF = 12;
inline constexpr int TAG_NAV_ID_P_GEO = 13;
inline constexpr int TAG_NAV_ID_P_GEO_REF = 14;
inline constexpr int TAG_NAV_ID_P_GEO_START = 15;
inline constexpr int TAG_NAV_ID_AG_HOR_REF = 16;
inline constexpr int TAG_NAV_ID_A_SEN = 17;
inline constexpr int TAG_NAV_ID_G_SEN = 18;
inline constexpr int TAG_NAV_ID_A_NAV = 19;
// The confidence identifiers are not at a fixed offset from their base (R_REF is 6, R_REF_CONF is
// 20), so a _conf identifier cannot be found by adding a constant.
inline constexpr int TAG_NAV_ID_R_REF_CONF = 20;
inline constexpr int TAG_NAV_ID_V_HOR_REF_CONF = 21;
inline constexpr int TAG_NAV_ID_V_NAV_REF_CONF = 22;
inline constexpr int TAG_NAV_ID_P_NAV_REF_CONF = 23;
inline constexpr int TAG_NAV_ID_P_GEO_REF_CONF = 24;
inline constexpr int TAG_NAV_ID_AG_HOR_REF_CONF = 25;
inline constexpr int TAG_NAV_ID_R_CONF = 26;
inline constexpr int TAG_NAV_ID_V_HOR_CONF = 27;
inline constexpr int TAG_NAV_ID_V_NAV_CONF = 28;
inline constexpr int TAG_NAV_ID_P_NAV_CONF = 29;
inline constexpr int TAG_NAV_ID_P_GEO_CONF = 30;
inline constexpr int TAG_NAV_ID_A_SEN_CONF = 31;
inline constexpr int TAG_NAV_ID_G_SEN_CONF = 32;
inline constexpr int TAG_NAV_ID_A_BOD_CONF = 33;
inline constexpr int TAG_NAV_ID_G_BOD_CONF = 34;
inline constexpr int TAG_NAV_ID_A_HOR_CONF = 35;
inline constexpr int TAG_NAV_ID_G_HOR_CONF = 36;
// From here on, base and confidence identifiers alternate on consecutive numbers, 37 to 44.
inline constexpr int TAG_NAV_ID_R_REF_IMU = 37;
inline constexpr int TAG_NAV_ID_R_REF_IMU_CONF = 38;
inline constexpr int TAG_NAV_ID_R_REF_GPS = 39;
inline constexpr int TAG_NAV_ID_R_REF_GPS_CONF = 40;
inline constexpr int TAG_NAV_ID_R_REF_AUX = 41;
inline constexpr int TAG_NAV_ID_R_REF_AUX_CONF = 42;
inline constexpr int TAG_NAV_ID_V_HOR_REF_AUX = 43;
inline constexpr int TAG_NAV_ID_V_HOR_REF_AUX_CONF = 44;
// nav_trace_name looks up this table and appends an axis suffix. Identifiers missing from it give
// no trace name at all rather than a numbered fallback.
inline constexpr std::array<IdName, 44> GROUP_NAV_ID_NAME_LOOKUP{{
    {TAG_NAV_ID_A_BOD, "a_bod"},
    {TAG_NAV_ID_G_BOD, "g_bod"},
    {TAG_NAV_ID_A_HOR, "a_hor"},
    {TAG_NAV_ID_G_HOR, "g_hor"},
    {TAG_NAV_ID_R, "r"},
    {TAG_NAV_ID_R_REF, "r_ref"},
    {TAG_NAV_ID_V_HOR, "v_hor"},
    {TAG_NAV_ID_V_HOR_REF, "v_hor_ref"},
    {TAG_NAV_ID_V_NAV, "v_nav"},
    {TAG_NAV_ID_V_NAV_REF, "v_nav_ref"},
    {TAG_NAV_ID_P_NAV, "p_nav"},
    {TAG_NAV_ID_P_NAV_REF, "p_nav_ref"},
    {TAG_NAV_ID_P_GEO, "p_geo"},
    {TAG_NAV_ID_P_GEO_REF, "p_geo_ref"},
    {TAG_NAV_ID_P_GEO_START, "p_geo_start"},
    {TAG_NAV_ID_AG_HOR_REF, "ag_hor_ref"},
    {TAG_NAV_ID_A_SEN, "a_sen"},
    {TAG_NAV_ID_G_SEN, "g_sen"},
    {TAG_NAV_ID_A_NAV, "a_nav"},
    {TAG_NAV_ID_R_REF_CONF, "r_ref_conf"},
    {TAG_NAV_ID_V_HOR_REF_CONF, "v_hor_ref_conf"},
    {TAG_NAV_ID_V_NAV_REF_CONF, "v_nav_ref_conf"},
    {TAG_NAV_ID_P_NAV_REF_CONF, "p_nav_ref_conf"},
    {TAG_NAV_ID_P_GEO_REF_CONF, "p_geo_ref_conf"},
    {TAG_NAV_ID_AG_HOR_REF_CONF, "ag_hor_ref_conf"},
    {TAG_NAV_ID_R_CONF, "r_conf"},
    {TAG_NAV_ID_V_HOR_CONF, "v_hor_conf"},
    {TAG_NAV_ID_V_NAV_CONF, "v_nav_conf"},
    {TAG_NAV_ID_P_NAV_CONF, "p_nav_conf"},
    {TAG_NAV_ID_P_GEO_CONF, "p_geo_conf"},
    {TAG_NAV_ID_A_SEN_CONF, "a_sen_conf"},
    {TAG_NAV_ID_G_SEN_CONF, "g_sen_conf"},
    {TAG_NAV_ID_A_BOD_CONF, "a_bod_conf"},
    {TAG_NAV_ID_G_BOD_CONF, "g_bod_conf"},
    {TAG_NAV_ID_A_HOR_CONF, "a_hor_conf"},
    {TAG_NAV_ID_G_HOR_CONF, "g_hor_conf"},
    {TAG_NAV_ID_R_REF_IMU, "r_ref_imu"},
    {TAG_NAV_ID_R_REF_IMU_CONF, "r_ref_imu_conf"},
    {TAG_NAV_ID_R_REF_GPS, "r_ref_gps"},
    {TAG_NAV_ID_R_REF_GPS_CONF, "r_ref_gps_conf"},
    {TAG_NAV_ID_R_REF_AUX, "r_ref_aux"},
    {TAG_NAV_ID_R_REF_AUX_CONF, "r_ref_aux_conf"},
    {TAG_NAV_ID_V_HOR_REF_AUX, "v_hor_ref_aux"},
    {TAG_NAV_ID_V_HOR_REF_AUX_CONF, "v_hor_ref_aux_conf"},
}};

// "Quadro" identifiers (7 is unused).
inline constexpr int TAG_QUADRO_ID_PID_R_SET = 1;
// Identifier 7 is skipped, so the R outputs are 5, 6 and 8, and a loop over consecutive numbers
// would hit an unnamed identifier.
inline constexpr int TAG_QUADRO_ID_PID_R_IST = 2;
inline constexpr int TAG_QUADRO_ID_PID_RR_SET = 3;
inline constexpr int TAG_QUADRO_ID_PID_RR_IST = 4;
inline constexpr int TAG_QUADRO_ID_PID_R_OUT_P = 5;
inline constexpr int TAG_QUADRO_ID_PID_R_OUT_I = 6;
inline constexpr int TAG_QUADRO_ID_PID_R_OUT_D = 8;
inline constexpr int TAG_QUADRO_ID_PID_RR_OUT_P = 9;
inline constexpr int TAG_QUADRO_ID_PID_RR_OUT_I = 10;
inline constexpr int TAG_QUADRO_ID_PID_RR_OUT_D = 11;
// No helper in this header wraps this table, so look names up with
// id_name(GROUP_QUADRO_ID_NAME_LOOKUP, id). That call yields nullopt for 7 and for anything above
// 11.
inline constexpr std::array<IdName, 10> GROUP_QUADRO_ID_NAME_LOOKUP{{
    {TAG_QUADRO_ID_PID_R_SET, "pid_r_set"},
    {TAG_QUADRO_ID_PID_R_IST, "pid_r_ist"},
    {TAG_QUADRO_ID_PID_RR_SET, "pid_rr_set"},
    {TAG_QUADRO_ID_PID_RR_IST, "pid_rr_ist"},
    {TAG_QUADRO_ID_PID_R_OUT_P, "pid_r_out_p"},
    {TAG_QUADRO_ID_PID_R_OUT_I, "pid_r_out_i"},
    {TAG_QUADRO_ID_PID_R_OUT_D, "pid_r_out_d"},
    {TAG_QUADRO_ID_PID_RR_OUT_P, "pid_rr_out_p"},
    {TAG_QUADRO_ID_PID_RR_OUT_I, "pid_rr_out_i"},
    {TAG_QUADRO_ID_PID_RR_OUT_D, "pid_rr_out_d"},
}};

// Module identifiers ("ModuleID") of the loggers' timing statistics; 27..30 have no name entry.
inline constexpr int DEBUG_MODULE_ID_DEBUG1 = 0;
// Module identifiers run from 0 to 30 without gaps.
inline constexpr int DEBUG_MODULE_ID_DEBUG2 = 1;
inline constexpr int DEBUG_MODULE_ID_DEBUG3 = 2;
inline constexpr int DEBUG_MODULE_ID_STORAGE = 3;
inline constexpr int DEBUG_MODULE_ID_AGM = 4;
inline constexpr int DEBUG_MODULE_ID_GPS = 5;
inline constexpr int DEBUG_MODULE_ID_BARO = 6;
inline constexpr int DEBUG_MODULE_ID_DISPLAY = 7;
inline constexpr int DEBUG_MODULE_ID_WIFI = 8;
inline constexpr int DEBUG_MODULE_ID_CELL = 9;
inline constexpr int DEBUG_MODULE_ID_BLE = 10;
inline constexpr int DEBUG_MODULE_ID_LORA = 11;
inline constexpr int DEBUG_MODULE_ID_SENSOR = 12;
inline constexpr int DEBUG_MODULE_ID_REALTIME = 13;
inline constexpr int DEBUG_MODULE_ID_TEMPHUMID = 14;
inline constexpr int DEBUG_MODULE_ID_STATUS = 15;
inline constexpr int DEBUG_MODULE_ID_TIME = 16;
inline constexpr int DEBUG_MODULE_ID_CAN = 17;
inline constexpr int DEBUG_MODULE_ID_TEMPERATURE = 18;
inline constexpr int DEBUG_MODULE_ID_WEBSITE = 19;
inline constexpr int DEBUG_MODULE_ID_MEMORY = 20;
inline constexpr int DEBUG_MODULE_ID_SERCOM = 21;
inline constexpr int DEBUG_MODULE_ID_BATTERY = 22;
inline constexpr int DEBUG_MODULE_ID_GPIO = 23;
inline constexpr int DEBUG_MODULE_ID_SYSTEM = 24;
inline constexpr int DEBUG_MODULE_ID_MODE = 25;
inline constexpr int DEBUG_MODULE_ID_NAV = 26;
// These four have constants but no table entry, so debug_module_group_name falls back for them.
// For example, module 28 with source group DEBUG_MODULE_DT gives DEBUG_MODULE_DT_ID28.
inline constexpr int DEBUG_MODULE_ID_NET = 27;
inline constexpr int DEBUG_MODULE_ID_STREAMIO = 28;
inline constexpr int DEBUG_MODULE_ID_DATABASE = 29;
inline constexpr int DEBUG_MODULE_ID_DATAIO = 30;
// The 27 entries cover identifiers 0 to 26 in order. Adding a name for 27 or above means raising
// the size in step.
inline constexpr std::array<IdName, 27> GROUP_DEBUG_MODULE_ID_NAME_LOOKUP{{
    {DEBUG_MODULE_ID_DEBUG1, "DEBUG1"},
    {DEBUG_MODULE_ID_DEBUG2, "DEBUG2"},
    {DEBUG_MODULE_ID_DEBUG3, "DEBUG3"},
    {DEBUG_MODULE_ID_STORAGE, "STORAGE"},
    {DEBUG_MODULE_ID_AGM, "AGM"},
    {DEBUG_MODULE_ID_GPS, "GPS"},
    {DEBUG_MODULE_ID_BARO, "BARO"},
    {DEBUG_MODULE_ID_DISPLAY, "DISPLAY"},
    {DEBUG_MODULE_ID_WIFI, "WIFI"},
    {DEBUG_MODULE_ID_CELL, "CELL"},
    {DEBUG_MODULE_ID_BLE, "BLE"},
    {DEBUG_MODULE_ID_LORA, "LORA"},
    {DEBUG_MODULE_ID_SENSOR, "SENSOR"},
    {DEBUG_MODULE_ID_REALTIME, "REALTIME"},
    {DEBUG_MODULE_ID_TEMPHUMID, "TEMPHUMID"},
    {DEBUG_MODULE_ID_STATUS, "STATUS"},
    {DEBUG_MODULE_ID_TIME, "TIME"},
    {DEBUG_MODULE_ID_CAN, "CAN"},
    {DEBUG_MODULE_ID_TEMPERATURE, "TEMPERATURE"},
    {DEBUG_MODULE_ID_WEBSITE, "WEBSITE"},
    {DEBUG_MODULE_ID_MEMORY, "MEMORY"},
    {DEBUG_MODULE_ID_SERCOM, "SERCOM"},
    {DEBUG_MODULE_ID_BATTERY, "BATTERY"},
    {DEBUG_MODULE_ID_GPIO, "GPIO"},
    {DEBUG_MODULE_ID_SYSTEM, "SYSTEM"},
    {DEBUG_MODULE_ID_MODE, "MODE"},
    {DEBUG_MODULE_ID_NAV, "NAV"},
}};

// "DEBUG_V" identifiers are character codes; three characters stand for words.
struct CharName {
  // Compared exactly, so the match is case-sensitive: 'P' finds no entry, and
  // debug_v_group_name('P') gives DEBUG_V_P.
  char code;
  std::string_view name;
};
// Only three codes have words; every other character is placed as it is into the group name.
inline constexpr std::array<CharName, 3> DEBUG_V_POSTFIX_LOOKUP{{
    {'p', "Position_Accuracy"},
    {'s', "Speed_Accuracy"},
    {'h', "Altitude_Accuracy"},
}};

// Lookups: the name for an identifier, empty when the table has none.
std::optional<std::string_view> id_name(std::span<const IdName> table, int id);
// Both return a copy of the matching entry. Its views refer to the constant string literals, so
// the copy stays valid after the call.
std::optional<MultiValueName> sensor_2x_names(int id);
std::optional<MultiValueName> sensor_3x_names(int id);

// Group names the unpacking step gives to multiplexed samples.
std::string misc_group_name(int id);       // "Throttle", or "Misc_42"
// Like misc_group_name, this returns a name for every identifier, whereas nav_trace_name returns
// nullopt when the identifier is unknown.
std::string sensor_1x_group_name(int id);  // "Engine_Speed", or "Sensor_1X_42"
// Source group "_" module name, or "_ID" and the number ("DEBUG_MODULE_DT_GPS", "DEBUG_MODULE_DT_ID27").
std::string debug_module_group_name(std::string_view source_group, int module_id);
// "DEBUG_V_" and the character, or its word ("DEBUG_V_Position_Accuracy").
std::string debug_v_group_name(char code);
// Trace name of a "Nav" vector component: nav name plus "_x", "_y" or "_z" (axis 0..2).
std::optional<std::string> nav_trace_name(int id, int axis);

}  // namespace mv::data
