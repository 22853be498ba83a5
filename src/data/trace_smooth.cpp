/*
 * Smooths traces of a group. Trace_Smooth and Trace_Smooth_func share one window rule: a window in
 * seconds is divided by the mean sample interval. When that interval is unknown or the window is
 * under two samples, the input is only copied to the result and 0 is returned. Median and box
 * smoothing are Trace_Smooth_func with a fixed smoothing callable. Trace_Lowpass filters sample by
 * sample over the "Time" trace.
 */
#include "data/trace_smooth.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "core/syslog.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/trace_access.hpp"
#include "geo/signal.hpp"

namespace mv::data {

namespace {

// Nothing is done when the result name equals the input. Otherwise the copy goes through set,
// which refuses a length other than the group's.
void copy_to_result(Type_Group& g, const std::string& trace, const std::string& res) {
  if (res != trace) g.set(res, *g.find(trace));
}

}  // namespace

long Trace_Smooth(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, const NameList& TRACE_RES,
                  const SmoothWindow& window) {
  Type_Group& g = group_or_throw(Data, GROUP, "Trace_Smooth");
  const auto pairs = pair_names(g, TRACE, TRACE_RES, "Trace_Smooth");
  // Every input is checked before any result is written, so a missing name throws with the group
  // unchanged.
  for (const auto& [in, res] : pairs) trace_or_throw(g, GROUP, in, "Trace_Smooth");

  long w = window.i_range;
  if (window.t_range) {
    const auto dt = getAVG_TimeDelta(g);
    const double q = dt && *dt != 0.0 ? *window.t_range / *dt : std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(q)) {
      for (const auto& [in, res] : pairs) copy_to_result(g, in, res);
      return 0;
    }
    // Example: t_range 0.5 s at dt 0.2 s gives 2.5, rounded to 2, which passes the check below and
    // is then raised to 3. A t_range of 0.25 s gives 1, and the input is only copied.
    w = clamped_int<long>(std::nearbyint(q));  // halves to even
    console_line(fmt::format("Trace_Smooth({}, {}): i_range={}", GROUP, name_repr(TRACE), w));
    if (w < 2) {
      console_line("Trace_Smooth: Samplerate to small. t_range is less then 3 samples");
      for (const auto& [in, res] : pairs) copy_to_result(g, in, res);
      return 0;
    }
  }
  const long n = static_cast<long>(Group_Length(g));
  // std::clamp needs 3 <= n, hence the separate case. A group of fewer than three samples uses its
  // whole length as the window, possibly 0.
  w = n < 3 ? n : std::clamp(w, 3L, n);

  for (const auto& [in, res] : pairs) {
    std::vector<double> v = trace_vector(*g.find(in), static_cast<std::size_t>(n));
    // With iterations of 0 or less, the unchanged copy is stored.
    for (int it = 0; it < window.iterations; ++it)
      v = window.use_fast ? geo::smooth_moving_avg2(v, w) : geo::smooth_moving_avg(v, w, true);
    store_trace(g, res, std::move(v));
  }
  return w;
}

long Trace_Smooth_func(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_RES,
                       const SmoothWindow& window, const SmoothFunc& smooth_func) {
  Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains(TRACE)) {
    Log(fmt::format("Trace_Smooth_func: Trace not found: {}::{}", GROUP, TRACE));
    return 0;
  }
  const std::string in(TRACE), res(TRACE_RES.empty() ? TRACE : TRACE_RES);
  long w = window.i_range;
  if (window.t_range) {
    const auto dt = getAVG_TimeDelta(*g);
    const double q = dt && *dt != 0.0 ? *window.t_range / *dt : std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(q)) {
      copy_to_result(*g, in, res);
      return 0;
    }
    // Example: 0.5 s at 0.2 s gives 2, which is passed to smooth_func as is. A given i_range is
    // passed unclamped as well.
    w = clamped_int<long>(q);  // integer part
    if (w < 2) {
      console_line("Trace_Smooth_func: Samplerate to small. t_range is less then 3 samples");
      copy_to_result(*g, in, res);
      return 0;
    }
  }
  std::vector<double> v = trace_vector(*g->find(in), Group_Length(*g));
  for (int it = 0; it < window.iterations; ++it) v = smooth_func(v, w);
  store_trace(*g, res, std::move(v));
  return w;
}

long Trace_Smooth_Median(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_RES,
                         const SmoothWindow& window) {
  return Trace_Smooth_func(Data, GROUP, TRACE, TRACE_RES, window,
                           [](std::span<const double> v, long w) { return geo::smooth_median(v, w); });
}

long Trace_Smooth_Box(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_RES,
                      const SmoothWindow& window, const geo::WindowFunc& func) {
  return Trace_Smooth_func(Data, GROUP, TRACE, TRACE_RES, window,
                           [&func](std::span<const double> v, long w) { return geo::smooth_box(v, w, func); });
}

void Trace_Lowpass(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, double f_cutoff,
                   std::string_view TRACE_RES) {
  Type_Group& g = group_or_throw(Data, GROUP, "Trace_Lowpass");
  const std::size_t n = Group_Length(g);
  std::vector<double> ts, vs;
  const auto t = trace_numbers(trace_or_throw(g, GROUP, DEFAULT_TIME_TRACE, "Trace_Lowpass"), ts, n);
  const auto v = trace_numbers(trace_or_throw(g, GROUP, TRACE, "Trace_Lowpass"), vs, n);
  std::vector<double> out(n);
  // The first output equals the first input, so the filter starts from that value rather than
  // settling from zero.
  double y = n ? v[0] : 0.0;
  if (n) out[0] = y;
  for (std::size_t i = 1; i < n; ++i) {
    if (!std::isfinite(v[i])) {
      out[i] = y = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // Each step uses the actual interval to the previous sample, so uneven sampling is fed through
    // as it is.
    out[i] = y = geo::lowpass(v[i], t[i] - t[i - 1], f_cutoff, y);
  }
  store_trace(g, TRACE_RES.empty() ? TRACE : TRACE_RES, std::move(out));
}

}  // namespace mv::data
