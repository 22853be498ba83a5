// Vocabulary of a log's process parameters: the persisted keys with their defaults, the
// working keys that live only in memory, and the value lists offered to the user.
#pragma once

#include <array>
#include <string_view>

#include "core/value.hpp"

namespace mv::store {

// The parameters of one log: key -> value (text, number, truth value, list or map).
using Type_Meta = mv::Dict;

// The persisted keys in table order with their defaults (null: no default value). Only
// these keys are written to or read from a parameter file.
const Type_Meta& PROCESS_PARAM_DEFAULT();
bool is_persisted_key(std::string_view key);

// Keys set in memory for a processing run and never written.
inline constexpr std::array<std::string_view, 26> PROCESS_PARAM_WORKING_KEYS = {"datestring",
                                                                                "lognum",
                                                                                "subnum",
                                                                                "path_logfiles",
                                                                                "path_raw",
                                                                                "path_mat",
                                                                                "path_out",
                                                                                "path_eventlog",
                                                                                "dir_out",
                                                                                "is_first_create",
                                                                                "silent",
                                                                                "name",
                                                                                "experiment_name",
                                                                                "exp_variant_name",
                                                                                "is_calib_gyro",
                                                                                "calib_gyro_x_scale",
                                                                                "calib_gyro_y_scale",
                                                                                "calib_gyro_z_scale",
                                                                                "imu_mount_pos_x",
                                                                                "imu_mount_pos_y",
                                                                                "imu_mount_pos_z",
                                                                                "maneuver_seg_index",
                                                                                "ins_vdy_ref_create_func",
                                                                                "ins_vdy_ref_mod_func",
                                                                                "ins_vdy_eval_create_func",
                                                                                "ins_vdy_post_process_func"};

inline constexpr std::array<std::string_view, 9> LIST_TYPE_LOGGER = {
    "Vandrel", "Vandrel2", "Vandrel3", "VandrelGen1", "VandrelFlint", "ADMA", "MTiG", "Smartphone", "Other"};
inline constexpr std::string_view TYPE_LOGGER_PRO = "VandrelPro";
inline constexpr std::string_view TYPE_LOGGER_SIM7000 = "VandrelSIM7000";

inline constexpr std::array<std::string_view, 9> LIST_NAME_VEHICLE = {
    "Honda_NC700S", "Honda_NC700X",         "Honda_CBR600RR", "Yamaha_FZ1", "BMW_GS",
    "BMW_K1000R",   "Triumph_Speed_Triple", "eMerl",          "Other"};

inline constexpr std::array<std::string_view, 8> LIST_TYPE_MANEUVER = {
    "straight", "lanechange", "slalom", "corner_90deg", "roundcourse", "roundcourse_trigger", "course", "time_segment"};

}  // namespace mv::store
