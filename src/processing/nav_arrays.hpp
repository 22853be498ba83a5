// Array plumbing shared by the navigation files: traces of other groups sampled onto a time
// grid (a missing group or trace gives NaN everywhere), first-valid offsets and small
// per-sample selections.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "data/type_data.hpp"

namespace mv::processing {

// Sample time of the navigation groups ("VDY_Ref", "INS", "VDY"), seconds.
inline constexpr double NAV_DT = 0.025;

// True when [t_start, t_end] is a usable span for a NAV_DT grid: finite, at least two samples
// and at most a day (a damaged time stamp must not ask for billions of samples; a console
// line says so).
bool nav_grid_span_ok(double t_start, double t_end);

// TRACE of GROUP at the times t, interpolation order 0, 0.5 or 1; constant NaN when the
// group, its time trace or the trace is missing or empty.
std::vector<double> nav_sample(const data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                               std::span<const double> t, double order = 1);
// True when the group exists and holds the trace.
bool nav_has(const data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE);
// The group's trace as doubles (empty when missing).
std::vector<double> nav_trace(const data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE);
// Stores values under TRACE in GROUP (the group must exist).
void nav_store(data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::vector<double> values);

// The first valid value (NaN when there is none).
double nav_first_valid(std::span<const double> v);
// v minus its first valid value.
std::vector<double> nav_minus_first(std::vector<double> v);
// a where valid, else b.
std::vector<double> nav_valid_or(std::span<const double> a, std::span<const double> b);

}  // namespace mv::processing
