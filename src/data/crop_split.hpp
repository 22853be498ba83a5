// Cropping and splitting groups and data sets by time or index. Every result is an
// independent copy; the input data set is never changed (except by the storing forms).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "data/type_data.hpp"

namespace mv::data {

// Samples from the one closest to t_start (default the first) to the one closest to t_end
// (default the last), both included. A segment outside the group's time span gives the
// same trace names with empty traces and a warning; a group without time (or empty) is
// returned whole.
Type_Group group_crop_byTime(const Type_Group& group, std::optional<double> t_start, std::optional<double> t_end,
                             std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
Type_Group group_crop_byTime(const Type_Data& Data, std::string_view GROUP, std::optional<double> t_start,
                             std::optional<double> t_end, std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
// Stores the cropped group under GROUP_RES (default: in place).
void Group_Crop_byTime(Type_Data& Data, std::string_view GROUP, std::optional<double> t_start,
                       std::optional<double> t_end, std::string_view GROUP_RES = {},
                       std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
// Samples i_start .. i_end, both included; negative indexes count from the end, indexes
// beyond the end are clipped.
void Group_Crop_byIndex(Type_Data& Data, std::string_view GROUP, std::int64_t i_start = 0,
                        std::optional<std::int64_t> i_end = std::nullopt, std::string_view GROUP_RES = {});

// (samples before i_split, samples from i_split on) as double arrays.
std::pair<Type_Trace, Type_Trace> Trace_Split_byIndex(const Type_Data& Data, std::string_view GROUP,
                                                      std::string_view TRACE, std::int64_t i_split);
// i_split >= Group_Length: (whole, no traces) when equal; i_split <= 0: (no traces, whole).
std::pair<Type_Group, Type_Group> Group_Split_byIndex(const Type_Group& group, std::int64_t i_split);
std::pair<Type_Group, Type_Group> Group_Split_byIndex(const Type_Data& Data, std::string_view GROUP,
                                                      std::int64_t i_split);
// First half time < t_split, second half time >= t_split (ascending time); a group that is
// empty or has no time goes whole into both.
std::pair<Type_Group, Type_Group> Group_Split_byTime(const Type_Group& group, double t_split,
                                                     std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
std::pair<Type_Group, Type_Group> Group_Split_byTime(const Type_Data& Data, std::string_view GROUP, double t_split,
                                                     std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);

struct DataSplit {
  Type_Data before;
  Type_Data after;  // with a t_end later than t_start: the segment t_start <= time < t_end
  bool is_segment = false;
};
DataSplit Data_Split(const Type_Data& Data, double t_start, std::optional<double> t_end = std::nullopt,
                     bool TimeZero = false, bool RemoveEmptyGroups = false,
                     std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);

// The segment [t_start, t_end) as its own data set (Data_Split); empty (with a warning)
// when t_end is not later than t_start.
std::optional<Type_Data> Data_Crop_FromTo(const Type_Data& Data, std::pair<double, double> TimeSegment,
                                          bool Zero_Time = false, std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
std::vector<std::optional<Type_Data>> Data_Crop_FromTo(const Type_Data& Data,
                                                       const std::vector<std::pair<double, double>>& TimeSegments,
                                                       bool Zero_Time = false,
                                                       std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);

}  // namespace mv::data
