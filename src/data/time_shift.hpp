// Shifting groups and data sets in time: time * clock_speed_correction + dt on every
// "Time" trace, and moving a data set so that its earliest group starts at 0.
#pragma once

#include <optional>
#include <string_view>

#include "data/type_data.hpp"

namespace mv::data {

// Nothing happens for a group without "Time"; with GROUP_RES the group is copied there
// first and the copy is shifted. Throws DataError for a missing group.
void Group_TimeShift(Type_Data& Data, std::string_view GROUP, double dt, double clock_speed_correction = 1.0,
                     std::string_view GROUP_RES = {});
void Data_TimeShift(Type_Data& Data, double dt, double clock_speed_correction = 1.0);
// Shifts the data set by minus the smallest first "Time" over its groups; returns that
// offset, or nothing when no group has a "Time" sample.
std::optional<double> Data_RemoveOffset_TimeTrace(Type_Data& Data);

}  // namespace mv::data
