// Names of the logger configuration settings (in event logs with the prefix "cfg."),
// and the list of all in their defined order.
#pragma once

#include <array>
#include <string_view>

namespace mv::formats {

// Each value is a string literal with static storage, so the views never dangle, and inline
// constexpr gives one shared definition in every file that includes this header.
inline constexpr std::string_view TAG_CFG_MEM_CFG_ID = "MEM_CFG_ID";
inline constexpr std::string_view TAG_CFG_MEM_COMMIT = "MEM_COMMIT";
inline constexpr std::string_view TAG_CFG_MEM_BOOT_MODE_RQST = "MEM_BOOT_MODE_RQST";
inline constexpr std::string_view TAG_CFG_DEVICE_ID = "DEVICE_ID";
inline constexpr std::string_view TAG_CFG_ENABLE_AUTO_CALIB = "ENABLE_AUTO_CALIB";
inline constexpr std::string_view TAG_CFG_GX_BIAS = "GX_BIAS";
inline constexpr std::string_view TAG_CFG_GY_BIAS = "GY_BIAS";
inline constexpr std::string_view TAG_CFG_GZ_BIAS = "GZ_BIAS";
inline constexpr std::string_view TAG_CFG_GX_BIAS_TEMP = "GX_BIAS_TEMP";
inline constexpr std::string_view TAG_CFG_GY_BIAS_TEMP = "GY_BIAS_TEMP";
inline constexpr std::string_view TAG_CFG_GZ_BIAS_TEMP = "GZ_BIAS_TEMP";
inline constexpr std::string_view TAG_CFG_MOUNT_ROLL = "MOUNT_ROLL";
inline constexpr std::string_view TAG_CFG_MOUNT_PITCH = "MOUNT_PITCH";
inline constexpr std::string_view TAG_CFG_MOUNT_YAW = "MOUNT_YAW";
inline constexpr std::string_view TAG_CFG_AX_CALIB_OFFSET = "AX_CALIB_OFFSET";
inline constexpr std::string_view TAG_CFG_AY_CALIB_OFFSET = "AY_CALIB_OFFSET";
inline constexpr std::string_view TAG_CFG_AZ_CALIB_OFFSET = "AZ_CALIB_OFFSET";
inline constexpr std::string_view TAG_CFG_AX_CALIB_SCALE = "AX_CALIB_SCALE";
inline constexpr std::string_view TAG_CFG_AY_CALIB_SCALE = "AY_CALIB_SCALE";
inline constexpr std::string_view TAG_CFG_AZ_CALIB_SCALE = "AZ_CALIB_SCALE";
inline constexpr std::string_view TAG_CFG_MX_CALIB_OFFSET = "MX_CALIB_OFFSET";
inline constexpr std::string_view TAG_CFG_MY_CALIB_OFFSET = "MY_CALIB_OFFSET";
inline constexpr std::string_view TAG_CFG_MZ_CALIB_OFFSET = "MZ_CALIB_OFFSET";
inline constexpr std::string_view TAG_CFG_MX_CALIB_SCALE = "MX_CALIB_SCALE";
inline constexpr std::string_view TAG_CFG_MY_CALIB_SCALE = "MY_CALIB_SCALE";
inline constexpr std::string_view TAG_CFG_MZ_CALIB_SCALE = "MZ_CALIB_SCALE";
inline constexpr std::string_view TAG_CFG_BATLV_A_CALIB_FAC = "BATLV_A_CALIB_FAC";
inline constexpr std::string_view TAG_CFG_ALPHA_REF_VEL = "ALPHA_REF_VEL";
inline constexpr std::string_view TAG_CFG_ALPHA_REF_ROLL = "ALPHA_REF_ROLL";
inline constexpr std::string_view TAG_CFG_ALPHA_REF_PITCH = "ALPHA_REF_PITCH";
inline constexpr std::string_view TAG_CFG_ALPHA_REF_YAW = "ALPHA_REF_YAW";
inline constexpr std::string_view TAG_CFG_ALPHA_REF_POSI = "ALPHA_REF_POSI";
inline constexpr std::string_view TAG_CFG_ALPHA_REF_ALT = "ALPHA_REF_ALT";
// From here on the strings are lower case while the constant names stay upper case; string_view
// comparison is case-sensitive, so these keys match only exactly as written.
inline constexpr std::string_view TAG_CFG_RECORD_STOP_AFTER = "record_stop_after";
inline constexpr std::string_view TAG_CFG_ALWAYS_RECORDING = "always_recording";
inline constexpr std::string_view TAG_CFG_AUTO_RECORDING = "auto_recording";
inline constexpr std::string_view TAG_CFG_AUTO_SLEEP = "auto_sleep";
inline constexpr std::string_view TAG_CFG_AUTO_SLEEP_DURATION = "auto_sleep_duration";
inline constexpr std::string_view TAG_CFG_AUTO_HALT_BAT_LOW = "auto_halt_bat_low";
inline constexpr std::string_view TAG_CFG_AUTO_HALT_EXT_POWER = "auto_halt_ext_power";
inline constexpr std::string_view TAG_CFG_AUTO_HALT_EXT_POWER_DURATION = "auto_halt_ext_power_duration";
inline constexpr std::string_view TAG_CFG_AUTO_WAKEUP_ON_EXT_POWER = "auto_wakeup_on_ext_power";
inline constexpr std::string_view TAG_CFG_ENABLE_GNSS_GPS = "enable_gnss_gps";
inline constexpr std::string_view TAG_CFG_ENABLE_GNSS_GLONASS = "enable_gnss_glonass";
inline constexpr std::string_view TAG_CFG_ENABLE_GNSS_GALILEO = "enable_gnss_galileo";
inline constexpr std::string_view TAG_CFG_ENABLE_GNSS_BEIDOU = "enable_gnss_beidou";
// The SAMPLERATE constants hold "sampletime_..." strings; the string, not the constant name, is
// what gets compared or written.
inline constexpr std::string_view TAG_CFG_SETT_SAMPLERATE_ACCELGYRO = "sampletime_accelgyro";
inline constexpr std::string_view TAG_CFG_SETT_SAMPLERATE_MAG = "sampletime_mag";
inline constexpr std::string_view TAG_CFG_SETT_LOWPASS_ACCEL = "lowpass_accel";
inline constexpr std::string_view TAG_CFG_SETT_LOWPASS_GYRO = "lowpass_gyro";
inline constexpr std::string_view TAG_CFG_SETT_LOWPASS_BARO = "lowpass_baro";
inline constexpr std::string_view TAG_CFG_BAT_LV_DESIGN_CAPACITY = "bat_lv_design_capacity";
inline constexpr std::string_view TAG_CFG_NAV_VEHICLE_TYPE_FREE = "vehicle_type_is_free";
inline constexpr std::string_view TAG_CFG_NAV_VEHICLE_TYPE_CAR = "vehicle_type_is_car";
inline constexpr std::string_view TAG_CFG_NAV_VEHICLE_TYPE_MOTORCYCLE = "vehicle_type_is_motorcycle";
inline constexpr std::string_view TAG_CFG_NAV_ENABLE_SIDESLIP = "nav_enable_sideslip";
inline constexpr std::string_view TAG_CFG_NAV_ENABLE_COMPASS = "nav_enable_compass";
inline constexpr std::string_view TAG_CFG_NAV_COMPASS_DECLINATION = "nav_compass_declination";
inline constexpr std::string_view TAG_CFG_NAV_ENABLE_BACKWARDS = "nav_enable_backwards";
// The value is just "name"; a full-string comparison matches only that exact key, not longer keys
// that contain it.
inline constexpr std::string_view TAG_CFG_DEVICE_NAME = "name";
inline constexpr std::string_view TAG_CFG_DEVICE_TYPE = "device_type";
inline constexpr std::string_view TAG_CFG_ENABLE_PUBLISH_STATUS_PERIODIC = "enable_status_publish_periodic";
inline constexpr std::string_view TAG_CFG_STATUS_PUBLISH_PERIOD_DURATION = "status_publish_period_duration";
inline constexpr std::string_view TAG_CFG_WIFI_HOTSPOT_NAME = "wifi_hotspot_name";
inline constexpr std::string_view TAG_CFG_WIFI_HOTSPOT_PASSWORD = "wifi_hotspot_password";
inline constexpr std::string_view TAG_CFG_MONITOR_USE_BLE = "monitor_use_ble";
inline constexpr std::string_view TAG_CFG_MONITOR_USE_WIFI = "monitor_use_wifi";
inline constexpr std::string_view TAG_CFG_MONITOR_USE_CELLULAR = "monitor_use_cellular";
inline constexpr std::string_view TAG_CFG_MONITOR_USE_NET = "monitor_use_net";
inline constexpr std::string_view TAG_CFG_MORVANE_TARGET_SERVER = "morvane_target_server";
inline constexpr std::string_view TAG_CFG_HTTP_TARGET_PORT = "http_target_port";
inline constexpr std::string_view TAG_CFG_WS_TARGET_PORT = "ws_target_port";
inline constexpr std::string_view TAG_CFG_UDP_TARGET_PORT = "udp_target_port";
inline constexpr std::string_view TAG_CFG_TCP_TARGET_PORT = "tcp_target_port";
inline constexpr std::string_view TAG_CFG_CELL_APN = "cell_apn";
inline constexpr std::string_view TAG_CFG_CELL_USER = "cell_user";
// CELL_PASS holds the full word "cell_password", unlike its constant name.
inline constexpr std::string_view TAG_CFG_CELL_PASS = "cell_password";
inline constexpr std::string_view TAG_CFG_CELL_PIN = "cell_pin";
inline constexpr std::string_view TAG_CFG_WIFI_MODE_CONNECT_TO = "wifi_mode_connect_to";
// WIFI_SSID and WIFI_PASSWORD hold the longer "wifi_connect_to_..." strings.
inline constexpr std::string_view TAG_CFG_WIFI_SSID = "wifi_connect_to_ssid";
inline constexpr std::string_view TAG_CFG_WIFI_PASSWORD = "wifi_connect_to_password";
// These use the SETT_TAG_ prefix instead of TAG_CFG_, yet TAG_CFG_ALL lists them like the rest.
inline constexpr std::string_view SETT_TAG_TRACK_ID = "track_id";
inline constexpr std::string_view SETT_TAG_TRACK_GATE_A_LAT = "track_gate_a_lat";
inline constexpr std::string_view SETT_TAG_TRACK_GATE_A_LON = "track_gate_a_lon";
inline constexpr std::string_view SETT_TAG_TRACK_GATE_A_ALT = "track_gate_a_alt";
inline constexpr std::string_view SETT_TAG_TRACK_GATE_A_HEAD = "track_gate_a_head";
inline constexpr std::string_view SETT_TAG_TRACK_GATE_B_LAT = "track_gate_b_lat";
inline constexpr std::string_view SETT_TAG_TRACK_GATE_B_LON = "track_gate_b_lon";
inline constexpr std::string_view SETT_TAG_TRACK_GATE_B_ALT = "track_gate_b_alt";
inline constexpr std::string_view SETT_TAG_TRACK_GATE_B_HEAD = "track_gate_b_head";
// DETECTION_RADIUS holds "track_gate_radius", without the word detection.
inline constexpr std::string_view SETT_TAG_TRACK_GATE_DETECTION_RADIUS = "track_gate_radius";
inline constexpr std::string_view TAG_CFG_PARAM_HV_BAT_CAPACITY = "hv_bat_capacity";
inline constexpr std::string_view TAG_CFG_PARAM_USE_DMC_SOC = "use_dmc_soc";
// These strings mix upper and lower case, as in "BAT_PARAM_TempCo", and must be kept exactly so.
inline constexpr std::string_view TAG_CFG_BAT_PARAM_RCOMP0 = "BAT_PARAM_RCOMP0";
inline constexpr std::string_view TAG_CFG_BAT_PARAM_TEMPCO = "BAT_PARAM_TempCo";
inline constexpr std::string_view TAG_CFG_BAT_PARAM_FULLCAPREP = "BAT_PARAM_FullCapRep";
inline constexpr std::string_view TAG_CFG_BAT_PARAM_CYCLES = "BAT_PARAM_Cycles";
inline constexpr std::string_view TAG_CFG_BAT_PARAM_FULLCAPNOM = "BAT_PARAM_FullCapNom";
inline constexpr std::string_view TAG_CFG_BAT_PARAM_DESIGNCAPACITY = "BAT_PARAM_DesignCapacity";
inline constexpr std::string_view TAG_CFG_PARAM_MOTCTRL_MODE = "motor_ctrl_mode";
inline constexpr std::string_view TAG_CFG_PARAM_MOTCTRL_K = "motor_ctrl_K";
inline constexpr std::string_view TAG_CFG_PARAM_MOTCTRL_P = "motor_ctrl_P";
inline constexpr std::string_view TAG_CFG_PARAM_MOTCTRL_I = "motor_ctrl_I";
// SET_SPEED holds "set_speed", without the "motor_ctrl_" start of the four constants before it.
inline constexpr std::string_view TAG_CFG_PARAM_MOTCTRL_SET_SPEED = "set_speed";

// The size 104 equals the number of constants above. std::array accepts fewer initializers and
// fills the rest with empty views, so a new constant needs both an entry here and a larger size,
// or loops over this array will miss it.
inline constexpr std::array<std::string_view, 104> TAG_CFG_ALL = {
    TAG_CFG_MEM_CFG_ID,
    TAG_CFG_MEM_COMMIT,
    TAG_CFG_MEM_BOOT_MODE_RQST,
    TAG_CFG_DEVICE_ID,
    TAG_CFG_ENABLE_AUTO_CALIB,
    TAG_CFG_GX_BIAS,
    TAG_CFG_GY_BIAS,
    TAG_CFG_GZ_BIAS,
    TAG_CFG_GX_BIAS_TEMP,
    TAG_CFG_GY_BIAS_TEMP,
    TAG_CFG_GZ_BIAS_TEMP,
    TAG_CFG_MOUNT_ROLL,
    TAG_CFG_MOUNT_PITCH,
    TAG_CFG_MOUNT_YAW,
    TAG_CFG_AX_CALIB_OFFSET,
    TAG_CFG_AY_CALIB_OFFSET,
    TAG_CFG_AZ_CALIB_OFFSET,
    TAG_CFG_AX_CALIB_SCALE,
    TAG_CFG_AY_CALIB_SCALE,
    TAG_CFG_AZ_CALIB_SCALE,
    TAG_CFG_MX_CALIB_OFFSET,
    TAG_CFG_MY_CALIB_OFFSET,
    TAG_CFG_MZ_CALIB_OFFSET,
    TAG_CFG_MX_CALIB_SCALE,
    TAG_CFG_MY_CALIB_SCALE,
    TAG_CFG_MZ_CALIB_SCALE,
    TAG_CFG_BATLV_A_CALIB_FAC,
    TAG_CFG_ALPHA_REF_VEL,
    TAG_CFG_ALPHA_REF_ROLL,
    TAG_CFG_ALPHA_REF_PITCH,
    TAG_CFG_ALPHA_REF_YAW,
    TAG_CFG_ALPHA_REF_POSI,
    TAG_CFG_ALPHA_REF_ALT,
    TAG_CFG_RECORD_STOP_AFTER,
    TAG_CFG_ALWAYS_RECORDING,
    TAG_CFG_AUTO_RECORDING,
    TAG_CFG_AUTO_SLEEP,
    TAG_CFG_AUTO_SLEEP_DURATION,
    TAG_CFG_AUTO_HALT_BAT_LOW,
    TAG_CFG_AUTO_HALT_EXT_POWER,
    TAG_CFG_AUTO_HALT_EXT_POWER_DURATION,
    TAG_CFG_AUTO_WAKEUP_ON_EXT_POWER,
    TAG_CFG_ENABLE_GNSS_GPS,
    TAG_CFG_ENABLE_GNSS_GLONASS,
    TAG_CFG_ENABLE_GNSS_GALILEO,
    TAG_CFG_ENABLE_GNSS_BEIDOU,
    TAG_CFG_SETT_SAMPLERATE_ACCELGYRO,
    TAG_CFG_SETT_SAMPLERATE_MAG,
    TAG_CFG_SETT_LOWPASS_ACCEL,
    TAG_CFG_SETT_LOWPASS_GYRO,
    TAG_CFG_SETT_LOWPASS_BARO,
    TAG_CFG_BAT_LV_DESIGN_CAPACITY,
    TAG_CFG_NAV_VEHICLE_TYPE_FREE,
    TAG_CFG_NAV_VEHICLE_TYPE_CAR,
    TAG_CFG_NAV_VEHICLE_TYPE_MOTORCYCLE,
    TAG_CFG_NAV_ENABLE_SIDESLIP,
    TAG_CFG_NAV_ENABLE_COMPASS,
    TAG_CFG_NAV_COMPASS_DECLINATION,
    TAG_CFG_NAV_ENABLE_BACKWARDS,
    TAG_CFG_DEVICE_NAME,
    TAG_CFG_DEVICE_TYPE,
    TAG_CFG_ENABLE_PUBLISH_STATUS_PERIODIC,
    TAG_CFG_STATUS_PUBLISH_PERIOD_DURATION,
    TAG_CFG_WIFI_HOTSPOT_NAME,
    TAG_CFG_WIFI_HOTSPOT_PASSWORD,
    TAG_CFG_MONITOR_USE_BLE,
    TAG_CFG_MONITOR_USE_WIFI,
    TAG_CFG_MONITOR_USE_CELLULAR,
    TAG_CFG_MONITOR_USE_NET,
    TAG_CFG_MORVANE_TARGET_SERVER,
    TAG_CFG_HTTP_TARGET_PORT,
    TAG_CFG_WS_TARGET_PORT,
    TAG_CFG_UDP_TARGET_PORT,
    TAG_CFG_TCP_TARGET_PORT,
    TAG_CFG_CELL_APN,
    TAG_CFG_CELL_USER,
    TAG_CFG_CELL_PASS,
    TAG_CFG_CELL_PIN,
    TAG_CFG_WIFI_MODE_CONNECT_TO,
    TAG_CFG_WIFI_SSID,
    TAG_CFG_WIFI_PASSWORD,
    SETT_TAG_TRACK_ID,
    SETT_TAG_TRACK_GATE_A_LAT,
    SETT_TAG_TRACK_GATE_A_LON,
    SETT_TAG_TRACK_GATE_A_ALT,
    SETT_TAG_TRACK_GATE_A_HEAD,
    SETT_TAG_TRACK_GATE_B_LAT,
    SETT_TAG_TRACK_GATE_B_LON,
    SETT_TAG_TRACK_GATE_B_ALT,
    SETT_TAG_TRACK_GATE_B_HEAD,
    SETT_TAG_TRACK_GATE_DETECTION_RADIUS,
    TAG_CFG_PARAM_HV_BAT_CAPACITY,
    TAG_CFG_PARAM_USE_DMC_SOC,
    TAG_CFG_BAT_PARAM_RCOMP0,
    TAG_CFG_BAT_PARAM_TEMPCO,
    TAG_CFG_BAT_PARAM_FULLCAPREP,
    TAG_CFG_BAT_PARAM_CYCLES,
    TAG_CFG_BAT_PARAM_FULLCAPNOM,
    TAG_CFG_BAT_PARAM_DESIGNCAPACITY,
    TAG_CFG_PARAM_MOTCTRL_MODE,
    TAG_CFG_PARAM_MOTCTRL_K,
    TAG_CFG_PARAM_MOTCTRL_P,
    TAG_CFG_PARAM_MOTCTRL_I,
    TAG_CFG_PARAM_MOTCTRL_SET_SPEED,
};

}  // namespace mv::formats
