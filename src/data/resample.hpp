// Moving traces onto other time bases: resampling into another group's time trace, values
// at given times, and groups rebuilt on a uniform grid.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "data/name_list.hpp"
#include "data/type_data.hpp"

namespace mv::data {

// Resamples TRACE of GROUP at every time of GROUP_TARGET's time trace into GROUP_TARGET
// under TRACE_NEW (default: the same names; lists pairwise). Checks print a console line
// and change nothing; a rejected order stores nothing. False when anything was skipped.
bool Trace_Resample(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, std::string_view GROUP_TARGET,
                    const NameList& TRACE_NEW = {}, std::string_view TIME_TRACE = DEFAULT_TIME_TRACE, double order = 1);

// Values of the trace at the times trace_t. A missing group or trace, or a rejected order,
// throws DataError after the console line.
Type_Trace Trace_getValues_byTimestamps(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        std::span<const double> trace_t,
                                        std::string_view TIME_TRACE = DEFAULT_TIME_TRACE, double order = 1);
std::vector<Type_Trace> Trace_getValues_byTimestamps(const Type_Data& Data, std::string_view GROUP, const Names& TRACES,
                                                     std::span<const double> trace_t,
                                                     std::string_view TIME_TRACE = DEFAULT_TIME_TRACE,
                                                     double order = 1);

// With dt: GROUP becomes a uniform grid over GROUP_FROM's time span holding copy_TRACES
// resampled (order 1); a source equal to the target is first moved to an unused temporary
// name (ScratchGroup), and a source whose name begins with "_" is deleted afterwards. Without dt: Group_Copy of the
// source restricted to copy_TRACES (empty: all). Throws DataError for a missing source.
void Group_Create_fromGroup(Type_Data& Data, std::string_view GROUP, std::string_view GROUP_FROM,
                            std::optional<double> dt = std::nullopt, const Names& copy_TRACES = {});

// Rebuilds GROUP on a uniform grid (dt, or span / sample_count) into GROUP_RES (default:
// in place), holding the time trace and only_TRACE (default: every other trace), order 1.
// Neither dt nor sample_count: console line, no change (false).
bool Group_Resample(Type_Data& Data, std::string_view GROUP, double dt = 0, std::size_t sample_count = 0,
                    std::string_view GROUP_RES = {}, const Names& only_TRACE = {},
                    std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);

}  // namespace mv::data
