// First inertial step: the logged units (degrees per second, g) to SI units, the axis fix of
// magnetometers in logs written before the loggers changed their axis order, and raw copies
// of every axis.
#pragma once

#include <string_view>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Loggers before this date wrote the magnetometer with X and Y exchanged and Z inverted.
inline constexpr std::string_view IMU_MAG_AXIS_CHANGE_DATE = "2022-03-12";

// True when a log of this date string needs the old magnetometer axis fix: its date (before
// the first "_", year-month-day) lies before the change date or cannot be read, and it is
// not a dummy log ("2000-00-00_DUMMY...").
bool imu_mag_needs_axis_fix(std::string_view datestring);

// Each sensor group is handled when present; a log without them is left unchanged.
void Process_AGM_Pre(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
