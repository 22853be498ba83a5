// Selecting samples of a group: by index, by a predicate, dropping repeated values or
// repeated times, halving the sample rate with a smoothing kernel, and splitting an
// id-multiplexed group into one group per id.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "data/ordered_map.hpp"
#include "data/type_data.hpp"

namespace mv::data {

// Keeps the samples whose index is listed, in index order (duplicates and indexes outside
// the group are ignored).
void Group_Filter_Index(Type_Data& Data, std::string_view GROUP, std::vector<std::int64_t> indices);
// Keeps the samples whose TRACE value makes func_filter true; into GROUP_RES or in place.
void Group_Filter_byTrace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                          const std::function<bool(const Value&)>& func_filter, std::string_view GROUP_RES = {});
// Keeps the first sample and every sample whose TRACE value differs from the one before.
void Group_Remove_Equal_Value(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                              std::string_view GROUP_RES = {});
// Keeps the samples whose UPDATE_TRACE value differs from the last kept (initially the
// first) value; the first sample itself is not kept.
void Group_Remove_OverSampling(Type_Data& Data, std::string_view GROUP, std::string_view UPDATE_TRACE,
                               std::string_view GROUP_RES = {});
// Removes every sample whose time equals the time of the sample before it.
void Group_Remove_ZeroTdelta_Samples(Type_Data& Data, std::string_view GROUP);

// Keeps the even samples; "Time" keeps its values, every other trace the kernel-weighted
// mean around the kept sample (indexes clamped to the ends). An even kernel length prints
// an error and changes nothing (false).
bool Group_DownSample_x2(Type_Data& Data, std::string_view GROUP, const std::vector<double>& Kernel = {1, 2, 1},
                         std::string_view GROUP_RES = {});
// [0.25 - a/2, 0.25, a, 0.25, 0.25 - a/2].
std::vector<double> getSampleKernel(double a = 0.375);

// Name of the group of one value (nothing drops the value); default: the value as a whole
// number in decimal, text as it is.
using Val2NameFunc = std::function<std::optional<std::string>(const Value&)>;
// New name of a trace in the group of a value; empty or equal keeps the name.
using Val2TraceRenameFunc = std::function<std::string(const Value&, const std::string&)>;
using GroupMap = OrderedMap<Type_Group>;
// One group per distinct SPLIT_TRACE value in order of first appearance, holding that
// value's samples of every other trace. Invalid numbers form one group.
GroupMap Group_Split_ByTraceValue(const Type_Group& group, std::string_view SPLIT_TRACE,
                                  const Val2NameFunc& Val2Name_func = {},
                                  const Val2TraceRenameFunc& Val2TraceRename_func = {});
// Splits, then resamples (order 1) every trace of every part onto the first part's time as
// TRACE + "_" + part name; the result replaces GROUP, or goes to GROUP_NEW.
void Group_SplitMerge_ByTraceValue(Type_Data& Data, std::string_view GROUP, std::string_view SPLIT_TRACE,
                                   std::string_view GROUP_NEW = {}, const Val2NameFunc& Val2Name_func = {});

// "Progress" 0..1 along the distance (integrating the velocity when there is no distance
// trace); a group with neither is a precondition failure.
void Group_CreateProgressTrace(Type_Data& Data, std::string_view DISTANCE_GROUP = "GPS_Speed",
                               std::string_view DISTANCE_TRACE = "Distance",
                               std::string_view VELOCITY_TRACE = "Velocity");
// Creates "Progress" in the distance group and resamples it into every other group (or the
// listed ones).
void Data_AddProgressTrace(Type_Data& Data, std::string_view DISTANCE_GROUP = "GPS_Dynamics",
                           const Names& only_Groups = {});

struct StandStill {
  std::string_view VELOCITY_GROUP = "GPS_Speed";
  std::string_view VELOCITY_TRACE = "Velocity";
  double PARAM_THRESHOLD_SPEED = 1.0;
  double PARAM_TIME_OFFSET = 0.0;
  bool Zero_Time = false;
};
// Crops every group to start at the first time the velocity exceeds the threshold (plus
// the offset), optionally shifting that time to 0; returns it. Never exceeding the
// threshold is a precondition failure.
double Data_RemoveStartStandStill(Type_Data& Data, const StandStill& p = {});

}  // namespace mv::data
