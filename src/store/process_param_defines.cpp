/*
 * Builds the table of persisted keys and their defaults once, on first use, and answers from it.
 * Table order is the order of the put calls, and membership in the table is what makes a key
 * persisted.
 */
#include "store/process_param_defines.hpp"

namespace mv::store {

namespace {

Type_Meta make_defaults() {
  Type_Meta d;
  // Appends the same value under each listed key.
  auto put = [&](std::initializer_list<const char*> keys, const Value& v) {
    for (const char* k : keys) d.append(k, v);
  };
  // Null defaults: META_GET returns null for these until they are set.
  put({"device_name", "device_id", "eventnum", "firmware_project_name", "firmware_build_config", "firmware_branch",
       "firmware_version", "firmware_compile_timestamp", "device_board_name", "device_platform", "logger_type",
       "vehicle_name"},
      nullptr);
  put({"vehicle_type_is_free", "vehicle_type_is_car", "vehicle_type_is_motorcycle", "nav_enable_sideslip",
       "nav_enable_compass", "nav_enable_backwards"},
      false);
  put({"comment"}, "");
  put({"imu_mount_set"}, false);
  // Integer 0 here, but same_value compares numbers by value, so a stored 0.0 is not seen as
  // differing from it.
  put({"imu_mount_pitch", "imu_mount_roll", "imu_mount_yaw"}, 0);
  put({"calib_gyro_set"}, false);
  put({"calib_gyro_x_bias", "calib_gyro_y_bias", "calib_gyro_z_bias", "calib_gyro_x_temp_bias",
       "calib_gyro_y_temp_bias", "calib_gyro_z_temp_bias"},
      0);
  put({"calib_accel_set"}, false);
  put({"calib_accel_x_offset", "calib_accel_y_offset", "calib_accel_z_offset"}, 0);
  put({"calib_accel_x_scale", "calib_accel_y_scale", "calib_accel_z_scale"}, 1.0);
  put({"calib_mag_set"}, false);
  put({"calib_mag_x_offset", "calib_mag_y_offset", "calib_mag_z_offset"}, 0);
  put({"calib_mag_x_scale", "calib_mag_y_scale", "calib_mag_z_scale"}, 1.0);
  put({"calib_mag_declination", "maneuver_name",       "maneuver_track_id", "maneuver_t_start", "maneuver_t_end",
       "maneuver_gate_a",       "maneuver_gate_b",     "maneuver_type",     "vdy_ref_extern",   "ins_ref_alpha_v",
       "ins_ref_alpha_roll",    "ins_ref_alpha_pitch", "ins_ref_alpha_yaw", "ins_ref_alpha_p",  "ins_ref_alpha_a",
       "nav_frame_origin",      "ins_start_geo",       "ins_start_posi",    "ins_start_ori",    "ins_start_vel"},
      nullptr);
  return d;
}

}  // namespace

const Type_Meta& PROCESS_PARAM_DEFAULT() {
  // A function-local static is initialized once, thread-safely, and the returned reference stays
  // valid for the program's life.
  static const Type_Meta defaults = make_defaults();
  return defaults;
}

// Adding a key to make_defaults is enough to make it written to and read from parameter files.
bool is_persisted_key(std::string_view key) { return PROCESS_PARAM_DEFAULT().contains(key); }

}  // namespace mv::store
