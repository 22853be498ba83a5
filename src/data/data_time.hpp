// Time and index lookups, the uniform time grid and the mean sample interval.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::data {

// Index of the sample closest to t, found by walking from the evenly-sampled estimate;
// empty when the time trace is missing or empty (or t is NaN).
std::optional<std::size_t> group_time2index(const Type_Group& group, double t,
                                            std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
std::optional<std::size_t> group_time2index(const Type_Data& Data, std::string_view GROUP, double t,
                                            std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
template <typename... A> auto Group_Time2Index(const A&... a) { return group_time2index(a...); }
template <typename... A> auto Group_Time_2_Index(const A&... a) { return group_time2index(a...); }

// Time of sample i (negative i counts from the end); empty outside the trace.
std::optional<double> group_index2time(const Type_Group& group, std::int64_t i,
                                       std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
std::optional<double> Group_Index2Time(const Type_Data& Data, std::string_view GROUP, std::int64_t i,
                                       std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);

// Value of TRACE at time t: linear between neighbours holding the end values, or with
// interpolate false the closest sample's value. Null when trace or time is missing.
Value group_time2value(const Type_Group& group, double t, std::string_view TRACE,
                       std::string_view TIME_TRACE = DEFAULT_TIME_TRACE, bool interpolate = true);
Value Group_Time2Value(const Type_Data& Data, std::string_view GROUP, double t, std::string_view TRACE,
                       std::string_view TIME_TRACE = DEFAULT_TIME_TRACE, bool interpolate = true);
Value Trace_getValue_atTime(const Type_Data& Data, std::string_view GROUP, double t, std::string_view TRACE,
                            std::string_view TIME_TRACE = DEFAULT_TIME_TRACE, bool interpolate = true);
std::vector<Value> Trace_getValue_atTime(const Type_Data& Data, std::string_view GROUP, double t, const Names& TRACES,
                                         std::string_view TIME_TRACE = DEFAULT_TIME_TRACE, bool interpolate = true);

// Samples from the index closest to t_start up to, not including, the one closest to t_end.
Type_Trace Trace_getValues_TimeSegement(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        double t_start, double t_end, std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
std::vector<Type_Trace> Trace_getValues_TimeSegement(const Type_Data& Data, std::string_view GROUP, const Names& TRACES,
                                                     double t_start, double t_end,
                                                     std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);

// Uniform grid of N = trunc((t_end - t_start) / dt) samples from t_start to exactly t_end
// (spacing (t_end - t_start) / (N - 1)); empty for N <= 0 or an invalid dt.
std::vector<double> uniform_time_grid(double dt, double t_end, double t_start = 0.0);
// Creates the group when missing and sets its time trace to the grid.
void Trace_Create_Time(Type_Data& Data, std::string_view GROUP, double dt, double t_end, double t_start = 0.0,
                       std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
// Replaces the group by one holding only the grid (empty when t_end < t_start).
void Group_Create_Tstartend(Type_Data& Data, std::string_view GROUP, double dt, double t_end, double t_start = 0.0,
                            std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
// New group with a grid spanning the whole data set; false when the data set has no time.
bool Group_Create_dt(Type_Data& Data, std::string_view GROUP, double dt);

// Mean sample interval of "Time": (last - first) / (n - 1) when Simple, else the mean
// difference over a window (500 samples from n/4 on for n > 1000, else samples 0 .. n-2).
std::optional<double> getAVG_TimeDelta(const Type_Group& group, bool Simple = true);
std::optional<double> getAVG_TimeDelta(const Type_Data& Data, std::string_view GROUP, bool Simple = true);

}  // namespace mv::data
