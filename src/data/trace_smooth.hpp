// Smoothing and low-pass filtering of traces in a group: moving average with its window
// rules, smoothing by a given window function (median, box), first-order low-pass.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "data/name_list.hpp"
#include "data/type_data.hpp"
#include "geo/smoothing.hpp"

namespace mv::data {

struct SmoothWindow {
  long i_range = 3;
  std::optional<double> t_range;  // seconds; when given the window comes from the sample interval
  int iterations = 1;
  bool use_fast = false;  // zero-padded convolution (spreads NaN) instead of the tolerant average
};

// Moving average (invalid inputs stay invalid) of TRACE (absent: every trace but "Time"),
// `iterations` times, into TRACE_RES pairwise (absent: in place). The window is clamped to
// 3 .. Group_Length. Returns the window used, or 0 when the trace was only copied because
// the sample interval is unknown or the time span is shorter than two samples.
long Trace_Smooth(Type_Data& Data, std::string_view GROUP, const NameList& TRACE = {}, const NameList& TRACE_RES = {},
                  const SmoothWindow& window = {});

// values, window -> smoothed values.
using SmoothFunc = std::function<std::vector<double>(std::span<const double>, long)>;
// Applies smooth_func `iterations` times; the window from t_range is the integer part of
// t_range / dt and is not clamped. A missing trace logs and changes nothing (returns 0).
long Trace_Smooth_func(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_RES,
                       const SmoothWindow& window, const SmoothFunc& smooth_func);
long Trace_Smooth_Median(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                         std::string_view TRACE_RES = {}, const SmoothWindow& window = {});
long Trace_Smooth_Box(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_RES = {},
                      const SmoothWindow& window = {}, const geo::WindowFunc& func = {});

// First-order low-pass over the "Time" trace; a NaN input gives NaN and the next valid
// input restarts the filter.
void Trace_Lowpass(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, double f_cutoff,
                   std::string_view TRACE_RES = {});

}  // namespace mv::data
