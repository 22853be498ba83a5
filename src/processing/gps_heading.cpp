/*
 * Converts wrapped headings to an unwrapped (continuous) form and back, plus the compass-to-yaw
 * conversion. The array functions do the work. The trace wrappers check the group and trace, read
 * the input with gps_f64 and store the result under the given name, or in place when that name is
 * empty. Smoothing chains the wrappers: unwrap into a temporary trace, smooth it, wrap it back
 * into the result, then erase the temporary.
 */
#include "processing/gps_heading.hpp"

#include <cmath>
#include <string>

#include "data/trace_access.hpp"
#include "data/trace_smooth.hpp"
#include "geo/constants.hpp"
#include "processing/gps_arrays.hpp"

namespace mv::processing {

using data::Type_Data;
using data::Type_Group;

namespace {

// Half a circle in the chosen unit; a full circle is twice this.
double half_circle(bool is_degree) { return is_degree ? 180.0 : geo::PI; }

// Modulo with the sign of the divisor.
double floor_mod(double x, double m) {
  const double r = std::fmod(x, m);
  // Examples: floor_mod(-90, 360) gives fmod -90, whose sign differs from 360, so the result is
  // 270; floor_mod(450, 360) = 90. A NaN input stays NaN.
  return r != 0.0 && (r < 0) != (m < 0) ? r + m : r;
}

// An empty result name means the result replaces the input trace.
std::string_view res_or(std::string_view res, std::string_view in) { return res.empty() ? in : res; }

}  // namespace

std::vector<double> heading_to_continuous(std::span<const double> h, bool is_degree) {
  const double half = half_circle(is_degree);
  // A jump of more than three quarters of a circle is read as a wrap. Example in degrees: 359 then
  // 1 gives delta -358 < -270, so offset becomes +360 and the output is 361.
  const double threshold = is_degree ? 270.0 : 270.0 * geo::FACTOR_deg_2_rad;
  std::vector<double> out(h.size());
  double offset = 0.0, last = 0.0;
  bool have_last = false;
  for (std::size_t i = 0; i < h.size(); ++i) {
    // A non-finite sample is copied through and does not update last, so the next valid sample is
    // compared with the last valid one across the gap.
    if (!std::isfinite(h[i])) {
      out[i] = h[i];
      continue;
    }
    if (have_last) {
      const double delta = h[i] - last;
      if (delta > threshold) offset -= 2.0 * half;
      else if (delta < -threshold) offset += 2.0 * half;
    }
    last = h[i];
    have_last = true;
    out[i] = h[i] + offset;
  }
  return out;
}

std::vector<double> heading_revert_continuous(std::span<const double> h, bool is_degree, bool zero_centered) {
  const double half = half_circle(is_degree);
  std::vector<double> out(h.size());
  for (std::size_t i = 0; i < h.size(); ++i)
    out[i] = zero_centered ? floor_mod(h[i] + half, 2.0 * half) - half : floor_mod(h[i], 2.0 * half);
  return out;
}

std::vector<double> heading_compass_to_yaw(std::span<const double> d) {
  std::vector<double> out(d.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    // Examples: compass 90 (east) becomes 270, then -90, which is -pi/2; compass 270 (west)
    // becomes +pi/2; compass 0 becomes 360 and then 0.
    double h = 360.0 - d[i];
    if (h > 180.0) h -= 360.0;
    out[i] = h * geo::FACTOR_deg_2_rad;
  }
  return out;
}

void Trace_Heading_toContinuous(Type_Data& Data, std::string_view GROUP, std::string_view HEADING,
                                std::string_view TRACE_NEW, bool is_degree, bool /*zero_centered*/) {
  Type_Group& g = data::group_or_throw(Data, GROUP, "Trace_Heading_toContinuous");
  data::trace_or_throw(g, GROUP, HEADING, "Trace_Heading_toContinuous");
  std::vector<double> out = heading_to_continuous(gps_f64(g, HEADING), is_degree);
  data::store_trace(g, res_or(TRACE_NEW, HEADING), std::move(out));
}

void Trace_Heading_RevertContinuous(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                    std::string_view TRACE_RES, bool is_degree, bool zero_centered) {
  Type_Group& g = data::group_or_throw(Data, GROUP, "Trace_Heading_RevertContinuous");
  data::trace_or_throw(g, GROUP, TRACE, "Trace_Heading_RevertContinuous");
  std::vector<double> out = heading_revert_continuous(gps_f64(g, TRACE), is_degree, zero_centered);
  data::store_trace(g, res_or(TRACE_RES, TRACE), std::move(out));
}

void Trace_Heading_Smooth(Type_Data& Data, std::string_view GROUP, std::string_view HEADING, double window,
                          std::string_view TRACE_NEW, bool is_degree, bool zero_centered) {
  // The temporary trace takes the heading name with a leading underscore and is erased again once
  // the result is stored.
  const std::string tmp = "_" + std::string(HEADING);
  Trace_Heading_toContinuous(Data, GROUP, HEADING, tmp, is_degree, zero_centered);
  data::Trace_Smooth(Data, GROUP, tmp, {}, gps_window_t(window, false));
  Trace_Heading_RevertContinuous(Data, GROUP, tmp, res_or(TRACE_NEW, HEADING), is_degree, zero_centered);
  Data.find(GROUP)->erase(tmp);
}

void Trace_HeadingContinuous_RemoveStartOffset(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                               std::string_view TRACE_RES, bool is_degree, bool zero_centered) {
  Type_Group& g = data::group_or_throw(Data, GROUP, "Trace_HeadingContinuous_RemoveStartOffset");
  data::trace_or_throw(g, GROUP, TRACE, "Trace_HeadingContinuous_RemoveStartOffset");
  std::vector<double> v = gps_copy(g, TRACE);
  const double half = half_circle(is_degree), full = 2.0 * half;
  // The first value sets the shift; an empty trace or a non-finite first value gives a shift of 0.
  const double start = !v.empty() && std::isfinite(v[0]) ? v[0] : 0.0;
  // Example in degrees: a start of 725 gives in_circle 5 and an offset of 720, so the trace starts
  // at 5. Zero-centred with a start of 200, the offset becomes 360 and the trace starts at -160.
  const double in_circle = floor_mod(start, full);
  double offset = start - in_circle;
  if (zero_centered && in_circle > half) offset += full;
  for (double& x : v) x -= offset;
  data::store_trace(g, res_or(TRACE_RES, TRACE), std::move(v));
}

}  // namespace mv::processing
