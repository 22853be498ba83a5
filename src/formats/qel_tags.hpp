// Event tags the loggers write (dotted text), one constant per tag, and the list of all.
#pragma once

#include <array>
#include <string_view>

namespace mv::formats {

// Loading compares names byte for byte, so this upper-case stem forms its own groups: "ble.conn"
// would be a different group from "BLE.conn". Each tag found in a log becomes one group named by
// this full text.
inline constexpr std::string_view ETAG_BLE_CONN = "BLE.conn";
inline constexpr std::string_view ETAG_BLE_MSG = "BLE.msg";
// These three tags share the stem "BLE.server", so, per qel_build_line's rule for nested mappings,
// they can be written on one line as "BLE.server: conn=..., name=..., run=...".
inline constexpr std::string_view ETAG_BLE_SERVER_CONN = "BLE.server.conn";
inline constexpr std::string_view ETAG_BLE_SERVER_NAME = "BLE.server.name";
inline constexpr std::string_view ETAG_BLE_SERVER_RUN = "BLE.server.run";
inline constexpr std::string_view ETAG_BLE_STATE = "BLE.state";
// The baro tags are all 30 characters or fewer, so each loaded group keeps the tag as its value
// trace name.
inline constexpr std::string_view ETAG_BARO_ALT_ABS = "baro.alt_abs";
inline constexpr std::string_view ETAG_BARO_BASELINE = "baro.baseline";
inline constexpr std::string_view ETAG_BARO_PRES = "baro.pres";
// The text has a hyphen where the constant name has an underscore, so the text cannot be rebuilt
// from the constant name; use the constant.
inline constexpr std::string_view ETAG_BARO_REL_ALT = "baro.rel-alt";
inline constexpr std::string_view ETAG_BARO_SEALEVEL_GPS_ALT = "baro.sealevel.gps_alt";
inline constexpr std::string_view ETAG_BARO_SEALEVEL_PRESS = "baro.sealevel.press";
// At 26 characters this is under the 30-character limit of qel_value_trace_name.
inline constexpr std::string_view ETAG_BARO_SEALEVEL_PRESS_SMOOTH = "baro.sealevel.press_smooth";
inline constexpr std::string_view ETAG_BARO_TEMP = "baro.temp";
// The stem "bat" repeats as the second part, as in "bat.bat.sleep.curr"; the text is used as it
// stands.
inline constexpr std::string_view ETAG_BAT_BAT_SLEEP_CURR = "bat.bat.sleep.curr";
inline constexpr std::string_view ETAG_BAT_BAT_SLEEP_DEEP = "bat.bat.sleep.deep";
inline constexpr std::string_view ETAG_BAT_BAT_SLEEP_DUR = "bat.bat.sleep.dur";
inline constexpr std::string_view ETAG_BAT_CHARGE_VOLT = "bat.charge.volt";
inline constexpr std::string_view ETAG_BAT_CURR = "bat.curr";
inline constexpr std::string_view ETAG_BAT_DCDC_MODE = "bat.dcdc.mode";
inline constexpr std::string_view ETAG_BAT_EMPTY = "bat.empty";
inline constexpr std::string_view ETAG_BAT_EXTSUP = "bat.extsup";
inline constexpr std::string_view ETAG_BAT_INTERN_CAP = "bat.intern.cap";
inline constexpr std::string_view ETAG_BAT_INTERN_CURR = "bat.intern.curr";
// The last part is mixed case ("curr_inC"), while the constant name is all upper case; grouping is
// case-sensitive, so only this exact spelling matches.
inline constexpr std::string_view ETAG_BAT_INTERN_CURR_INC = "bat.intern.curr_inC";
inline constexpr std::string_view ETAG_BAT_INTERN_DISCHARGE_CAP = "bat.intern.discharge_cap";
inline constexpr std::string_view ETAG_BAT_INTERN_SOC = "bat.intern.soc";
inline constexpr std::string_view ETAG_BAT_INTERN_SOC_RESET = "bat.intern.soc_reset";
inline constexpr std::string_view ETAG_BAT_INTERN_VOLT = "bat.intern.volt";
inline constexpr std::string_view ETAG_BAT_IS_CHARGING = "bat.is_charging";
inline constexpr std::string_view ETAG_BAT_IS_FULL = "bat.is_full";
inline constexpr std::string_view ETAG_BAT_SOC = "bat.soc";
inline constexpr std::string_view ETAG_BAT_VOLT = "bat.volt";
// The log and uart buffer tags use the same four suffixes (err_full, lvl, max_lvl, rate), one set
// under each stem.
inline constexpr std::string_view ETAG_CELL_BUFF_LOG_TX_ERR_FULL = "cell.buff.log.tx.err_full";
inline constexpr std::string_view ETAG_CELL_BUFF_LOG_TX_LVL = "cell.buff.log.tx.lvl";
inline constexpr std::string_view ETAG_CELL_BUFF_LOG_TX_MAX_LVL = "cell.buff.log.tx.max_lvl";
inline constexpr std::string_view ETAG_CELL_BUFF_LOG_TX_RATE = "cell.buff.log.tx.rate";
inline constexpr std::string_view ETAG_CELL_BUFF_UART_TX_ERR_FULL = "cell.buff.uart.tx.err_full";
// At 26 characters these still keep their own value trace names.
inline constexpr std::string_view ETAG_CELL_BUFF_UART_TX_LVL = "cell.buff.uart.tx.lvl";
inline constexpr std::string_view ETAG_CELL_BUFF_UART_TX_MAX_LVL = "cell.buff.uart.tx.max_lvl";
inline constexpr std::string_view ETAG_CELL_BUFF_UART_TX_RATE = "cell.buff.uart.tx.rate";
// Tags under "cell." cover connection, state, traffic and socket values, each with its own flat
// name.
inline constexpr std::string_view ETAG_CELL_CONN = "cell.conn";
// "cell.state" is also a dotted prefix of "cell.state.id" and "cell.state.name". qel_build_data
// keeps all three as separate groups, because it works on flat names. In the nested mapping of
// qel_dataline_process, however, the key "state" would have to hold a value and a mapping at once.
inline constexpr std::string_view ETAG_CELL_STATE = "cell.state";
inline constexpr std::string_view ETAG_CELL_STATE_ID = "cell.state.id";
inline constexpr std::string_view ETAG_CELL_STATE_NAME = "cell.state.name";
// The rx and tx traffic tags share the suffixes c, dt, rate and total; tx adds costph.
inline constexpr std::string_view ETAG_CELL_TRAFFIC_RX_C = "cell.traffic.rx.c";
inline constexpr std::string_view ETAG_CELL_TRAFFIC_RX_DT = "cell.traffic.rx.dt";
inline constexpr std::string_view ETAG_CELL_TRAFFIC_RX_RATE = "cell.traffic.rx.rate";
inline constexpr std::string_view ETAG_CELL_TRAFFIC_RX_TOTAL = "cell.traffic.rx.total";
inline constexpr std::string_view ETAG_CELL_TRAFFIC_TX_C = "cell.traffic.tx.c";
inline constexpr std::string_view ETAG_CELL_TRAFFIC_TX_COSTPH = "cell.traffic.tx.costph";
inline constexpr std::string_view ETAG_CELL_TRAFFIC_TX_DT = "cell.traffic.tx.dt";
inline constexpr std::string_view ETAG_CELL_TRAFFIC_TX_RATE = "cell.traffic.tx.rate";
inline constexpr std::string_view ETAG_CELL_TRAFFIC_TX_TOTAL = "cell.traffic.tx.total";
inline constexpr std::string_view ETAG_CELL_UDP_MUX = "cell.udp.mux";
inline constexpr std::string_view ETAG_CELL_WS_CONN = "cell.ws.conn";
inline constexpr std::string_view ETAG_CELL_WS_STATE = "cell.ws.state";
// Tags under "cfg." mix upper-case suffixes (ALPHA_REF_ALT) and lower-case ones
// (always_recording); since matching is exact, only the spelling given here is found.
inline constexpr std::string_view ETAG_CFG_ALPHA_REF_ALT = "cfg.ALPHA_REF_ALT";
inline constexpr std::string_view ETAG_CFG_ALPHA_REF_PITCH = "cfg.ALPHA_REF_PITCH";
inline constexpr std::string_view ETAG_CFG_ALPHA_REF_POSI = "cfg.ALPHA_REF_POSI";
inline constexpr std::string_view ETAG_CFG_ALPHA_REF_ROLL = "cfg.ALPHA_REF_ROLL";
inline constexpr std::string_view ETAG_CFG_ALPHA_REF_VEL = "cfg.ALPHA_REF_VEL";
inline constexpr std::string_view ETAG_CFG_ALPHA_REF_YAW = "cfg.ALPHA_REF_YAW";
inline constexpr std::string_view ETAG_CFG_ALWAYS_RECORDING = "cfg.always_recording";
// At 26 characters this is under the limit.
inline constexpr std::string_view ETAG_CFG_AUTO_BOOT_ON_EXT_POWER = "cfg.auto_boot_on_ext_power";
inline constexpr std::string_view ETAG_CFG_AUTO_BOOT_ON_MOTION = "cfg.auto_boot_on_motion";
inline constexpr std::string_view ETAG_CFG_AUTO_HALT_BAT_LOW = "cfg.auto_halt_bat_low";
inline constexpr std::string_view ETAG_CFG_AUTO_HALT_EXT_POWER = "cfg.auto_halt_ext_power";
// This text has 32 characters, over the 30-character limit, so its group gets the value trace name
// "Value" while the group is still named by the full text.
inline constexpr std::string_view ETAG_CFG_AUTO_HALT_EXT_POWER_DURATION = "cfg.auto_halt_ext_power_duration";
inline constexpr std::string_view ETAG_CFG_AUTO_HALT_LONG_SLEEP = "cfg.auto_halt_long_sleep";
// 33 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_CFG_AUTO_HALT_LONG_SLEEP_DURATION = "cfg.auto_halt_long_sleep_duration";
inline constexpr std::string_view ETAG_CFG_AUTO_HALT_NO_MOTION = "cfg.auto_halt_no_motion";
// 32 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_CFG_AUTO_HALT_NO_MOTION_DURATION = "cfg.auto_halt_no_motion_duration";
inline constexpr std::string_view ETAG_CFG_AUTO_RECORDING = "cfg.auto_recording";
// At 43 characters this is the longest cfg tag; its value trace is named "Value".
inline constexpr std::string_view ETAG_CFG_AUTO_RECORDING_STOP_STANDSTILL_DURATION =
    "cfg.auto_recording_stop_standstill_duration";
inline constexpr std::string_view ETAG_CFG_AUTO_SLEEP_NO_MOTION = "cfg.auto_sleep_no_motion";
// 33 characters, so the value trace is named "Value"; without the suffix,
// "cfg.auto_sleep_no_motion" at 24 characters keeps its own name.
inline constexpr std::string_view ETAG_CFG_AUTO_SLEEP_NO_MOTION_DURATION = "cfg.auto_sleep_no_motion_duration";
// 33 characters even without a duration suffix, so this one gets "Value" too.
inline constexpr std::string_view ETAG_CFG_AUTO_STOP_RECORDING_NO_MOTION = "cfg.auto_stop_recording_no_motion";
// 42 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_CFG_AUTO_STOP_RECORDING_NO_MOTION_DURATION =
    "cfg.auto_stop_recording_no_motion_duration";
// 28 characters, under the limit.
inline constexpr std::string_view ETAG_CFG_AUTO_WAKEUP_ON_EXT_POWER = "cfg.auto_wakeup_on_ext_power";
inline constexpr std::string_view ETAG_CFG_AUTO_WAKEUP_ON_MOTION = "cfg.auto_wakeup_on_motion";
// The six calibration tags (AX, AY, AZ by OFFSET and SCALE) appear again under "mem." from 759
// onward; the two stems give separate groups, even though the suffixes match.
inline constexpr std::string_view ETAG_CFG_AX_CALIB_OFFSET = "cfg.AX_CALIB_OFFSET";
inline constexpr std::string_view ETAG_CFG_AX_CALIB_SCALE = "cfg.AX_CALIB_SCALE";
inline constexpr std::string_view ETAG_CFG_AY_CALIB_OFFSET = "cfg.AY_CALIB_OFFSET";
inline constexpr std::string_view ETAG_CFG_AY_CALIB_SCALE = "cfg.AY_CALIB_SCALE";
inline constexpr std::string_view ETAG_CFG_AZ_CALIB_OFFSET = "cfg.AZ_CALIB_OFFSET";
inline constexpr std::string_view ETAG_CFG_AZ_CALIB_SCALE = "cfg.AZ_CALIB_SCALE";
inline constexpr std::string_view ETAG_CFG_BATLV_A_CALIB_FAC = "cfg.BATLV_A_CALIB_FAC";
// 29 characters, one under the limit.
inline constexpr std::string_view ETAG_CFG_BATLV_CAPACITY_DISCHARGED = "cfg.BATLV_CAPACITY_DISCHARGED";
inline constexpr std::string_view ETAG_CFG_BATLV_CHRG_TERM_CURRENT = "cfg.BATLV_CHRG_TERM_CURRENT";
inline constexpr std::string_view ETAG_CFG_BATLV_CHRG_TERM_VOLTAGE = "cfg.BATLV_CHRG_TERM_VOLTAGE";
inline constexpr std::string_view ETAG_CFG_BATLV_DEEPSLEEP_CURRENT = "cfg.BATLV_DEEPSLEEP_CURRENT";
inline constexpr std::string_view ETAG_CFG_BATLV_DESIGN_CAPACITY = "cfg.BATLV_DESIGN_CAPACITY";
inline constexpr std::string_view ETAG_CFG_BATLV_SLEEP_CURRENT = "cfg.BATLV_SLEEP_CURRENT";
// These suffixes are mixed case ("BAT_PARAM_Cycles", "BAT_PARAM_DesignCapacity"); the longest is
// 28 characters.
inline constexpr std::string_view ETAG_CFG_BAT_PARAM_CYCLES = "cfg.BAT_PARAM_Cycles";
inline constexpr std::string_view ETAG_CFG_BAT_PARAM_DESIGNCAPACITY = "cfg.BAT_PARAM_DesignCapacity";
inline constexpr std::string_view ETAG_CFG_BAT_PARAM_FULLCAPNOM = "cfg.BAT_PARAM_FullCapNom";
inline constexpr std::string_view ETAG_CFG_BAT_PARAM_FULLCAPREP = "cfg.BAT_PARAM_FullCapRep";
inline constexpr std::string_view ETAG_CFG_BAT_PARAM_RCOMP0 = "cfg.BAT_PARAM_RCOMP0";
inline constexpr std::string_view ETAG_CFG_BAT_PARAM_TEMPCO = "cfg.BAT_PARAM_TempCo";
inline constexpr std::string_view ETAG_CFG_BLE_NAME = "cfg.ble_name";
inline constexpr std::string_view ETAG_CFG_DB_DATA_HIST_RATE = "cfg.db_data_hist_rate";
inline constexpr std::string_view ETAG_CFG_DEVICE_ID = "cfg.DEVICE_ID";
inline constexpr std::string_view ETAG_CFG_DEVICE_TYPE = "cfg.device_type";
inline constexpr std::string_view ETAG_CFG_DISPLAY_BRIGHTNESS = "cfg.DISPLAY_BRIGHTNESS";
inline constexpr std::string_view ETAG_CFG_ENABLE_AUTO_CALIB = "cfg.ENABLE_AUTO_CALIB";
inline constexpr std::string_view ETAG_CFG_ENABLE_DB_DATA_HIST = "cfg.enable_db_data_hist";
inline constexpr std::string_view ETAG_CFG_ENABLE_EVENTLOG = "cfg.enable_eventlog";
inline constexpr std::string_view ETAG_CFG_ENABLE_GNSS_BEIDOU = "cfg.enable_gnss_beidou";
inline constexpr std::string_view ETAG_CFG_ENABLE_GNSS_GALILEO = "cfg.enable_gnss_galileo";
inline constexpr std::string_view ETAG_CFG_ENABLE_GNSS_GLONASS = "cfg.enable_gnss_glonass";
inline constexpr std::string_view ETAG_CFG_ENABLE_GNSS_GPS = "cfg.enable_gnss_gps";
// 34 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_CFG_ENABLE_STATUS_PUBLISH_PERIODIC = "cfg.enable_status_publish_periodic";
// The gyro bias tags come in pairs per axis, a plain one and one with _TEMP; they reappear under
// "mem." from 769 onward.
inline constexpr std::string_view ETAG_CFG_GX_BIAS = "cfg.GX_BIAS";
inline constexpr std::string_view ETAG_CFG_GX_BIAS_TEMP = "cfg.GX_BIAS_TEMP";
inline constexpr std::string_view ETAG_CFG_GY_BIAS = "cfg.GY_BIAS";
inline constexpr std::string_view ETAG_CFG_GY_BIAS_TEMP = "cfg.GY_BIAS_TEMP";
inline constexpr std::string_view ETAG_CFG_GZ_BIAS = "cfg.GZ_BIAS";
inline constexpr std::string_view ETAG_CFG_GZ_BIAS_TEMP = "cfg.GZ_BIAS_TEMP";
inline constexpr std::string_view ETAG_CFG_HV_BAT_CAPACITY = "cfg.hv_bat_capacity";
// "cfg.id" differs from "cfg.DEVICE_ID" and "cfg.MEM_CFG_ID"; each is its own group.
inline constexpr std::string_view ETAG_CFG_ID = "cfg.id";
inline constexpr std::string_view ETAG_CFG_LOWPASS_ACCEL = "cfg.lowpass_accel";
inline constexpr std::string_view ETAG_CFG_LOWPASS_BARO = "cfg.lowpass_baro";
inline constexpr std::string_view ETAG_CFG_LOWPASS_GYRO = "cfg.lowpass_gyro";
// These three have matching texts under "mem." (775 to 777), and "mem.cfg_id"/"mem.commit" (766,
// 767) are lower-case variants; all of them load as distinct groups.
inline constexpr std::string_view ETAG_CFG_MEM_BOOT_MODE_RQST = "cfg.MEM_BOOT_MODE_RQST";
inline constexpr std::string_view ETAG_CFG_MEM_CFG_ID = "cfg.MEM_CFG_ID";
inline constexpr std::string_view ETAG_CFG_MEM_COMMIT = "cfg.MEM_COMMIT";
inline constexpr std::string_view ETAG_CFG_MONITOR_USE_BLE = "cfg.monitor_use_ble";
inline constexpr std::string_view ETAG_CFG_MONITOR_USE_CELLULAR = "cfg.monitor_use_cellular";
inline constexpr std::string_view ETAG_CFG_MONITOR_USE_WS = "cfg.monitor_use_ws";
// The motor_ctrl suffixes are mixed case (I, K, P in capitals, mode in lower case).
inline constexpr std::string_view ETAG_CFG_MOTOR_CTRL_I = "cfg.motor_ctrl_I";
inline constexpr std::string_view ETAG_CFG_MOTOR_CTRL_K = "cfg.motor_ctrl_K";
inline constexpr std::string_view ETAG_CFG_MOTOR_CTRL_MODE = "cfg.motor_ctrl_mode";
inline constexpr std::string_view ETAG_CFG_MOTOR_CTRL_P = "cfg.motor_ctrl_P";
inline constexpr std::string_view ETAG_CFG_MOUNT_PITCH = "cfg.MOUNT_PITCH";
inline constexpr std::string_view ETAG_CFG_MOUNT_ROLL = "cfg.MOUNT_ROLL";
inline constexpr std::string_view ETAG_CFG_MOUNT_YAW = "cfg.MOUNT_YAW";
// Magnetometer calibration uses the same OFFSET/SCALE pattern as the accelerometer tags at 365,
// but has no "mem." copy here.
inline constexpr std::string_view ETAG_CFG_MX_CALIB_OFFSET = "cfg.MX_CALIB_OFFSET";
inline constexpr std::string_view ETAG_CFG_MX_CALIB_SCALE = "cfg.MX_CALIB_SCALE";
inline constexpr std::string_view ETAG_CFG_MY_CALIB_OFFSET = "cfg.MY_CALIB_OFFSET";
inline constexpr std::string_view ETAG_CFG_MY_CALIB_SCALE = "cfg.MY_CALIB_SCALE";
inline constexpr std::string_view ETAG_CFG_MZ_CALIB_OFFSET = "cfg.MZ_CALIB_OFFSET";
inline constexpr std::string_view ETAG_CFG_MZ_CALIB_SCALE = "cfg.MZ_CALIB_SCALE";
inline constexpr std::string_view ETAG_CFG_NAME = "cfg.name";
inline constexpr std::string_view ETAG_CFG_NAV_COMPASS_DECLINATION = "cfg.nav_compass_declination";
inline constexpr std::string_view ETAG_CFG_NAV_ENABLE_BACKWARDS = "cfg.nav_enable_backwards";
inline constexpr std::string_view ETAG_CFG_NAV_ENABLE_COMPASS = "cfg.nav_enable_compass";
inline constexpr std::string_view ETAG_CFG_NAV_ENABLE_SIDESLIP = "cfg.nav_enable_sideslip";
// 32 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_CFG_NO_SLEEP_WHILE_BLE_CONNECTED = "cfg.no_sleep_while_ble_connected";
// 27 characters, under the limit.
inline constexpr std::string_view ETAG_CFG_NO_SLEEP_WHILE_CHARGING = "cfg.no_sleep_while_charging";
inline constexpr std::string_view ETAG_CFG_RECORD_STOP_AFTER = "cfg.record_stop_after";
inline constexpr std::string_view ETAG_CFG_SAMPLETIME_ACCELGYRO = "cfg.sampletime_accelgyro";
inline constexpr std::string_view ETAG_CFG_SAMPLETIME_MAG = "cfg.sampletime_mag";
inline constexpr std::string_view ETAG_CFG_SET_SPEED = "cfg.set_speed";
inline constexpr std::string_view ETAG_CFG_SLEEP_DURATION = "cfg.sleep_duration";
// 34 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_CFG_STATUS_PUBLISH_PERIOD_DURATION = "cfg.status_publish_period_duration";
// 33 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_CFG_STATUS_PUBLISH_SLEEP_DURATION = "cfg.status_publish_sleep_duration";
// Four numbered masks, 0 to 3, each its own group.
inline constexpr std::string_view ETAG_CFG_TAG_MASK_0 = "cfg.TAG_MASK_0";
inline constexpr std::string_view ETAG_CFG_TAG_MASK_1 = "cfg.TAG_MASK_1";
inline constexpr std::string_view ETAG_CFG_TAG_MASK_2 = "cfg.TAG_MASK_2";
inline constexpr std::string_view ETAG_CFG_TAG_MASK_3 = "cfg.TAG_MASK_3";
inline constexpr std::string_view ETAG_CFG_TCP_TARGET_PORT = "cfg.tcp_target_port";
inline constexpr std::string_view ETAG_CFG_TCP_TARGET_SERVER = "cfg.tcp_target_server";
// Gate a and gate b each have alt, head, lat and lon; the loaded side of those gates uses the
// "lap.gate_a"/"lap.gate_b" stems from 571 onward.
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_A_ALT = "cfg.track_gate_a_alt";
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_A_HEAD = "cfg.track_gate_a_head";
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_A_LAT = "cfg.track_gate_a_lat";
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_A_LON = "cfg.track_gate_a_lon";
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_B_ALT = "cfg.track_gate_b_alt";
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_B_HEAD = "cfg.track_gate_b_head";
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_B_LAT = "cfg.track_gate_b_lat";
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_B_LON = "cfg.track_gate_b_lon";
inline constexpr std::string_view ETAG_CFG_TRACK_GATE_RADIUS = "cfg.track_gate_radius";
inline constexpr std::string_view ETAG_CFG_TRACK_ID = "cfg.track_id";
inline constexpr std::string_view ETAG_CFG_TRACK_ZERO_LAT = "cfg.track_zero_lat";
inline constexpr std::string_view ETAG_CFG_TRACK_ZERO_LON = "cfg.track_zero_lon";
inline constexpr std::string_view ETAG_CFG_USE_DMC_SOC = "cfg.use_dmc_soc";
// Three parallel vehicle-type tags, each its own group.
inline constexpr std::string_view ETAG_CFG_VEHICLE_TYPE_IS_CAR = "cfg.vehicle_type_is_car";
inline constexpr std::string_view ETAG_CFG_VEHICLE_TYPE_IS_FREE = "cfg.vehicle_type_is_free";
// Exactly 30 characters, the longest length that still keeps its own value trace name, because
// qel_value_trace_name only replaces names over 30.
inline constexpr std::string_view ETAG_CFG_VEHICLE_TYPE_IS_MOTORCYCLE = "cfg.vehicle_type_is_motorcycle";
inline constexpr std::string_view ETAG_CFG_WIFI_CONNECT_TO_PASSWORD = "cfg.wifi_connect_to_password";
inline constexpr std::string_view ETAG_CFG_WIFI_CONNECT_TO_SSID = "cfg.wifi_connect_to_ssid";
inline constexpr std::string_view ETAG_CFG_WIFI_HOTSPOT_NAME = "cfg.wifi_hotspot_name";
inline constexpr std::string_view ETAG_CFG_WIFI_HOTSPOT_PASSWORD = "cfg.wifi_hotspot_password";
inline constexpr std::string_view ETAG_CFG_WIFI_MODE_CONNECT_TO = "cfg.wifi_mode_connect_to";
inline constexpr std::string_view ETAG_CFG_WIFI_WS_SERVER_PORT = "cfg.wifi_ws_server_port";
inline constexpr std::string_view ETAG_CFG_WS_TARGET_PORT = "cfg.ws_target_port";
inline constexpr std::string_view ETAG_CFG_WS_TARGET_SERVER = "cfg.ws_target_server";
// Tags under "device." are nested up to three parts deep (device.build.config); none comes near 30
// characters except "device.build.esp32_release" at 26.
inline constexpr std::string_view ETAG_DEVICE_BOARD = "device.board";
inline constexpr std::string_view ETAG_DEVICE_BUILD_CONFIG = "device.build.config";
inline constexpr std::string_view ETAG_DEVICE_BUILD_DATE = "device.build.date";
inline constexpr std::string_view ETAG_DEVICE_BUILD_ESP32_RELEASE = "device.build.esp32_release";
inline constexpr std::string_view ETAG_DEVICE_BUILD_PROJECT = "device.build.project";
inline constexpr std::string_view ETAG_DEVICE_BUILD_SDK_VERSION = "device.build.sdk_version";
inline constexpr std::string_view ETAG_DEVICE_BUILD_TIME = "device.build.time";
inline constexpr std::string_view ETAG_DEVICE_CHIP_CORES = "device.chip.cores";
inline constexpr std::string_view ETAG_DEVICE_CHIP_FEATURES = "device.chip.features";
inline constexpr std::string_view ETAG_DEVICE_CHIP_MODEL = "device.chip.model";
inline constexpr std::string_view ETAG_DEVICE_CHIP_REVISION = "device.chip.revision";
inline constexpr std::string_view ETAG_DEVICE_FLASH_SIZE = "device.flash.size";
inline constexpr std::string_view ETAG_DEVICE_FLASH_SPEED = "device.flash.speed";
inline constexpr std::string_view ETAG_DEVICE_ID = "device.id";
inline constexpr std::string_view ETAG_DEVICE_NAME = "device.name";
inline constexpr std::string_view ETAG_DEVICE_PLATFORM = "device.platform";
inline constexpr std::string_view ETAG_DEVICE_SENSOR_BARO = "device.sensor.baro";
inline constexpr std::string_view ETAG_DEVICE_SENSOR_GNSS = "device.sensor.gnss";
inline constexpr std::string_view ETAG_DEVICE_SENSOR_IMU = "device.sensor.imu";
// Lower-case "drv." tags differ from "DrvDist."/"DrvTime." at 535, so matching by case keeps them
// apart.
inline constexpr std::string_view ETAG_DRV_DIST = "drv.dist";
inline constexpr std::string_view ETAG_DRV_DURDRV = "drv.durDrv";
inline constexpr std::string_view ETAG_DRV_DURSTAND = "drv.durStand";
inline constexpr std::string_view ETAG_DRV_DURSTILL = "drv.durStill";
inline constexpr std::string_view ETAG_DRV_EVENT = "drv.event";
inline constexpr std::string_view ETAG_DRV_ISDRV = "drv.isDrv";
// "drv.time" is lower case and dotted, so it does not equal the group's "Time" trace name and
// keeps its own value trace name.
inline constexpr std::string_view ETAG_DRV_TIME = "drv.time";
// From here the declarations leave alphabetical order ("agm" after "drv"), so neither the
// constants nor ETAG_ALL can be binary searched.
inline constexpr std::string_view ETAG_AGM_STATE = "agm.state";
inline constexpr std::string_view ETAG_ALERT = "alert";
// The BMI270 tags use an upper-case stem with lower-case parts; the longest,
// "BMI270.any_mot.cfg.threshold", has 28 characters.
inline constexpr std::string_view ETAG_BMI270_ANY_MOT_CFG_DURATION = "BMI270.any_mot.cfg.duration";
inline constexpr std::string_view ETAG_BMI270_ANY_MOT_CFG_EN_X = "BMI270.any_mot.cfg.en_x";
inline constexpr std::string_view ETAG_BMI270_ANY_MOT_CFG_EN_Y = "BMI270.any_mot.cfg.en_y";
inline constexpr std::string_view ETAG_BMI270_ANY_MOT_CFG_EN_Z = "BMI270.any_mot.cfg.en_z";
inline constexpr std::string_view ETAG_BMI270_ANY_MOT_CFG_THRESHOLD = "BMI270.any_mot.cfg.threshold";
inline constexpr std::string_view ETAG_BMI270_A_CFG_RANGE = "BMI270.a.cfg.range";
inline constexpr std::string_view ETAG_BMI270_CFG_INT1_ANY_MOT = "BMI270.cfg_int1.any_mot";
inline constexpr std::string_view ETAG_BMI270_CFG_INT1_DATA_RDY = "BMI270.cfg_int1.data_rdy";
inline constexpr std::string_view ETAG_BMI270_G_CFG_RANGE = "BMI270.g.cfg.range";
inline constexpr std::string_view ETAG_BMI270_SAMPLERATE = "BMI270.samplerate";
inline constexpr std::string_view ETAG_CALIB_MODE = "calib.mode";
inline constexpr std::string_view ETAG_CAN_STATE = "can.state";
// The error-counter tags sit right at the limit: "arb_lost" gives 29 characters, "bus_error",
// "rx_missed" and "tx_failed" give exactly 30 and keep their names, while "rx_overrun" gives 31
// and gets the value trace name "Value".
inline constexpr std::string_view ETAG_CAN_STAT_ERR_COUNTER_ARB_LOST = "can.stat.err_counter.arb_lost";
inline constexpr std::string_view ETAG_CAN_STAT_ERR_COUNTER_BUS_ERROR = "can.stat.err_counter.bus_error";
inline constexpr std::string_view ETAG_CAN_STAT_ERR_COUNTER_RX = "can.stat.err_counter.rx";
inline constexpr std::string_view ETAG_CAN_STAT_ERR_COUNTER_RX_MISSED = "can.stat.err_counter.rx_missed";
// 31 characters, so this is the only error counter whose value trace is named "Value".
inline constexpr std::string_view ETAG_CAN_STAT_ERR_COUNTER_RX_OVERRUN = "can.stat.err_counter.rx_overrun";
inline constexpr std::string_view ETAG_CAN_STAT_ERR_COUNTER_TX = "can.stat.err_counter.tx";
inline constexpr std::string_view ETAG_CAN_STAT_ERR_COUNTER_TX_FAILED = "can.stat.err_counter.tx_failed";
inline constexpr std::string_view ETAG_CAN_STAT_FIFO_RX = "can.stat.fifo.rx";
inline constexpr std::string_view ETAG_CAN_STAT_FIFO_TX = "can.stat.fifo.tx";
inline constexpr std::string_view ETAG_CAN_STAT_STATE = "can.stat.state";
// "db.datahist" (no underscore) and "db.data_hist" at 523 are spelled differently and load as
// separate groups. "db.datahist.add_writeout.count" has exactly 30 characters and keeps its name.
inline constexpr std::string_view ETAG_DB_DATAHIST_ADD_WRITEOUT_COUNT = "db.datahist.add_writeout.count";
inline constexpr std::string_view ETAG_DB_DATAHIST_ADD_WRITEOUT_DT = "db.datahist.add_writeout.dt";
inline constexpr std::string_view ETAG_DB_DATA_HIST_STEP_RES = "db.data_hist.step.res";
inline constexpr std::string_view ETAG_DB_LAPTIMES_STEP_RES = "db.laptimes.step.res";
inline constexpr std::string_view ETAG_DB_STATUS_HAS_TABLE_LAPTIMES = "db.status.has_table.laptimes";
inline constexpr std::string_view ETAG_DEBUG_MODULE_CORE0 = "debug.module.core0";
inline constexpr std::string_view ETAG_DEBUG_MODULE_CORE1 = "debug.module.core1";
inline constexpr std::string_view ETAG_DEBUG_MODULE_FLAGS = "debug.module.flags";
// The three topic_datahist_list tags have 40, 38 and 34 characters, so all three value traces are
// named "Value"; their groups still differ by the full tag text.
inline constexpr std::string_view ETAG_DEV_TASK_TOPIC_DATAHIST_LIST_CHUNK_COUNT =
    "dev.task.topic_datahist_list.chunk_count";
inline constexpr std::string_view ETAG_DEV_TASK_TOPIC_DATAHIST_LIST_ROW_COUNT =
    "dev.task.topic_datahist_list.row_count";
inline constexpr std::string_view ETAG_DEV_TASK_TOPIC_DATAHIST_LIST_STATE = "dev.task.topic_datahist_list.state";
inline constexpr std::string_view ETAG_DIS_STATE = "dis.state";
// Capitalized stems "DrvDist" and "DrvTime", each with c, t and v; a lone "t" part is an ordinary
// name here, separate from the "Time" trace.
inline constexpr std::string_view ETAG_DRVDIST_C = "DrvDist.c";
inline constexpr std::string_view ETAG_DRVDIST_T = "DrvDist.t";
inline constexpr std::string_view ETAG_DRVDIST_V = "DrvDist.v";
inline constexpr std::string_view ETAG_DRVTIME_C = "DrvTime.c";
inline constexpr std::string_view ETAG_DRVTIME_T = "DrvTime.t";
inline constexpr std::string_view ETAG_DRVTIME_V = "DrvTime.v";
// The dlog and elog file tags mirror each other with the same 14 suffixes in the same order (541
// to 554 and 555 to 568).
inline constexpr std::string_view ETAG_FILE_DLOG_BUFFER_ERR_FULL = "file.dlog.buffer.err_full";
inline constexpr std::string_view ETAG_FILE_DLOG_BUFFER_LVL = "file.dlog.buffer.lvl";
inline constexpr std::string_view ETAG_FILE_DLOG_BUFFER_MAX_LEN = "file.dlog.buffer.max_len";
inline constexpr std::string_view ETAG_FILE_DLOG_BUFFER_MAX_LVL = "file.dlog.buffer.max_lvl";
inline constexpr std::string_view ETAG_FILE_DLOG_BUFFER_RATE = "file.dlog.buffer.rate";
inline constexpr std::string_view ETAG_FILE_DLOG_FLUSH_DT = "file.dlog.flush.dt";
inline constexpr std::string_view ETAG_FILE_DLOG_NAME = "file.dlog.name";
inline constexpr std::string_view ETAG_FILE_DLOG_POSI = "file.dlog.posi";
inline constexpr std::string_view ETAG_FILE_DLOG_SIZE = "file.dlog.size";
inline constexpr std::string_view ETAG_FILE_DLOG_WRITE_COUNT = "file.dlog.write.count";
inline constexpr std::string_view ETAG_FILE_DLOG_WRITE_C_ERR = "file.dlog.write.c_err";
inline constexpr std::string_view ETAG_FILE_DLOG_WRITE_ERR = "file.dlog.write.err";
inline constexpr std::string_view ETAG_FILE_DLOG_WRITE_RATE = "file.dlog.write.rate";
inline constexpr std::string_view ETAG_FILE_DLOG_WRITE_T = "file.dlog.write.t";
// The elog copy of the suffixes at 541; the longest, "file.elog.buffer.err_full", has 25
// characters.
inline constexpr std::string_view ETAG_FILE_ELOG_BUFFER_ERR_FULL = "file.elog.buffer.err_full";
inline constexpr std::string_view ETAG_FILE_ELOG_BUFFER_LVL = "file.elog.buffer.lvl";
inline constexpr std::string_view ETAG_FILE_ELOG_BUFFER_MAX_LEN = "file.elog.buffer.max_len";
inline constexpr std::string_view ETAG_FILE_ELOG_BUFFER_MAX_LVL = "file.elog.buffer.max_lvl";
inline constexpr std::string_view ETAG_FILE_ELOG_BUFFER_RATE = "file.elog.buffer.rate";
inline constexpr std::string_view ETAG_FILE_ELOG_FLUSH_DT = "file.elog.flush.dt";
inline constexpr std::string_view ETAG_FILE_ELOG_NAME = "file.elog.name";
inline constexpr std::string_view ETAG_FILE_ELOG_POSI = "file.elog.posi";
inline constexpr std::string_view ETAG_FILE_ELOG_SIZE = "file.elog.size";
inline constexpr std::string_view ETAG_FILE_ELOG_WRITE_COUNT = "file.elog.write.count";
inline constexpr std::string_view ETAG_FILE_ELOG_WRITE_C_ERR = "file.elog.write.c_err";
inline constexpr std::string_view ETAG_FILE_ELOG_WRITE_ERR = "file.elog.write.err";
inline constexpr std::string_view ETAG_FILE_ELOG_WRITE_RATE = "file.elog.write.rate";
inline constexpr std::string_view ETAG_FILE_ELOG_WRITE_T = "file.elog.write.t";
// Both button tags share the stem "gpio.button1".
inline constexpr std::string_view ETAG_GPIO_BUTTON1_CLICK = "gpio.button1.click";
inline constexpr std::string_view ETAG_GPIO_BUTTON1_LONGCLICK = "gpio.button1.longclick";
// Gate a and gate b each carry the same 17 suffixes in the same order (571 to 587 and 588 to 604).
// Entries such as cross.num and cross.t share a stem and could be written as named parts of
// "lap.gate_a.cross".
inline constexpr std::string_view ETAG_LAP_GATE_A_ALT = "lap.gate_a.alt";
inline constexpr std::string_view ETAG_LAP_GATE_A_CROSS_NUM = "lap.gate_a.cross.num";
inline constexpr std::string_view ETAG_LAP_GATE_A_CROSS_T = "lap.gate_a.cross.t";
inline constexpr std::string_view ETAG_LAP_GATE_A_DELTA_ALT = "lap.gate_a.delta.alt";
inline constexpr std::string_view ETAG_LAP_GATE_A_DELTA_DIST = "lap.gate_a.delta.dist";
inline constexpr std::string_view ETAG_LAP_GATE_A_DELTA_HEAD = "lap.gate_a.delta.head";
inline constexpr std::string_view ETAG_LAP_GATE_A_DIST_C = "lap.gate_a.dist.c";
inline constexpr std::string_view ETAG_LAP_GATE_A_HEAD = "lap.gate_a.head";
inline constexpr std::string_view ETAG_LAP_GATE_A_IS_SET = "lap.gate_a.is_set";
inline constexpr std::string_view ETAG_LAP_GATE_A_LAT = "lap.gate_a.lat";
inline constexpr std::string_view ETAG_LAP_GATE_A_LON = "lap.gate_a.lon";
inline constexpr std::string_view ETAG_LAP_GATE_A_MIN_C = "lap.gate_a.min.c";
inline constexpr std::string_view ETAG_LAP_GATE_A_STATE = "lap.gate_a.state";
inline constexpr std::string_view ETAG_LAP_GATE_A_TOL_ALT = "lap.gate_a.tol.alt";
inline constexpr std::string_view ETAG_LAP_GATE_A_TOL_DIST = "lap.gate_a.tol.dist";
inline constexpr std::string_view ETAG_LAP_GATE_A_TOL_HEAD = "lap.gate_a.tol.head";
inline constexpr std::string_view ETAG_LAP_GATE_A_VEL_C = "lap.gate_a.vel.c";
// The gate b copy of the 17 gate a suffixes.
inline constexpr std::string_view ETAG_LAP_GATE_B_ALT = "lap.gate_b.alt";
inline constexpr std::string_view ETAG_LAP_GATE_B_CROSS_NUM = "lap.gate_b.cross.num";
inline constexpr std::string_view ETAG_LAP_GATE_B_CROSS_T = "lap.gate_b.cross.t";
inline constexpr std::string_view ETAG_LAP_GATE_B_DELTA_ALT = "lap.gate_b.delta.alt";
inline constexpr std::string_view ETAG_LAP_GATE_B_DELTA_DIST = "lap.gate_b.delta.dist";
inline constexpr std::string_view ETAG_LAP_GATE_B_DELTA_HEAD = "lap.gate_b.delta.head";
inline constexpr std::string_view ETAG_LAP_GATE_B_DIST_C = "lap.gate_b.dist.c";
inline constexpr std::string_view ETAG_LAP_GATE_B_HEAD = "lap.gate_b.head";
inline constexpr std::string_view ETAG_LAP_GATE_B_IS_SET = "lap.gate_b.is_set";
inline constexpr std::string_view ETAG_LAP_GATE_B_LAT = "lap.gate_b.lat";
inline constexpr std::string_view ETAG_LAP_GATE_B_LON = "lap.gate_b.lon";
inline constexpr std::string_view ETAG_LAP_GATE_B_MIN_C = "lap.gate_b.min.c";
inline constexpr std::string_view ETAG_LAP_GATE_B_STATE = "lap.gate_b.state";
inline constexpr std::string_view ETAG_LAP_GATE_B_TOL_ALT = "lap.gate_b.tol.alt";
inline constexpr std::string_view ETAG_LAP_GATE_B_TOL_DIST = "lap.gate_b.tol.dist";
inline constexpr std::string_view ETAG_LAP_GATE_B_TOL_HEAD = "lap.gate_b.tol.head";
inline constexpr std::string_view ETAG_LAP_GATE_B_VEL_C = "lap.gate_b.vel.c";
// The lap time comes as num, sec and str, three separate groups.
inline constexpr std::string_view ETAG_LAP_TIME_NUM = "lap.time.num";
inline constexpr std::string_view ETAG_LAP_TIME_SEC = "lap.time.sec";
inline constexpr std::string_view ETAG_LAP_TIME_STR = "lap.time.str";
// main0 has core, dt, loop and t; main1 to main3 have only core and loop.
inline constexpr std::string_view ETAG_MAIN0_CORE = "main0.core";
inline constexpr std::string_view ETAG_MAIN0_DT = "main0.dt";
inline constexpr std::string_view ETAG_MAIN0_LOOP = "main0.loop";
inline constexpr std::string_view ETAG_MAIN0_T = "main0.t";
inline constexpr std::string_view ETAG_MAIN1_CORE = "main1.core";
inline constexpr std::string_view ETAG_MAIN1_LOOP = "main1.loop";
inline constexpr std::string_view ETAG_MAIN2_CORE = "main2.core";
inline constexpr std::string_view ETAG_MAIN2_LOOP = "main2.loop";
inline constexpr std::string_view ETAG_MAIN3_CORE = "main3.core";
inline constexpr std::string_view ETAG_MAIN3_LOOP = "main3.loop";
// "MPU9250.fifo" is also the dotted prefix of bytes, err and state below, so the same
// value-versus-mapping overlap as at 324 applies when nesting; loaded flat they are four groups.
inline constexpr std::string_view ETAG_MPU9250_FIFO = "MPU9250.fifo";
inline constexpr std::string_view ETAG_MPU9250_FIFO_BYTES = "MPU9250.fifo.bytes";
inline constexpr std::string_view ETAG_MPU9250_FIFO_ERR = "MPU9250.fifo.err";
inline constexpr std::string_view ETAG_MPU9250_FIFO_STATE = "MPU9250.fifo.state";
inline constexpr std::string_view ETAG_MPU9250_STATE = "MPU9250.state";
inline constexpr std::string_view ETAG_MSC_STATE = "msc.state";
// Most obd2 readings come as a unit/v pair under one stem, and could be written as "stem:
// unit=..., v=...".
inline constexpr std::string_view ETAG_OBD2_CALC_ENGINE_LOAD_UNIT = "obd2.calc_engine_load.unit";
inline constexpr std::string_view ETAG_OBD2_CALC_ENGINE_LOAD_V = "obd2.calc_engine_load.v";
// "obd2.coolant_temp" and "obd2.engine_coolant_temp.*" at 632 are different texts and load as
// separate groups.
inline constexpr std::string_view ETAG_OBD2_COOLANT_TEMP = "obd2.coolant_temp";
inline constexpr std::string_view ETAG_OBD2_DEC_FRAME_LEN = "obd2.dec_frame.len";
inline constexpr std::string_view ETAG_OBD2_DEC_FRAME_LEN_RX = "obd2.dec_frame.len_rx";
inline constexpr std::string_view ETAG_OBD2_DEC_FRAME_MODE = "obd2.dec_frame.mode";
inline constexpr std::string_view ETAG_OBD2_DEC_FRAME_RESPONSE = "obd2.dec_frame.response";
inline constexpr std::string_view ETAG_OBD2_DT = "obd2.dt";
// 29 characters for the unit tag and 26 for the value tag, both under the limit.
inline constexpr std::string_view ETAG_OBD2_ENGINE_COOLANT_TEMP_UNIT = "obd2.engine_coolant_temp.unit";
inline constexpr std::string_view ETAG_OBD2_ENGINE_COOLANT_TEMP_V = "obd2.engine_coolant_temp.v";
inline constexpr std::string_view ETAG_OBD2_ENGINE_SPEED_UNIT = "obd2.engine_speed.unit";
inline constexpr std::string_view ETAG_OBD2_ENGINE_SPEED_V = "obd2.engine_speed.v";
// "obd2.eng_speed" is distinct from "obd2.engine_speed.v" at 635.
inline constexpr std::string_view ETAG_OBD2_ENG_SPEED = "obd2.eng_speed";
inline constexpr std::string_view ETAG_OBD2_ERR = "obd2.err";
inline constexpr std::string_view ETAG_OBD2_FUEL_LVL = "obd2.fuel_lvl";
// 35 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_OBD2_INTAKE_MANIFOLD_ABS_PRESS_UNIT = "obd2.intake_manifold_abs_press.unit";
// 32 characters, so the value trace is named "Value".
inline constexpr std::string_view ETAG_OBD2_INTAKE_MANIFOLD_ABS_PRESS_V = "obd2.intake_manifold_abs_press.v";
inline constexpr std::string_view ETAG_OBD2_MODE = "obd2.mode";
inline constexpr std::string_view ETAG_OBD2_MSG = "obd2.msg";
inline constexpr std::string_view ETAG_OBD2_PID = "obd2.pid";
inline constexpr std::string_view ETAG_OBD2_PIDS_SUPPORTED_MSG = "obd2.pids.supported.msg";
// These three tags have 31 characters each, so all of their value traces are named "Value"; the
// groups stay distinct because group names keep the full text.
inline constexpr std::string_view ETAG_OBD2_PIDS_SUPPORTED_PID_X01_X20 = "obd2.pids.supported.PID_x01_x20";
inline constexpr std::string_view ETAG_OBD2_PIDS_SUPPORTED_PID_X21_X40 = "obd2.pids.supported.PID_x21_x40";
inline constexpr std::string_view ETAG_OBD2_PIDS_SUPPORTED_PID_X41_X60 = "obd2.pids.supported.PID_x41_x60";
inline constexpr std::string_view ETAG_OBD2_RATIO = "obd2.ratio";
inline constexpr std::string_view ETAG_OBD2_READ_PID_PID = "obd2.read_pid.pid";
inline constexpr std::string_view ETAG_OBD2_THROTTLE_POSI_UNIT = "obd2.throttle_posi.unit";
inline constexpr std::string_view ETAG_OBD2_THROTTLE_POSI_V = "obd2.throttle_posi.v";
// "obd2.vehicle_spd" is distinct from the "obd2.vehicle_speed" pair below.
inline constexpr std::string_view ETAG_OBD2_VEHICLE_SPD = "obd2.vehicle_spd";
inline constexpr std::string_view ETAG_OBD2_VEHICLE_SPEED_UNIT = "obd2.vehicle_speed.unit";
inline constexpr std::string_view ETAG_OBD2_VEHICLE_SPEED_V = "obd2.vehicle_speed.v";
// These carry no "nav." stem, so they differ from "nav.p_geo_start.x/y/z" at 877 to 879.
inline constexpr std::string_view ETAG_P_GEO_START_X = "p_geo_start.x";
inline constexpr std::string_view ETAG_P_GEO_START_Y = "p_geo_start.y";
inline constexpr std::string_view ETAG_P_GEO_START_Z = "p_geo_start.z";
// "settings.msg" is distinct from "storage.settings.msg" at 945.
inline constexpr std::string_view ETAG_SETTINGS_MSG = "settings.msg";
// Top-level "sleep." tags differ from the "mode.sleep." ones at 791; "sleep.wakeup.reason" also
// differs from "sys.wakeup_reason" at 697 and "mode.sleep.wakeup" at 795.
inline constexpr std::string_view ETAG_SLEEP_DEEP_DT = "sleep.deep.dt";
inline constexpr std::string_view ETAG_SLEEP_DT = "sleep.dt";
inline constexpr std::string_view ETAG_SLEEP_STATE = "sleep.state";
inline constexpr std::string_view ETAG_SLEEP_WAKEUP_REASON = "sleep.wakeup.reason";
// The ten "sql.data_hist.add." tags share one stem and could be written as named parts of it; the
// longest, with dt_exec, has 25 characters.
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_ALT = "sql.data_hist.add.alt";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_DT_EXEC = "sql.data_hist.add.dt_exec";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_HEAD = "sql.data_hist.add.head";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_LAT = "sql.data_hist.add.lat";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_LON = "sql.data_hist.add.lon";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_PITCH = "sql.data_hist.add.pitch";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_ROLL = "sql.data_hist.add.roll";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_T = "sql.data_hist.add.t";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_VEL = "sql.data_hist.add.vel";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_ADD_YAW = "sql.data_hist.add.yaw";
// Both list bounds and the state share the stem "sql.data_hist".
inline constexpr std::string_view ETAG_SQL_DATA_HIST_LIST_T_FROM = "sql.data_hist.list.t_from";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_LIST_T_TO = "sql.data_hist.list.t_to";
inline constexpr std::string_view ETAG_SQL_DATA_HIST_STATE = "sql.data_hist.state";
inline constexpr std::string_view ETAG_SQL_EXEC_DT = "sql.exec.dt";
inline constexpr std::string_view ETAG_SQL_EXEC_RC = "sql.exec.rc";
// The laptimes add, list and timestamp tags share the stem "sql.laptimes"; the longest,
// "sql.laptimes.add.timestamp", has 26 characters.
inline constexpr std::string_view ETAG_SQL_LAPTIMES_ADD_LAPTIME = "sql.laptimes.add.laptime";
inline constexpr std::string_view ETAG_SQL_LAPTIMES_ADD_TIMESTAMP = "sql.laptimes.add.timestamp";
inline constexpr std::string_view ETAG_SQL_LAPTIMES_ADD_TRACK_ID = "sql.laptimes.add.track_id";
inline constexpr std::string_view ETAG_SQL_LAPTIMES_LIST_TRACK_ID = "sql.laptimes.list.track_id";
inline constexpr std::string_view ETAG_SQL_LAPTIMES_LIST_T_FROM = "sql.laptimes.list.t_from";
inline constexpr std::string_view ETAG_SQL_LAPTIMES_LIST_T_TO = "sql.laptimes.list.t_to";
// Three numbered timestamp tags, 0 to 2.
inline constexpr std::string_view ETAG_SQL_LAPTIMES_TIMESTAMP0 = "sql.laptimes.timestamp0";
inline constexpr std::string_view ETAG_SQL_LAPTIMES_TIMESTAMP1 = "sql.laptimes.timestamp1";
inline constexpr std::string_view ETAG_SQL_LAPTIMES_TIMESTAMP2 = "sql.laptimes.timestamp2";
// These sit directly under "sql." next to the nested data_hist and laptimes families.
inline constexpr std::string_view ETAG_SQL_MSG = "sql.msg";
inline constexpr std::string_view ETAG_SQL_RES_LIST_TABLE_NAME = "sql.res.list_table.name";
inline constexpr std::string_view ETAG_SQL_RES_T_FROM = "sql.res.t_from";
inline constexpr std::string_view ETAG_SQL_RES_T_TO = "sql.res.t_to";
inline constexpr std::string_view ETAG_SQL_STATE = "sql.state";
// Two "status." tags, each its own group.
inline constexpr std::string_view ETAG_STATUS_STATE = "status.state";
inline constexpr std::string_view ETAG_STATUS_DATA = "status.data";
// "step" is a one-part tag and also the dotted prefix of "step.test.step", so the same overlap as
// at 324 applies when nesting.
inline constexpr std::string_view ETAG_STEP = "step";
inline constexpr std::string_view ETAG_STEP_TEST_STEP = "step.test.step";
// These two use underscores inside the last part; "sys.wakeup_reason" is one part longer than
// "sys" and has no dotted wakeup stem.
inline constexpr std::string_view ETAG_SYS_RESTART_REASON = "sys.restart_reason";
inline constexpr std::string_view ETAG_SYS_WAKEUP_REASON = "sys.wakeup_reason";
// The ubx tags split into debug, encode.err and msg stems.
inline constexpr std::string_view ETAG_UBX_DEBUG_BUFF_FULL = "ubx.debug.buff_full";
inline constexpr std::string_view ETAG_UBX_DEBUG_C = "ubx.debug.c";
inline constexpr std::string_view ETAG_UBX_DEBUG_CNT_MSG_UNKNOWN = "ubx.debug.cnt_msg_unknown";
inline constexpr std::string_view ETAG_UBX_DEBUG_CRC_FAIL = "ubx.debug.crc_fail";
inline constexpr std::string_view ETAG_UBX_DEBUG_C_SKIP = "ubx.debug.c_skip";
inline constexpr std::string_view ETAG_UBX_ENCODE_ERR_ID = "ubx.encode.err.id";
inline constexpr std::string_view ETAG_UBX_ENCODE_ERR_MSG = "ubx.encode.err.msg";
inline constexpr std::string_view ETAG_UBX_MSG_CLASSID = "ubx.msg.classid";
inline constexpr std::string_view ETAG_UBX_MSG_ERR = "ubx.msg.err";
inline constexpr std::string_view ETAG_UBX_MSG_LEN = "ubx.msg.len";
// The "wifi." tags include "wifi.ws.state", a counterpart of "cell.ws.state" at 338 under another
// stem.
inline constexpr std::string_view ETAG_WIFI_CONN = "wifi.conn";
inline constexpr std::string_view ETAG_WIFI_MSG = "wifi.msg";
inline constexpr std::string_view ETAG_WIFI_STATE = "wifi.state";
inline constexpr std::string_view ETAG_WIFI_WS_STATE = "wifi.ws.state";
// The gps accuracy tags alt, head, loc and vel share the stem "gps.acc".
inline constexpr std::string_view ETAG_GPS_ACC_ALT = "gps.acc.alt";
inline constexpr std::string_view ETAG_GPS_ACC_HEAD = "gps.acc.head";
inline constexpr std::string_view ETAG_GPS_ACC_LOC = "gps.acc.loc";
inline constexpr std::string_view ETAG_GPS_ACC_VEL = "gps.acc.vel";
inline constexpr std::string_view ETAG_GPS_ALT = "gps.alt";
inline constexpr std::string_view ETAG_GPS_DATE = "gps.date";
inline constexpr std::string_view ETAG_GPS_FIX = "gps.fix";
inline constexpr std::string_view ETAG_GPS_FIXTYPE = "gps.fixtype";
inline constexpr std::string_view ETAG_GPS_HEAD = "gps.head";
inline constexpr std::string_view ETAG_GPS_LAT = "gps.lat";
inline constexpr std::string_view ETAG_GPS_LON = "gps.lon";
inline constexpr std::string_view ETAG_GPS_RX_C = "gps.rx.c";
inline constexpr std::string_view ETAG_GPS_RX_ERR = "gps.rx.err";
inline constexpr std::string_view ETAG_GPS_RX_S = "gps.rx.s";
// "gps.time" is lower case and dotted, so it does not clash with the "Time" trace.
inline constexpr std::string_view ETAG_GPS_SAT = "gps.sat";
inline constexpr std::string_view ETAG_GPS_SER_RX_C = "gps.ser.rx.c";
inline constexpr std::string_view ETAG_GPS_SER_RX_DT = "gps.ser.rx.dt";
inline constexpr std::string_view ETAG_GPS_SER_RX_RATE = "gps.ser.rx.rate";
inline constexpr std::string_view ETAG_GPS_SER_RX_TOTAL = "gps.ser.rx.total";
inline constexpr std::string_view ETAG_GPS_STATE = "gps.state";
inline constexpr std::string_view ETAG_GPS_TIME = "gps.time";
inline constexpr std::string_view ETAG_GPS_TSF = "gps.tsf";
inline constexpr std::string_view ETAG_GPS_UPDATE_LOOPS = "gps.update.loops";
// "gps.vel" is only a string prefix of "gps.velD", "gps.velE" and "gps.velN", not a dotted one, so
// these four do not overlap when nesting; the last letter of each is upper case.
inline constexpr std::string_view ETAG_GPS_VEL = "gps.vel";
inline constexpr std::string_view ETAG_GPS_VELD = "gps.velD";
inline constexpr std::string_view ETAG_GPS_VELE = "gps.velE";
inline constexpr std::string_view ETAG_GPS_VELN = "gps.velN";
// The axis tags x, y and z under "imu.a", "imu.g" and "imu.m" can each be written as named parts,
// such as "imu.a: x=..., y=..., z=...".
inline constexpr std::string_view ETAG_IMU_A_X = "imu.a.x";
inline constexpr std::string_view ETAG_IMU_A_Y = "imu.a.y";
inline constexpr std::string_view ETAG_IMU_A_Z = "imu.a.z";
// The gyro bias tags nest four parts deep (imu.g.bias.static.x).
inline constexpr std::string_view ETAG_IMU_G_BIAS_COUNT = "imu.g.bias.count";
inline constexpr std::string_view ETAG_IMU_G_BIAS_SPAN = "imu.g.bias.span";
inline constexpr std::string_view ETAG_IMU_G_BIAS_STATIC_X = "imu.g.bias.static.x";
inline constexpr std::string_view ETAG_IMU_G_BIAS_STATIC_Y = "imu.g.bias.static.y";
inline constexpr std::string_view ETAG_IMU_G_BIAS_STATIC_Z = "imu.g.bias.static.z";
inline constexpr std::string_view ETAG_IMU_G_BIAS_TOTAL_X = "imu.g.bias.total.x";
inline constexpr std::string_view ETAG_IMU_G_BIAS_TOTAL_Y = "imu.g.bias.total.y";
inline constexpr std::string_view ETAG_IMU_G_BIAS_TOTAL_Z = "imu.g.bias.total.z";
inline constexpr std::string_view ETAG_IMU_G_X = "imu.g.x";
inline constexpr std::string_view ETAG_IMU_G_Y = "imu.g.y";
inline constexpr std::string_view ETAG_IMU_G_Z = "imu.g.z";
inline constexpr std::string_view ETAG_IMU_IS_CALIB = "imu.is_calib";
inline constexpr std::string_view ETAG_IMU_MOTION_MOTION = "imu.motion.motion";
inline constexpr std::string_view ETAG_IMU_M_X = "imu.m.x";
inline constexpr std::string_view ETAG_IMU_M_Y = "imu.m.y";
inline constexpr std::string_view ETAG_IMU_M_Z = "imu.m.z";
inline constexpr std::string_view ETAG_IMU_TEMP = "imu.temp";
// Tags under "mem." repeat many "cfg." suffixes (365 onward); the different stem keeps each pair
// apart as two groups.
inline constexpr std::string_view ETAG_MEM_AX_CALIB_OFFSET = "mem.AX_CALIB_OFFSET";
inline constexpr std::string_view ETAG_MEM_AX_CALIB_SCALE = "mem.AX_CALIB_SCALE";
inline constexpr std::string_view ETAG_MEM_AY_CALIB_OFFSET = "mem.AY_CALIB_OFFSET";
inline constexpr std::string_view ETAG_MEM_AY_CALIB_SCALE = "mem.AY_CALIB_SCALE";
inline constexpr std::string_view ETAG_MEM_AZ_CALIB_OFFSET = "mem.AZ_CALIB_OFFSET";
inline constexpr std::string_view ETAG_MEM_AZ_CALIB_SCALE = "mem.AZ_CALIB_SCALE";
inline constexpr std::string_view ETAG_MEM_BATLV_A_CALIB_FAC = "mem.BATLV_A_CALIB_FAC";
// Lower-case "mem.cfg_id" and "mem.commit" differ from "mem.MEM_CFG_ID" and "mem.MEM_COMMIT" at
// 776 and 777.
inline constexpr std::string_view ETAG_MEM_CFG_ID = "mem.cfg_id";
inline constexpr std::string_view ETAG_MEM_COMMIT = "mem.commit";
inline constexpr std::string_view ETAG_MEM_ENABLE_AUTO_CALIB = "mem.ENABLE_AUTO_CALIB";
inline constexpr std::string_view ETAG_MEM_GX_BIAS = "mem.GX_BIAS";
inline constexpr std::string_view ETAG_MEM_GX_BIAS_TEMP = "mem.GX_BIAS_TEMP";
inline constexpr std::string_view ETAG_MEM_GY_BIAS = "mem.GY_BIAS";
inline constexpr std::string_view ETAG_MEM_GY_BIAS_TEMP = "mem.GY_BIAS_TEMP";
inline constexpr std::string_view ETAG_MEM_GZ_BIAS = "mem.GZ_BIAS";
inline constexpr std::string_view ETAG_MEM_GZ_BIAS_TEMP = "mem.GZ_BIAS_TEMP";
inline constexpr std::string_view ETAG_MEM_MEM_BOOT_MODE_RQST = "mem.MEM_BOOT_MODE_RQST";
inline constexpr std::string_view ETAG_MEM_MEM_CFG_ID = "mem.MEM_CFG_ID";
inline constexpr std::string_view ETAG_MEM_MEM_COMMIT = "mem.MEM_COMMIT";
inline constexpr std::string_view ETAG_MEM_MOUNT_PITCH = "mem.MOUNT_PITCH";
inline constexpr std::string_view ETAG_MEM_MOUNT_ROLL = "mem.MOUNT_ROLL";
inline constexpr std::string_view ETAG_MEM_MOUNT_YAW = "mem.MOUNT_YAW";
// Tags under "mode." nest up to three parts; the longest, "mode.sleep.total_sleep_time", has 27
// characters.
inline constexpr std::string_view ETAG_MODE_CRASH_RECOVER_MODE_ID = "mode.crash_recover.mode_id";
inline constexpr std::string_view ETAG_MODE_CRASH_RECOVER_MSG = "mode.crash_recover.msg";
inline constexpr std::string_view ETAG_MODE_HALT_MODE = "mode.halt.mode";
inline constexpr std::string_view ETAG_MODE_ID = "mode.id";
inline constexpr std::string_view ETAG_MODE_MSG = "mode.msg";
inline constexpr std::string_view ETAG_MODE_NAME = "mode.name";
// The recording core tags are numbered 0, 1 and 3, as written.
inline constexpr std::string_view ETAG_MODE_REC_CORE0 = "mode.rec.core0";
inline constexpr std::string_view ETAG_MODE_REC_CORE1 = "mode.rec.core1";
inline constexpr std::string_view ETAG_MODE_REC_CORE3 = "mode.rec.core3";
inline constexpr std::string_view ETAG_MODE_RESET = "mode.reset";
inline constexpr std::string_view ETAG_MODE_SLEEP_DT = "mode.sleep.dt";
inline constexpr std::string_view ETAG_MODE_SLEEP_MODE = "mode.sleep.mode";
inline constexpr std::string_view ETAG_MODE_SLEEP_STATE = "mode.sleep.state";
inline constexpr std::string_view ETAG_MODE_SLEEP_TOTAL_SLEEP_TIME = "mode.sleep.total_sleep_time";
inline constexpr std::string_view ETAG_MODE_SLEEP_WAKEUP = "mode.sleep.wakeup";
// The four connect tags share the stem "modem.connect" and could be written as its named parts.
inline constexpr std::string_view ETAG_MODEM_CONNECT_APN = "modem.connect.apn";
inline constexpr std::string_view ETAG_MODEM_CONNECT_PASS = "modem.connect.pass";
inline constexpr std::string_view ETAG_MODEM_CONNECT_RES = "modem.connect.res";
inline constexpr std::string_view ETAG_MODEM_CONNECT_USER = "modem.connect.user";
inline constexpr std::string_view ETAG_MODEM_GPRS_CONN = "modem.gprs.conn";
inline constexpr std::string_view ETAG_MODEM_GPS_ENABLE = "modem.gps.enable";
inline constexpr std::string_view ETAG_MODEM_GPS_ERR = "modem.gps.err";
inline constexpr std::string_view ETAG_MODEM_GPS_PWR = "modem.gps.pwr";
inline constexpr std::string_view ETAG_MODEM_GPS_STATE = "modem.gps.state";
inline constexpr std::string_view ETAG_MODEM_SIM_STATUS = "modem.sim.status";
inline constexpr std::string_view ETAG_MODEM_STATE = "modem.state";
// The stat suffixes are mixed case (CCID, IMEI, ip, Operator, sigqual); only these exact spellings
// match.
inline constexpr std::string_view ETAG_MODEM_STAT_CCID = "modem.stat.CCID";
inline constexpr std::string_view ETAG_MODEM_STAT_IMEI = "modem.stat.IMEI";
inline constexpr std::string_view ETAG_MODEM_STAT_IP = "modem.stat.ip";
inline constexpr std::string_view ETAG_MODEM_STAT_OPERATOR = "modem.stat.Operator";
inline constexpr std::string_view ETAG_MODEM_STAT_SIGQUAL = "modem.stat.sigqual";
inline constexpr std::string_view ETAG_MODEM_UDP_DT = "modem.udp.dt";
inline constexpr std::string_view ETAG_MODEM_UDP_ERR = "modem.udp.err";
// "modem.udp.mux" is distinct from "cell.udp.mux" at 336.
inline constexpr std::string_view ETAG_MODEM_UDP_MUX = "modem.udp.mux";
inline constexpr std::string_view ETAG_MODEM_UDP_SEND_LEN = "modem.udp.send_len";
inline constexpr std::string_view ETAG_MODEM_UDP_STATE = "modem.udp.state";
// The "nav." family starts here; the text is used as it stands.
inline constexpr std::string_view ETAG_NAV_ANFAHRT_DETECTED = "nav.anfahrt.detected";
inline constexpr std::string_view ETAG_NAV_A_CENTRI_GYRO = "nav.a_centri_gyro";
inline constexpr std::string_view ETAG_NAV_BARO_OFFSET = "nav.baro.offset";
inline constexpr std::string_view ETAG_NAV_DT_STEP_AVG = "nav.dt.step.avg";
inline constexpr std::string_view ETAG_NAV_DT_STEP_COUNT = "nav.dt.step.count";
inline constexpr std::string_view ETAG_NAV_DT_STEP_MAX = "nav.dt.step.max";
inline constexpr std::string_view ETAG_NAV_DT_STEP_MIN = "nav.dt.step.min";
inline constexpr std::string_view ETAG_NAV_GPS_CONF_ALT = "nav.gps.conf.alt";
inline constexpr std::string_view ETAG_NAV_GPS_CONF_HEAD = "nav.gps.conf.head";
inline constexpr std::string_view ETAG_NAV_GPS_CONF_LOC = "nav.gps.conf.loc";
inline constexpr std::string_view ETAG_NAV_GPS_CONF_VEL = "nav.gps.conf.vel";
inline constexpr std::string_view ETAG_NAV_GPS_HEADING = "nav.gps.heading";
inline constexpr std::string_view ETAG_NAV_GPS_SMOOTH_ACCEL = "nav.gps.smooth.accel";
inline constexpr std::string_view ETAG_NAV_GPS_SMOOTH_VEL = "nav.gps.smooth.vel";
// The "nav.init." tags mirror the "nav." orientation tags from 888 onward with the extra stem
// "init". They cover conf and axis values for r, r_ref, r_ref_gps, r_ref_imu and r_ref_static.
inline constexpr std::string_view ETAG_NAV_INIT_R_CONFX = "nav.init.r.confx";
inline constexpr std::string_view ETAG_NAV_INIT_R_CONFY = "nav.init.r.confy";
inline constexpr std::string_view ETAG_NAV_INIT_R_CONFZ = "nav.init.r.confz";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_CONFX = "nav.init.r_ref.confx";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_CONFY = "nav.init.r_ref.confy";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_CONFZ = "nav.init.r_ref.confz";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_GPS_CONFX = "nav.init.r_ref_gps.confx";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_GPS_CONFY = "nav.init.r_ref_gps.confy";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_GPS_CONFZ = "nav.init.r_ref_gps.confz";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_GPS_X = "nav.init.r_ref_gps.x";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_GPS_Y = "nav.init.r_ref_gps.y";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_GPS_Z = "nav.init.r_ref_gps.z";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_IMU_CONFX = "nav.init.r_ref_imu.confx";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_IMU_CONFY = "nav.init.r_ref_imu.confy";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_IMU_CONFZ = "nav.init.r_ref_imu.confz";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_IMU_X = "nav.init.r_ref_imu.x";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_IMU_Y = "nav.init.r_ref_imu.y";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_IMU_Z = "nav.init.r_ref_imu.z";
// 27 characters, the longest in the init block.
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_STATIC_CONFX = "nav.init.r_ref_static.confx";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_STATIC_CONFY = "nav.init.r_ref_static.confy";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_STATIC_CONFZ = "nav.init.r_ref_static.confz";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_STATIC_X = "nav.init.r_ref_static.x";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_STATIC_Y = "nav.init.r_ref_static.y";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_STATIC_Z = "nav.init.r_ref_static.z";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_X = "nav.init.r_ref.x";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_Y = "nav.init.r_ref.y";
inline constexpr std::string_view ETAG_NAV_INIT_R_REF_Z = "nav.init.r_ref.z";
inline constexpr std::string_view ETAG_NAV_INIT_R_X = "nav.init.r.x";
inline constexpr std::string_view ETAG_NAV_INIT_R_Y = "nav.init.r.y";
inline constexpr std::string_view ETAG_NAV_INIT_R_Z = "nav.init.r.z";
inline constexpr std::string_view ETAG_NAV_MAG_DECLINATION = "nav.mag.declination";
inline constexpr std::string_view ETAG_NAV_MAG_V_LEN = "nav.mag.v_len";
// "nav.p_geo_origin" is a tag itself and also the dotted prefix of the six tags after it, so the
// overlap noted at 324 applies when nesting.
inline constexpr std::string_view ETAG_NAV_P_GEO_ORIGIN = "nav.p_geo_origin";
inline constexpr std::string_view ETAG_NAV_P_GEO_ORIGIN_ALT = "nav.p_geo_origin.alt";
inline constexpr std::string_view ETAG_NAV_P_GEO_ORIGIN_CONFALT = "nav.p_geo_origin.confalt";
inline constexpr std::string_view ETAG_NAV_P_GEO_ORIGIN_CONFLAT = "nav.p_geo_origin.conflat";
inline constexpr std::string_view ETAG_NAV_P_GEO_ORIGIN_CONFLON = "nav.p_geo_origin.conflon";
inline constexpr std::string_view ETAG_NAV_P_GEO_ORIGIN_LAT = "nav.p_geo_origin.lat";
inline constexpr std::string_view ETAG_NAV_P_GEO_ORIGIN_LON = "nav.p_geo_origin.lon";
// The constant name says ORIGIN, but the text is "nav.p_geo_start", which is also the dotted
// prefix of the nine "nav.p_geo_start." tags after it; match by the text, not the name.
inline constexpr std::string_view ETAG_NAV_P_GEO_ORIGIN_OLD = "nav.p_geo_start";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_ALT = "nav.p_geo_start.alt";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_CONFALT = "nav.p_geo_start.confalt";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_CONFLAT = "nav.p_geo_start.conflat";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_CONFLON = "nav.p_geo_start.conflon";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_LAT = "nav.p_geo_start.lat";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_LON = "nav.p_geo_start.lon";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_X = "nav.p_geo_start.x";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_Y = "nav.p_geo_start.y";
inline constexpr std::string_view ETAG_NAV_P_GEO_START_Z = "nav.p_geo_start.z";
// These six tags have 26 characters each, under the limit.
inline constexpr std::string_view ETAG_NAV_P_NAV_REF_STATIC_CONFX = "nav.p_nav_ref_static.confx";
inline constexpr std::string_view ETAG_NAV_P_NAV_REF_STATIC_CONFY = "nav.p_nav_ref_static.confy";
inline constexpr std::string_view ETAG_NAV_P_NAV_REF_STATIC_CONFZ = "nav.p_nav_ref_static.confz";
inline constexpr std::string_view ETAG_NAV_P_NAV_REF_STATIC_X = "nav.p_nav_ref_static.x";
inline constexpr std::string_view ETAG_NAV_P_NAV_REF_STATIC_Y = "nav.p_nav_ref_static.y";
inline constexpr std::string_view ETAG_NAV_P_NAV_REF_STATIC_Z = "nav.p_nav_ref_static.z";
// Single-part nav tags with underscores in the last part; they do not nest.
inline constexpr std::string_view ETAG_NAV_RY_REF_BARO = "nav.ry_ref_baro";
inline constexpr std::string_view ETAG_NAV_RZ_MAG = "nav.rz_mag";
// The orientation tags here mirror the init block at 831 without the "init" part, so "nav.r.x" and
// "nav.init.r.x" are separate groups.
inline constexpr std::string_view ETAG_NAV_R_CONFX = "nav.r.confx";
inline constexpr std::string_view ETAG_NAV_R_CONFY = "nav.r.confy";
inline constexpr std::string_view ETAG_NAV_R_CONFZ = "nav.r.confz";
inline constexpr std::string_view ETAG_NAV_R_REF_CONFX = "nav.r_ref.confx";
inline constexpr std::string_view ETAG_NAV_R_REF_CONFY = "nav.r_ref.confy";
inline constexpr std::string_view ETAG_NAV_R_REF_CONFZ = "nav.r_ref.confz";
inline constexpr std::string_view ETAG_NAV_R_REF_GPS_CONFX = "nav.r_ref_gps.confx";
inline constexpr std::string_view ETAG_NAV_R_REF_GPS_CONFY = "nav.r_ref_gps.confy";
inline constexpr std::string_view ETAG_NAV_R_REF_GPS_CONFZ = "nav.r_ref_gps.confz";
inline constexpr std::string_view ETAG_NAV_R_REF_GPS_X = "nav.r_ref_gps.x";
inline constexpr std::string_view ETAG_NAV_R_REF_GPS_Y = "nav.r_ref_gps.y";
inline constexpr std::string_view ETAG_NAV_R_REF_GPS_Z = "nav.r_ref_gps.z";
inline constexpr std::string_view ETAG_NAV_R_REF_IMU_CONFX = "nav.r_ref_imu.confx";
inline constexpr std::string_view ETAG_NAV_R_REF_IMU_CONFY = "nav.r_ref_imu.confy";
inline constexpr std::string_view ETAG_NAV_R_REF_IMU_CONFZ = "nav.r_ref_imu.confz";
inline constexpr std::string_view ETAG_NAV_R_REF_IMU_X = "nav.r_ref_imu.x";
inline constexpr std::string_view ETAG_NAV_R_REF_IMU_Y = "nav.r_ref_imu.y";
inline constexpr std::string_view ETAG_NAV_R_REF_IMU_Z = "nav.r_ref_imu.z";
inline constexpr std::string_view ETAG_NAV_R_REF_STATIC_CONFX = "nav.r_ref_static.confx";
inline constexpr std::string_view ETAG_NAV_R_REF_STATIC_CONFY = "nav.r_ref_static.confy";
inline constexpr std::string_view ETAG_NAV_R_REF_STATIC_CONFZ = "nav.r_ref_static.confz";
inline constexpr std::string_view ETAG_NAV_R_REF_STATIC_X = "nav.r_ref_static.x";
inline constexpr std::string_view ETAG_NAV_R_REF_STATIC_Y = "nav.r_ref_static.y";
inline constexpr std::string_view ETAG_NAV_R_REF_STATIC_Z = "nav.r_ref_static.z";
inline constexpr std::string_view ETAG_NAV_R_REF_X = "nav.r_ref.x";
inline constexpr std::string_view ETAG_NAV_R_REF_Y = "nav.r_ref.y";
inline constexpr std::string_view ETAG_NAV_R_REF_Z = "nav.r_ref.z";
inline constexpr std::string_view ETAG_NAV_R_X = "nav.r.x";
inline constexpr std::string_view ETAG_NAV_R_Y = "nav.r.y";
inline constexpr std::string_view ETAG_NAV_R_Z = "nav.r.z";
// The ssa tags include numbered v1 to v3 beside a plain v; none of these is a dotted prefix of
// another.
inline constexpr std::string_view ETAG_NAV_SSA_ABS_SMOOTH = "nav.ssa.abs_smooth";
inline constexpr std::string_view ETAG_NAV_SSA_CORR = "nav.ssa.corr";
inline constexpr std::string_view ETAG_NAV_SSA_DIST = "nav.ssa.dist";
inline constexpr std::string_view ETAG_NAV_SSA_DUR = "nav.ssa.dur";
inline constexpr std::string_view ETAG_NAV_SSA_GEO = "nav.ssa.geo";
inline constexpr std::string_view ETAG_NAV_SSA_ISDRIFT = "nav.ssa.isdrift";
inline constexpr std::string_view ETAG_NAV_SSA_RULE_US = "nav.ssa.rule_us";
inline constexpr std::string_view ETAG_NAV_SSA_RULE_US_LEFT = "nav.ssa.rule_us_left";
inline constexpr std::string_view ETAG_NAV_SSA_RULE_US_RIGHT = "nav.ssa.rule_us_right";
inline constexpr std::string_view ETAG_NAV_SSA_V = "nav.ssa.v";
inline constexpr std::string_view ETAG_NAV_SSA_V1 = "nav.ssa.v1";
inline constexpr std::string_view ETAG_NAV_SSA_V2 = "nav.ssa.v2";
inline constexpr std::string_view ETAG_NAV_SSA_V3 = "nav.ssa.v3";
inline constexpr std::string_view ETAG_NAV_SSA_YAW_RATE_VALID = "nav.ssa.yaw_rate_valid";
// "nav.state" ends the single tags of the nav family; the last three belong to the 2d reference
// values.
inline constexpr std::string_view ETAG_NAV_STATE = "nav.state";
inline constexpr std::string_view ETAG_NAV_STATIC_UPDATED = "nav.static.updated";
inline constexpr std::string_view ETAG_NAV_V_2D_REF = "nav.v_2d_ref";
inline constexpr std::string_view ETAG_NAV_V_2D_REF_CONF = "nav.v_2d_ref_conf";
inline constexpr std::string_view ETAG_NAV_V_DIR_2D_REF = "nav.v_dir_2d_ref";
// "storage.cfg" and "storage.dlog" are each also the dotted prefix of a longer tag
// (storage.cfg.msg, storage.dlog.new), with the same overlap as at 324 when nesting.
inline constexpr std::string_view ETAG_STORAGE_CFG = "storage.cfg";
inline constexpr std::string_view ETAG_STORAGE_CFG_MSG = "storage.cfg.msg";
inline constexpr std::string_view ETAG_STORAGE_DLOG = "storage.dlog";
inline constexpr std::string_view ETAG_STORAGE_DLOG_NEW = "storage.dlog.new";
inline constexpr std::string_view ETAG_STORAGE_ELOG = "storage.elog";
inline constexpr std::string_view ETAG_STORAGE_EVENTFILE = "storage.eventfile";
inline constexpr std::string_view ETAG_STORAGE_LOGFILE = "storage.logfile";
inline constexpr std::string_view ETAG_STORAGE_REC_DUR = "storage.rec_dur";
inline constexpr std::string_view ETAG_STORAGE_SETTINGS_MSG = "storage.settings.msg";
inline constexpr std::string_view ETAG_STORAGE_STATE = "storage.state";
// The heap and psram tags use the same free, perc and total suffixes; heap adds max_alloc.
inline constexpr std::string_view ETAG_SYSTEM_HEAP_FREE = "system.heap.free";
inline constexpr std::string_view ETAG_SYSTEM_HEAP_MAX_ALLOC = "system.heap.max_alloc";
inline constexpr std::string_view ETAG_SYSTEM_HEAP_PERC = "system.heap.perc";
inline constexpr std::string_view ETAG_SYSTEM_HEAP_TOTAL = "system.heap.total";
inline constexpr std::string_view ETAG_SYSTEM_PSRAM_FREE = "system.psram.free";
inline constexpr std::string_view ETAG_SYSTEM_PSRAM_PERC = "system.psram.perc";
inline constexpr std::string_view ETAG_SYSTEM_PSRAM_TOTAL = "system.psram.total";
// "time.msg" and the other lower-case "time." tags are not equal to the "Time" trace name, so they
// keep their own value trace names.
inline constexpr std::string_view ETAG_TIME_GNSS_EPOCH = "time.gnss.epoch";
inline constexpr std::string_view ETAG_TIME_GNSS_TIMESTAMP = "time.gnss.timestamp";
inline constexpr std::string_view ETAG_TIME_MSG = "time.msg";
inline constexpr std::string_view ETAG_TIME_SYS_DATE = "time.sys.date";
inline constexpr std::string_view ETAG_TIME_SYS_EPOCH = "time.sys.epoch";
inline constexpr std::string_view ETAG_TIME_SYS_TIME = "time.sys.time";
inline constexpr std::string_view ETAG_TIME_SYS_TIMESTAMP = "time.sys.timestamp";
// These two one-dot tags close the list.
inline constexpr std::string_view ETAG_RX_DATA = "rx.data";
inline constexpr std::string_view ETAG_TX_DATA = "tx.data";

// Holds each constant above once, in declaration order; the size 677 matches the declared count,
// so no trailing entry is left value-initialized. The order is not sorted, so a lookup must scan
// the whole array.
inline constexpr std::array<std::string_view, 677> ETAG_ALL = {
    ETAG_BLE_CONN,
    ETAG_BLE_MSG,
    ETAG_BLE_SERVER_CONN,
    ETAG_BLE_SERVER_NAME,
    ETAG_BLE_SERVER_RUN,
    ETAG_BLE_STATE,
    ETAG_BARO_ALT_ABS,
    ETAG_BARO_BASELINE,
    ETAG_BARO_PRES,
    ETAG_BARO_REL_ALT,
    ETAG_BARO_SEALEVEL_GPS_ALT,
    ETAG_BARO_SEALEVEL_PRESS,
    ETAG_BARO_SEALEVEL_PRESS_SMOOTH,
    ETAG_BARO_TEMP,
    ETAG_BAT_BAT_SLEEP_CURR,
    ETAG_BAT_BAT_SLEEP_DEEP,
    ETAG_BAT_BAT_SLEEP_DUR,
    ETAG_BAT_CHARGE_VOLT,
    ETAG_BAT_CURR,
    ETAG_BAT_DCDC_MODE,
    ETAG_BAT_EMPTY,
    ETAG_BAT_EXTSUP,
    ETAG_BAT_INTERN_CAP,
    ETAG_BAT_INTERN_CURR,
    ETAG_BAT_INTERN_CURR_INC,
    ETAG_BAT_INTERN_DISCHARGE_CAP,
    ETAG_BAT_INTERN_SOC,
    ETAG_BAT_INTERN_SOC_RESET,
    ETAG_BAT_INTERN_VOLT,
    ETAG_BAT_IS_CHARGING,
    ETAG_BAT_IS_FULL,
    ETAG_BAT_SOC,
    ETAG_BAT_VOLT,
    ETAG_CELL_BUFF_LOG_TX_ERR_FULL,
    ETAG_CELL_BUFF_LOG_TX_LVL,
    ETAG_CELL_BUFF_LOG_TX_MAX_LVL,
    ETAG_CELL_BUFF_LOG_TX_RATE,
    ETAG_CELL_BUFF_UART_TX_ERR_FULL,
    ETAG_CELL_BUFF_UART_TX_LVL,
    ETAG_CELL_BUFF_UART_TX_MAX_LVL,
    ETAG_CELL_BUFF_UART_TX_RATE,
    ETAG_CELL_CONN,
    ETAG_CELL_STATE,
    ETAG_CELL_STATE_ID,
    ETAG_CELL_STATE_NAME,
    ETAG_CELL_TRAFFIC_RX_C,
    ETAG_CELL_TRAFFIC_RX_DT,
    ETAG_CELL_TRAFFIC_RX_RATE,
    ETAG_CELL_TRAFFIC_RX_TOTAL,
    ETAG_CELL_TRAFFIC_TX_C,
    ETAG_CELL_TRAFFIC_TX_COSTPH,
    ETAG_CELL_TRAFFIC_TX_DT,
    ETAG_CELL_TRAFFIC_TX_RATE,
    ETAG_CELL_TRAFFIC_TX_TOTAL,
    ETAG_CELL_UDP_MUX,
    ETAG_CELL_WS_CONN,
    ETAG_CELL_WS_STATE,
    ETAG_CFG_ALPHA_REF_ALT,
    ETAG_CFG_ALPHA_REF_PITCH,
    ETAG_CFG_ALPHA_REF_POSI,
    ETAG_CFG_ALPHA_REF_ROLL,
    ETAG_CFG_ALPHA_REF_VEL,
    ETAG_CFG_ALPHA_REF_YAW,
    ETAG_CFG_ALWAYS_RECORDING,
    ETAG_CFG_AUTO_BOOT_ON_EXT_POWER,
    ETAG_CFG_AUTO_BOOT_ON_MOTION,
    ETAG_CFG_AUTO_HALT_BAT_LOW,
    ETAG_CFG_AUTO_HALT_EXT_POWER,
    ETAG_CFG_AUTO_HALT_EXT_POWER_DURATION,
    ETAG_CFG_AUTO_HALT_LONG_SLEEP,
    ETAG_CFG_AUTO_HALT_LONG_SLEEP_DURATION,
    ETAG_CFG_AUTO_HALT_NO_MOTION,
    ETAG_CFG_AUTO_HALT_NO_MOTION_DURATION,
    ETAG_CFG_AUTO_RECORDING,
    ETAG_CFG_AUTO_RECORDING_STOP_STANDSTILL_DURATION,
    ETAG_CFG_AUTO_SLEEP_NO_MOTION,
    ETAG_CFG_AUTO_SLEEP_NO_MOTION_DURATION,
    ETAG_CFG_AUTO_STOP_RECORDING_NO_MOTION,
    ETAG_CFG_AUTO_STOP_RECORDING_NO_MOTION_DURATION,
    ETAG_CFG_AUTO_WAKEUP_ON_EXT_POWER,
    ETAG_CFG_AUTO_WAKEUP_ON_MOTION,
    ETAG_CFG_AX_CALIB_OFFSET,
    ETAG_CFG_AX_CALIB_SCALE,
    ETAG_CFG_AY_CALIB_OFFSET,
    ETAG_CFG_AY_CALIB_SCALE,
    ETAG_CFG_AZ_CALIB_OFFSET,
    ETAG_CFG_AZ_CALIB_SCALE,
    ETAG_CFG_BATLV_A_CALIB_FAC,
    ETAG_CFG_BATLV_CAPACITY_DISCHARGED,
    ETAG_CFG_BATLV_CHRG_TERM_CURRENT,
    ETAG_CFG_BATLV_CHRG_TERM_VOLTAGE,
    ETAG_CFG_BATLV_DEEPSLEEP_CURRENT,
    ETAG_CFG_BATLV_DESIGN_CAPACITY,
    ETAG_CFG_BATLV_SLEEP_CURRENT,
    ETAG_CFG_BAT_PARAM_CYCLES,
    ETAG_CFG_BAT_PARAM_DESIGNCAPACITY,
    ETAG_CFG_BAT_PARAM_FULLCAPNOM,
    ETAG_CFG_BAT_PARAM_FULLCAPREP,
    ETAG_CFG_BAT_PARAM_RCOMP0,
    ETAG_CFG_BAT_PARAM_TEMPCO,
    ETAG_CFG_BLE_NAME,
    ETAG_CFG_DB_DATA_HIST_RATE,
    ETAG_CFG_DEVICE_ID,
    ETAG_CFG_DEVICE_TYPE,
    ETAG_CFG_DISPLAY_BRIGHTNESS,
    ETAG_CFG_ENABLE_AUTO_CALIB,
    ETAG_CFG_ENABLE_DB_DATA_HIST,
    ETAG_CFG_ENABLE_EVENTLOG,
    ETAG_CFG_ENABLE_GNSS_BEIDOU,
    ETAG_CFG_ENABLE_GNSS_GALILEO,
    ETAG_CFG_ENABLE_GNSS_GLONASS,
    ETAG_CFG_ENABLE_GNSS_GPS,
    ETAG_CFG_ENABLE_STATUS_PUBLISH_PERIODIC,
    ETAG_CFG_GX_BIAS,
    ETAG_CFG_GX_BIAS_TEMP,
    ETAG_CFG_GY_BIAS,
    ETAG_CFG_GY_BIAS_TEMP,
    ETAG_CFG_GZ_BIAS,
    ETAG_CFG_GZ_BIAS_TEMP,
    ETAG_CFG_HV_BAT_CAPACITY,
    ETAG_CFG_ID,
    ETAG_CFG_LOWPASS_ACCEL,
    ETAG_CFG_LOWPASS_BARO,
    ETAG_CFG_LOWPASS_GYRO,
    ETAG_CFG_MEM_BOOT_MODE_RQST,
    ETAG_CFG_MEM_CFG_ID,
    ETAG_CFG_MEM_COMMIT,
    ETAG_CFG_MONITOR_USE_BLE,
    ETAG_CFG_MONITOR_USE_CELLULAR,
    ETAG_CFG_MONITOR_USE_WS,
    ETAG_CFG_MOTOR_CTRL_I,
    ETAG_CFG_MOTOR_CTRL_K,
    ETAG_CFG_MOTOR_CTRL_MODE,
    ETAG_CFG_MOTOR_CTRL_P,
    ETAG_CFG_MOUNT_PITCH,
    ETAG_CFG_MOUNT_ROLL,
    ETAG_CFG_MOUNT_YAW,
    ETAG_CFG_MX_CALIB_OFFSET,
    ETAG_CFG_MX_CALIB_SCALE,
    ETAG_CFG_MY_CALIB_OFFSET,
    ETAG_CFG_MY_CALIB_SCALE,
    ETAG_CFG_MZ_CALIB_OFFSET,
    ETAG_CFG_MZ_CALIB_SCALE,
    ETAG_CFG_NAME,
    ETAG_CFG_NAV_COMPASS_DECLINATION,
    ETAG_CFG_NAV_ENABLE_BACKWARDS,
    ETAG_CFG_NAV_ENABLE_COMPASS,
    ETAG_CFG_NAV_ENABLE_SIDESLIP,
    ETAG_CFG_NO_SLEEP_WHILE_BLE_CONNECTED,
    ETAG_CFG_NO_SLEEP_WHILE_CHARGING,
    ETAG_CFG_RECORD_STOP_AFTER,
    ETAG_CFG_SAMPLETIME_ACCELGYRO,
    ETAG_CFG_SAMPLETIME_MAG,
    ETAG_CFG_SET_SPEED,
    ETAG_CFG_SLEEP_DURATION,
    ETAG_CFG_STATUS_PUBLISH_PERIOD_DURATION,
    ETAG_CFG_STATUS_PUBLISH_SLEEP_DURATION,
    ETAG_CFG_TAG_MASK_0,
    ETAG_CFG_TAG_MASK_1,
    ETAG_CFG_TAG_MASK_2,
    ETAG_CFG_TAG_MASK_3,
    ETAG_CFG_TCP_TARGET_PORT,
    ETAG_CFG_TCP_TARGET_SERVER,
    ETAG_CFG_TRACK_GATE_A_ALT,
    ETAG_CFG_TRACK_GATE_A_HEAD,
    ETAG_CFG_TRACK_GATE_A_LAT,
    ETAG_CFG_TRACK_GATE_A_LON,
    ETAG_CFG_TRACK_GATE_B_ALT,
    ETAG_CFG_TRACK_GATE_B_HEAD,
    ETAG_CFG_TRACK_GATE_B_LAT,
    ETAG_CFG_TRACK_GATE_B_LON,
    ETAG_CFG_TRACK_GATE_RADIUS,
    ETAG_CFG_TRACK_ID,
    ETAG_CFG_TRACK_ZERO_LAT,
    ETAG_CFG_TRACK_ZERO_LON,
    ETAG_CFG_USE_DMC_SOC,
    ETAG_CFG_VEHICLE_TYPE_IS_CAR,
    ETAG_CFG_VEHICLE_TYPE_IS_FREE,
    ETAG_CFG_VEHICLE_TYPE_IS_MOTORCYCLE,
    ETAG_CFG_WIFI_CONNECT_TO_PASSWORD,
    ETAG_CFG_WIFI_CONNECT_TO_SSID,
    ETAG_CFG_WIFI_HOTSPOT_NAME,
    ETAG_CFG_WIFI_HOTSPOT_PASSWORD,
    ETAG_CFG_WIFI_MODE_CONNECT_TO,
    ETAG_CFG_WIFI_WS_SERVER_PORT,
    ETAG_CFG_WS_TARGET_PORT,
    ETAG_CFG_WS_TARGET_SERVER,
    ETAG_DEVICE_BOARD,
    ETAG_DEVICE_BUILD_CONFIG,
    ETAG_DEVICE_BUILD_DATE,
    ETAG_DEVICE_BUILD_ESP32_RELEASE,
    ETAG_DEVICE_BUILD_PROJECT,
    ETAG_DEVICE_BUILD_SDK_VERSION,
    ETAG_DEVICE_BUILD_TIME,
    ETAG_DEVICE_CHIP_CORES,
    ETAG_DEVICE_CHIP_FEATURES,
    ETAG_DEVICE_CHIP_MODEL,
    ETAG_DEVICE_CHIP_REVISION,
    ETAG_DEVICE_FLASH_SIZE,
    ETAG_DEVICE_FLASH_SPEED,
    ETAG_DEVICE_ID,
    ETAG_DEVICE_NAME,
    ETAG_DEVICE_PLATFORM,
    ETAG_DEVICE_SENSOR_BARO,
    ETAG_DEVICE_SENSOR_GNSS,
    ETAG_DEVICE_SENSOR_IMU,
    ETAG_DRV_DIST,
    ETAG_DRV_DURDRV,
    ETAG_DRV_DURSTAND,
    ETAG_DRV_DURSTILL,
    ETAG_DRV_EVENT,
    ETAG_DRV_ISDRV,
    ETAG_DRV_TIME,
    ETAG_AGM_STATE,
    ETAG_ALERT,
    ETAG_BMI270_ANY_MOT_CFG_DURATION,
    ETAG_BMI270_ANY_MOT_CFG_EN_X,
    ETAG_BMI270_ANY_MOT_CFG_EN_Y,
    ETAG_BMI270_ANY_MOT_CFG_EN_Z,
    ETAG_BMI270_ANY_MOT_CFG_THRESHOLD,
    ETAG_BMI270_A_CFG_RANGE,
    ETAG_BMI270_CFG_INT1_ANY_MOT,
    ETAG_BMI270_CFG_INT1_DATA_RDY,
    ETAG_BMI270_G_CFG_RANGE,
    ETAG_BMI270_SAMPLERATE,
    ETAG_CALIB_MODE,
    ETAG_CAN_STATE,
    ETAG_CAN_STAT_ERR_COUNTER_ARB_LOST,
    ETAG_CAN_STAT_ERR_COUNTER_BUS_ERROR,
    ETAG_CAN_STAT_ERR_COUNTER_RX,
    ETAG_CAN_STAT_ERR_COUNTER_RX_MISSED,
    ETAG_CAN_STAT_ERR_COUNTER_RX_OVERRUN,
    ETAG_CAN_STAT_ERR_COUNTER_TX,
    ETAG_CAN_STAT_ERR_COUNTER_TX_FAILED,
    ETAG_CAN_STAT_FIFO_RX,
    ETAG_CAN_STAT_FIFO_TX,
    ETAG_CAN_STAT_STATE,
    ETAG_DB_DATAHIST_ADD_WRITEOUT_COUNT,
    ETAG_DB_DATAHIST_ADD_WRITEOUT_DT,
    ETAG_DB_DATA_HIST_STEP_RES,
    ETAG_DB_LAPTIMES_STEP_RES,
    ETAG_DB_STATUS_HAS_TABLE_LAPTIMES,
    ETAG_DEBUG_MODULE_CORE0,
    ETAG_DEBUG_MODULE_CORE1,
    ETAG_DEBUG_MODULE_FLAGS,
    ETAG_DEV_TASK_TOPIC_DATAHIST_LIST_CHUNK_COUNT,
    ETAG_DEV_TASK_TOPIC_DATAHIST_LIST_ROW_COUNT,
    ETAG_DEV_TASK_TOPIC_DATAHIST_LIST_STATE,
    ETAG_DIS_STATE,
    ETAG_DRVDIST_C,
    ETAG_DRVDIST_T,
    ETAG_DRVDIST_V,
    ETAG_DRVTIME_C,
    ETAG_DRVTIME_T,
    ETAG_DRVTIME_V,
    ETAG_FILE_DLOG_BUFFER_ERR_FULL,
    ETAG_FILE_DLOG_BUFFER_LVL,
    ETAG_FILE_DLOG_BUFFER_MAX_LEN,
    ETAG_FILE_DLOG_BUFFER_MAX_LVL,
    ETAG_FILE_DLOG_BUFFER_RATE,
    ETAG_FILE_DLOG_FLUSH_DT,
    ETAG_FILE_DLOG_NAME,
    ETAG_FILE_DLOG_POSI,
    ETAG_FILE_DLOG_SIZE,
    ETAG_FILE_DLOG_WRITE_COUNT,
    ETAG_FILE_DLOG_WRITE_C_ERR,
    ETAG_FILE_DLOG_WRITE_ERR,
    ETAG_FILE_DLOG_WRITE_RATE,
    ETAG_FILE_DLOG_WRITE_T,
    ETAG_FILE_ELOG_BUFFER_ERR_FULL,
    ETAG_FILE_ELOG_BUFFER_LVL,
    ETAG_FILE_ELOG_BUFFER_MAX_LEN,
    ETAG_FILE_ELOG_BUFFER_MAX_LVL,
    ETAG_FILE_ELOG_BUFFER_RATE,
    ETAG_FILE_ELOG_FLUSH_DT,
    ETAG_FILE_ELOG_NAME,
    ETAG_FILE_ELOG_POSI,
    ETAG_FILE_ELOG_SIZE,
    ETAG_FILE_ELOG_WRITE_COUNT,
    ETAG_FILE_ELOG_WRITE_C_ERR,
    ETAG_FILE_ELOG_WRITE_ERR,
    ETAG_FILE_ELOG_WRITE_RATE,
    ETAG_FILE_ELOG_WRITE_T,
    ETAG_GPIO_BUTTON1_CLICK,
    ETAG_GPIO_BUTTON1_LONGCLICK,
    ETAG_LAP_GATE_A_ALT,
    ETAG_LAP_GATE_A_CROSS_NUM,
    ETAG_LAP_GATE_A_CROSS_T,
    ETAG_LAP_GATE_A_DELTA_ALT,
    ETAG_LAP_GATE_A_DELTA_DIST,
    ETAG_LAP_GATE_A_DELTA_HEAD,
    ETAG_LAP_GATE_A_DIST_C,
    ETAG_LAP_GATE_A_HEAD,
    ETAG_LAP_GATE_A_IS_SET,
    ETAG_LAP_GATE_A_LAT,
    ETAG_LAP_GATE_A_LON,
    ETAG_LAP_GATE_A_MIN_C,
    ETAG_LAP_GATE_A_STATE,
    ETAG_LAP_GATE_A_TOL_ALT,
    ETAG_LAP_GATE_A_TOL_DIST,
    ETAG_LAP_GATE_A_TOL_HEAD,
    ETAG_LAP_GATE_A_VEL_C,
    ETAG_LAP_GATE_B_ALT,
    ETAG_LAP_GATE_B_CROSS_NUM,
    ETAG_LAP_GATE_B_CROSS_T,
    ETAG_LAP_GATE_B_DELTA_ALT,
    ETAG_LAP_GATE_B_DELTA_DIST,
    ETAG_LAP_GATE_B_DELTA_HEAD,
    ETAG_LAP_GATE_B_DIST_C,
    ETAG_LAP_GATE_B_HEAD,
    ETAG_LAP_GATE_B_IS_SET,
    ETAG_LAP_GATE_B_LAT,
    ETAG_LAP_GATE_B_LON,
    ETAG_LAP_GATE_B_MIN_C,
    ETAG_LAP_GATE_B_STATE,
    ETAG_LAP_GATE_B_TOL_ALT,
    ETAG_LAP_GATE_B_TOL_DIST,
    ETAG_LAP_GATE_B_TOL_HEAD,
    ETAG_LAP_GATE_B_VEL_C,
    ETAG_LAP_TIME_NUM,
    ETAG_LAP_TIME_SEC,
    ETAG_LAP_TIME_STR,
    ETAG_MAIN0_CORE,
    ETAG_MAIN0_DT,
    ETAG_MAIN0_LOOP,
    ETAG_MAIN0_T,
    ETAG_MAIN1_CORE,
    ETAG_MAIN1_LOOP,
    ETAG_MAIN2_CORE,
    ETAG_MAIN2_LOOP,
    ETAG_MAIN3_CORE,
    ETAG_MAIN3_LOOP,
    ETAG_MPU9250_FIFO,
    ETAG_MPU9250_FIFO_BYTES,
    ETAG_MPU9250_FIFO_ERR,
    ETAG_MPU9250_FIFO_STATE,
    ETAG_MPU9250_STATE,
    ETAG_MSC_STATE,
    ETAG_OBD2_CALC_ENGINE_LOAD_UNIT,
    ETAG_OBD2_CALC_ENGINE_LOAD_V,
    ETAG_OBD2_COOLANT_TEMP,
    ETAG_OBD2_DEC_FRAME_LEN,
    ETAG_OBD2_DEC_FRAME_LEN_RX,
    ETAG_OBD2_DEC_FRAME_MODE,
    ETAG_OBD2_DEC_FRAME_RESPONSE,
    ETAG_OBD2_DT,
    ETAG_OBD2_ENGINE_COOLANT_TEMP_UNIT,
    ETAG_OBD2_ENGINE_COOLANT_TEMP_V,
    ETAG_OBD2_ENGINE_SPEED_UNIT,
    ETAG_OBD2_ENGINE_SPEED_V,
    ETAG_OBD2_ENG_SPEED,
    ETAG_OBD2_ERR,
    ETAG_OBD2_FUEL_LVL,
    ETAG_OBD2_INTAKE_MANIFOLD_ABS_PRESS_UNIT,
    ETAG_OBD2_INTAKE_MANIFOLD_ABS_PRESS_V,
    ETAG_OBD2_MODE,
    ETAG_OBD2_MSG,
    ETAG_OBD2_PID,
    ETAG_OBD2_PIDS_SUPPORTED_MSG,
    ETAG_OBD2_PIDS_SUPPORTED_PID_X01_X20,
    ETAG_OBD2_PIDS_SUPPORTED_PID_X21_X40,
    ETAG_OBD2_PIDS_SUPPORTED_PID_X41_X60,
    ETAG_OBD2_RATIO,
    ETAG_OBD2_READ_PID_PID,
    ETAG_OBD2_THROTTLE_POSI_UNIT,
    ETAG_OBD2_THROTTLE_POSI_V,
    ETAG_OBD2_VEHICLE_SPD,
    ETAG_OBD2_VEHICLE_SPEED_UNIT,
    ETAG_OBD2_VEHICLE_SPEED_V,
    ETAG_P_GEO_START_X,
    ETAG_P_GEO_START_Y,
    ETAG_P_GEO_START_Z,
    ETAG_SETTINGS_MSG,
    ETAG_SLEEP_DEEP_DT,
    ETAG_SLEEP_DT,
    ETAG_SLEEP_STATE,
    ETAG_SLEEP_WAKEUP_REASON,
    ETAG_SQL_DATA_HIST_ADD_ALT,
    ETAG_SQL_DATA_HIST_ADD_DT_EXEC,
    ETAG_SQL_DATA_HIST_ADD_HEAD,
    ETAG_SQL_DATA_HIST_ADD_LAT,
    ETAG_SQL_DATA_HIST_ADD_LON,
    ETAG_SQL_DATA_HIST_ADD_PITCH,
    ETAG_SQL_DATA_HIST_ADD_ROLL,
    ETAG_SQL_DATA_HIST_ADD_T,
    ETAG_SQL_DATA_HIST_ADD_VEL,
    ETAG_SQL_DATA_HIST_ADD_YAW,
    ETAG_SQL_DATA_HIST_LIST_T_FROM,
    ETAG_SQL_DATA_HIST_LIST_T_TO,
    ETAG_SQL_DATA_HIST_STATE,
    ETAG_SQL_EXEC_DT,
    ETAG_SQL_EXEC_RC,
    ETAG_SQL_LAPTIMES_ADD_LAPTIME,
    ETAG_SQL_LAPTIMES_ADD_TIMESTAMP,
    ETAG_SQL_LAPTIMES_ADD_TRACK_ID,
    ETAG_SQL_LAPTIMES_LIST_TRACK_ID,
    ETAG_SQL_LAPTIMES_LIST_T_FROM,
    ETAG_SQL_LAPTIMES_LIST_T_TO,
    ETAG_SQL_LAPTIMES_TIMESTAMP0,
    ETAG_SQL_LAPTIMES_TIMESTAMP1,
    ETAG_SQL_LAPTIMES_TIMESTAMP2,
    ETAG_SQL_MSG,
    ETAG_SQL_RES_LIST_TABLE_NAME,
    ETAG_SQL_RES_T_FROM,
    ETAG_SQL_RES_T_TO,
    ETAG_SQL_STATE,
    ETAG_STATUS_STATE,
    ETAG_STATUS_DATA,
    ETAG_STEP,
    ETAG_STEP_TEST_STEP,
    ETAG_SYS_RESTART_REASON,
    ETAG_SYS_WAKEUP_REASON,
    ETAG_UBX_DEBUG_BUFF_FULL,
    ETAG_UBX_DEBUG_C,
    ETAG_UBX_DEBUG_CNT_MSG_UNKNOWN,
    ETAG_UBX_DEBUG_CRC_FAIL,
    ETAG_UBX_DEBUG_C_SKIP,
    ETAG_UBX_ENCODE_ERR_ID,
    ETAG_UBX_ENCODE_ERR_MSG,
    ETAG_UBX_MSG_CLASSID,
    ETAG_UBX_MSG_ERR,
    ETAG_UBX_MSG_LEN,
    ETAG_WIFI_CONN,
    ETAG_WIFI_MSG,
    ETAG_WIFI_STATE,
    ETAG_WIFI_WS_STATE,
    ETAG_GPS_ACC_ALT,
    ETAG_GPS_ACC_HEAD,
    ETAG_GPS_ACC_LOC,
    ETAG_GPS_ACC_VEL,
    ETAG_GPS_ALT,
    ETAG_GPS_DATE,
    ETAG_GPS_FIX,
    ETAG_GPS_FIXTYPE,
    ETAG_GPS_HEAD,
    ETAG_GPS_LAT,
    ETAG_GPS_LON,
    ETAG_GPS_RX_C,
    ETAG_GPS_RX_ERR,
    ETAG_GPS_RX_S,
    ETAG_GPS_SAT,
    ETAG_GPS_SER_RX_C,
    ETAG_GPS_SER_RX_DT,
    ETAG_GPS_SER_RX_RATE,
    ETAG_GPS_SER_RX_TOTAL,
    ETAG_GPS_STATE,
    ETAG_GPS_TIME,
    ETAG_GPS_TSF,
    ETAG_GPS_UPDATE_LOOPS,
    ETAG_GPS_VEL,
    ETAG_GPS_VELD,
    ETAG_GPS_VELE,
    ETAG_GPS_VELN,
    ETAG_IMU_A_X,
    ETAG_IMU_A_Y,
    ETAG_IMU_A_Z,
    ETAG_IMU_G_BIAS_COUNT,
    ETAG_IMU_G_BIAS_SPAN,
    ETAG_IMU_G_BIAS_STATIC_X,
    ETAG_IMU_G_BIAS_STATIC_Y,
    ETAG_IMU_G_BIAS_STATIC_Z,
    ETAG_IMU_G_BIAS_TOTAL_X,
    ETAG_IMU_G_BIAS_TOTAL_Y,
    ETAG_IMU_G_BIAS_TOTAL_Z,
    ETAG_IMU_G_X,
    ETAG_IMU_G_Y,
    ETAG_IMU_G_Z,
    ETAG_IMU_IS_CALIB,
    ETAG_IMU_MOTION_MOTION,
    ETAG_IMU_M_X,
    ETAG_IMU_M_Y,
    ETAG_IMU_M_Z,
    ETAG_IMU_TEMP,
    ETAG_MEM_AX_CALIB_OFFSET,
    ETAG_MEM_AX_CALIB_SCALE,
    ETAG_MEM_AY_CALIB_OFFSET,
    ETAG_MEM_AY_CALIB_SCALE,
    ETAG_MEM_AZ_CALIB_OFFSET,
    ETAG_MEM_AZ_CALIB_SCALE,
    ETAG_MEM_BATLV_A_CALIB_FAC,
    ETAG_MEM_CFG_ID,
    ETAG_MEM_COMMIT,
    ETAG_MEM_ENABLE_AUTO_CALIB,
    ETAG_MEM_GX_BIAS,
    ETAG_MEM_GX_BIAS_TEMP,
    ETAG_MEM_GY_BIAS,
    ETAG_MEM_GY_BIAS_TEMP,
    ETAG_MEM_GZ_BIAS,
    ETAG_MEM_GZ_BIAS_TEMP,
    ETAG_MEM_MEM_BOOT_MODE_RQST,
    ETAG_MEM_MEM_CFG_ID,
    ETAG_MEM_MEM_COMMIT,
    ETAG_MEM_MOUNT_PITCH,
    ETAG_MEM_MOUNT_ROLL,
    ETAG_MEM_MOUNT_YAW,
    ETAG_MODE_CRASH_RECOVER_MODE_ID,
    ETAG_MODE_CRASH_RECOVER_MSG,
    ETAG_MODE_HALT_MODE,
    ETAG_MODE_ID,
    ETAG_MODE_MSG,
    ETAG_MODE_NAME,
    ETAG_MODE_REC_CORE0,
    ETAG_MODE_REC_CORE1,
    ETAG_MODE_REC_CORE3,
    ETAG_MODE_RESET,
    ETAG_MODE_SLEEP_DT,
    ETAG_MODE_SLEEP_MODE,
    ETAG_MODE_SLEEP_STATE,
    ETAG_MODE_SLEEP_TOTAL_SLEEP_TIME,
    ETAG_MODE_SLEEP_WAKEUP,
    ETAG_MODEM_CONNECT_APN,
    ETAG_MODEM_CONNECT_PASS,
    ETAG_MODEM_CONNECT_RES,
    ETAG_MODEM_CONNECT_USER,
    ETAG_MODEM_GPRS_CONN,
    ETAG_MODEM_GPS_ENABLE,
    ETAG_MODEM_GPS_ERR,
    ETAG_MODEM_GPS_PWR,
    ETAG_MODEM_GPS_STATE,
    ETAG_MODEM_SIM_STATUS,
    ETAG_MODEM_STATE,
    ETAG_MODEM_STAT_CCID,
    ETAG_MODEM_STAT_IMEI,
    ETAG_MODEM_STAT_IP,
    ETAG_MODEM_STAT_OPERATOR,
    ETAG_MODEM_STAT_SIGQUAL,
    ETAG_MODEM_UDP_DT,
    ETAG_MODEM_UDP_ERR,
    ETAG_MODEM_UDP_MUX,
    ETAG_MODEM_UDP_SEND_LEN,
    ETAG_MODEM_UDP_STATE,
    ETAG_NAV_ANFAHRT_DETECTED,
    ETAG_NAV_A_CENTRI_GYRO,
    ETAG_NAV_BARO_OFFSET,
    ETAG_NAV_DT_STEP_AVG,
    ETAG_NAV_DT_STEP_COUNT,
    ETAG_NAV_DT_STEP_MAX,
    ETAG_NAV_DT_STEP_MIN,
    ETAG_NAV_GPS_CONF_ALT,
    ETAG_NAV_GPS_CONF_HEAD,
    ETAG_NAV_GPS_CONF_LOC,
    ETAG_NAV_GPS_CONF_VEL,
    ETAG_NAV_GPS_HEADING,
    ETAG_NAV_GPS_SMOOTH_ACCEL,
    ETAG_NAV_GPS_SMOOTH_VEL,
    ETAG_NAV_INIT_R_CONFX,
    ETAG_NAV_INIT_R_CONFY,
    ETAG_NAV_INIT_R_CONFZ,
    ETAG_NAV_INIT_R_REF_CONFX,
    ETAG_NAV_INIT_R_REF_CONFY,
    ETAG_NAV_INIT_R_REF_CONFZ,
    ETAG_NAV_INIT_R_REF_GPS_CONFX,
    ETAG_NAV_INIT_R_REF_GPS_CONFY,
    ETAG_NAV_INIT_R_REF_GPS_CONFZ,
    ETAG_NAV_INIT_R_REF_GPS_X,
    ETAG_NAV_INIT_R_REF_GPS_Y,
    ETAG_NAV_INIT_R_REF_GPS_Z,
    ETAG_NAV_INIT_R_REF_IMU_CONFX,
    ETAG_NAV_INIT_R_REF_IMU_CONFY,
    ETAG_NAV_INIT_R_REF_IMU_CONFZ,
    ETAG_NAV_INIT_R_REF_IMU_X,
    ETAG_NAV_INIT_R_REF_IMU_Y,
    ETAG_NAV_INIT_R_REF_IMU_Z,
    ETAG_NAV_INIT_R_REF_STATIC_CONFX,
    ETAG_NAV_INIT_R_REF_STATIC_CONFY,
    ETAG_NAV_INIT_R_REF_STATIC_CONFZ,
    ETAG_NAV_INIT_R_REF_STATIC_X,
    ETAG_NAV_INIT_R_REF_STATIC_Y,
    ETAG_NAV_INIT_R_REF_STATIC_Z,
    ETAG_NAV_INIT_R_REF_X,
    ETAG_NAV_INIT_R_REF_Y,
    ETAG_NAV_INIT_R_REF_Z,
    ETAG_NAV_INIT_R_X,
    ETAG_NAV_INIT_R_Y,
    ETAG_NAV_INIT_R_Z,
    ETAG_NAV_MAG_DECLINATION,
    ETAG_NAV_MAG_V_LEN,
    ETAG_NAV_P_GEO_ORIGIN,
    ETAG_NAV_P_GEO_ORIGIN_ALT,
    ETAG_NAV_P_GEO_ORIGIN_CONFALT,
    ETAG_NAV_P_GEO_ORIGIN_CONFLAT,
    ETAG_NAV_P_GEO_ORIGIN_CONFLON,
    ETAG_NAV_P_GEO_ORIGIN_LAT,
    ETAG_NAV_P_GEO_ORIGIN_LON,
    ETAG_NAV_P_GEO_ORIGIN_OLD,
    ETAG_NAV_P_GEO_START_ALT,
    ETAG_NAV_P_GEO_START_CONFALT,
    ETAG_NAV_P_GEO_START_CONFLAT,
    ETAG_NAV_P_GEO_START_CONFLON,
    ETAG_NAV_P_GEO_START_LAT,
    ETAG_NAV_P_GEO_START_LON,
    ETAG_NAV_P_GEO_START_X,
    ETAG_NAV_P_GEO_START_Y,
    ETAG_NAV_P_GEO_START_Z,
    ETAG_NAV_P_NAV_REF_STATIC_CONFX,
    ETAG_NAV_P_NAV_REF_STATIC_CONFY,
    ETAG_NAV_P_NAV_REF_STATIC_CONFZ,
    ETAG_NAV_P_NAV_REF_STATIC_X,
    ETAG_NAV_P_NAV_REF_STATIC_Y,
    ETAG_NAV_P_NAV_REF_STATIC_Z,
    ETAG_NAV_RY_REF_BARO,
    ETAG_NAV_RZ_MAG,
    ETAG_NAV_R_CONFX,
    ETAG_NAV_R_CONFY,
    ETAG_NAV_R_CONFZ,
    ETAG_NAV_R_REF_CONFX,
    ETAG_NAV_R_REF_CONFY,
    ETAG_NAV_R_REF_CONFZ,
    ETAG_NAV_R_REF_GPS_CONFX,
    ETAG_NAV_R_REF_GPS_CONFY,
    ETAG_NAV_R_REF_GPS_CONFZ,
    ETAG_NAV_R_REF_GPS_X,
    ETAG_NAV_R_REF_GPS_Y,
    ETAG_NAV_R_REF_GPS_Z,
    ETAG_NAV_R_REF_IMU_CONFX,
    ETAG_NAV_R_REF_IMU_CONFY,
    ETAG_NAV_R_REF_IMU_CONFZ,
    ETAG_NAV_R_REF_IMU_X,
    ETAG_NAV_R_REF_IMU_Y,
    ETAG_NAV_R_REF_IMU_Z,
    ETAG_NAV_R_REF_STATIC_CONFX,
    ETAG_NAV_R_REF_STATIC_CONFY,
    ETAG_NAV_R_REF_STATIC_CONFZ,
    ETAG_NAV_R_REF_STATIC_X,
    ETAG_NAV_R_REF_STATIC_Y,
    ETAG_NAV_R_REF_STATIC_Z,
    ETAG_NAV_R_REF_X,
    ETAG_NAV_R_REF_Y,
    ETAG_NAV_R_REF_Z,
    ETAG_NAV_R_X,
    ETAG_NAV_R_Y,
    ETAG_NAV_R_Z,
    ETAG_NAV_SSA_ABS_SMOOTH,
    ETAG_NAV_SSA_CORR,
    ETAG_NAV_SSA_DIST,
    ETAG_NAV_SSA_DUR,
    ETAG_NAV_SSA_GEO,
    ETAG_NAV_SSA_ISDRIFT,
    ETAG_NAV_SSA_RULE_US,
    ETAG_NAV_SSA_RULE_US_LEFT,
    ETAG_NAV_SSA_RULE_US_RIGHT,
    ETAG_NAV_SSA_V,
    ETAG_NAV_SSA_V1,
    ETAG_NAV_SSA_V2,
    ETAG_NAV_SSA_V3,
    ETAG_NAV_SSA_YAW_RATE_VALID,
    ETAG_NAV_STATE,
    ETAG_NAV_STATIC_UPDATED,
    ETAG_NAV_V_2D_REF,
    ETAG_NAV_V_2D_REF_CONF,
    ETAG_NAV_V_DIR_2D_REF,
    ETAG_STORAGE_CFG,
    ETAG_STORAGE_CFG_MSG,
    ETAG_STORAGE_DLOG,
    ETAG_STORAGE_DLOG_NEW,
    ETAG_STORAGE_ELOG,
    ETAG_STORAGE_EVENTFILE,
    ETAG_STORAGE_LOGFILE,
    ETAG_STORAGE_REC_DUR,
    ETAG_STORAGE_SETTINGS_MSG,
    ETAG_STORAGE_STATE,
    ETAG_SYSTEM_HEAP_FREE,
    ETAG_SYSTEM_HEAP_MAX_ALLOC,
    ETAG_SYSTEM_HEAP_PERC,
    ETAG_SYSTEM_HEAP_TOTAL,
    ETAG_SYSTEM_PSRAM_FREE,
    ETAG_SYSTEM_PSRAM_PERC,
    ETAG_SYSTEM_PSRAM_TOTAL,
    ETAG_TIME_GNSS_EPOCH,
    ETAG_TIME_GNSS_TIMESTAMP,
    ETAG_TIME_MSG,
    ETAG_TIME_SYS_DATE,
    ETAG_TIME_SYS_EPOCH,
    ETAG_TIME_SYS_TIME,
    ETAG_TIME_SYS_TIMESTAMP,
    ETAG_RX_DATA,
    ETAG_TX_DATA,
};

}  // namespace mv::formats
