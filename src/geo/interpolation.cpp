/*
 * Resamples samples (x, y) at target abscissae by nearest index, linear, invalid-tolerant linear
 * or spline, with interpolate choosing among them after interp_order_supported has accepted the
 * order. The linear walk and NearestIndexWalk each keep a bracket index j across targets and move
 * it with advance_bracket from the previous target's bracket instead of searching from the start.
 * The tolerant form combines a nearest-index pass with a linear pass over a cleaned copy of y.
 * Every result array comes from make_double_array.
 */
#include "geo/interpolation.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "geo/bracket_walk.hpp"
#include "geo/large_array.hpp"
#include "geo/spline.hpp"

namespace mv::geo {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Linear value inside bracket j (x[j] <= t < x[j + 1]); the fallbacks keep an infinite
// neighbour from turning a finite result into NaN.
inline double lerp_at(const double* x, const double* y, std::size_t j, double t) {
  // An exact hit returns the sample itself, so an infinite slope never meets a zero offset and
  // yields NaN.
  if (x[j] == t) return y[j];
  const double slope = (y[j + 1] - y[j]) / (x[j + 1] - x[j]);
  double v = slope * (t - x[j]) + y[j];
  if (std::isnan(v)) [[unlikely]] {
    v = slope * (t - x[j + 1]) + y[j + 1];
    // Both values equal infinities: y[j] = y[j + 1] = +inf makes the slope NaN, so the common
    // value +inf is returned.
    if (std::isnan(v) && y[j] == y[j + 1]) v = y[j];
  }
  return v;
}
}  // namespace

void interp_linear(std::span<const double> x, std::span<const double> y, std::span<const double> x_new,
                   std::span<double> out) {
  // Extra entries of the longer span are ignored; outputs beyond m are left untouched.
  const std::size_t n = std::min(x.size(), y.size());
  const std::size_t m = std::min(x_new.size(), out.size());
  if (n == 0) {
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(m), kNaN);
    return;
  }
  const double* xp = x.data();
  const double* yp = y.data();
  const double first = xp[0], last = xp[n - 1];
  std::size_t j = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const double t = x_new[i];
    // NaN fails both range tests, which is why the NaN check can come third. Example x = {0, 1,
    // 2}, y = {10, 20, 30}: t = -1 gives 10, t = 5 gives 30, t = 1.5 gives 25.
    if (t < first) {
      out[i] = yp[0];
    } else if (t >= last) {
      out[i] = yp[n - 1];
    } else if (std::isnan(t)) {
      out[i] = kNaN;
    } else {
      // Only targets with first <= t < last reach here, so a bracket with a right neighbour
      // exists.
      j = advance_bracket(xp, 0, n, j, t);
      out[i] = lerp_at(xp, yp, j, t);
    }
  }
}

std::vector<double> interp_linear(std::span<const double> x, std::span<const double> y, std::span<const double> x_new) {
  std::vector<double> out = make_double_array(x_new.size());
  interp_linear(x, y, x_new, out);
  return out;
}

std::int64_t NearestIndexWalk::operator()(double t) {
  const std::size_t n = x_.size();
  if (n == 0) return -1;
  const double* xp = x_.data();
  if (t < xp[0]) return 0;
  if (t >= xp[n - 1]) return static_cast<std::int64_t>(n - 1);
  if (std::isnan(t)) return -1;
  j_ = advance_bracket(xp, 0, n, j_, t);
  double f = static_cast<double>(j_);
  // Fractional index j + (t - x[j]) / (x[j+1] - x[j]); with x = {0, 10, 20}, t = 5 gives 0.5 and
  // index 0, and t = 15 gives 1.5 and index 2.
  if (xp[j_] != t) f = (1.0 / (xp[j_ + 1] - xp[j_])) * (t - xp[j_]) + static_cast<double>(j_);
  return static_cast<std::int64_t>(std::nearbyint(f));  // ties to even
}

std::vector<std::int64_t> interp_nearest_indices(std::span<const double> x, std::span<const double> x_new) {
  std::vector<std::int64_t> idx(x_new.size(), -1);
  if (x.empty()) return idx;
  NearestIndexWalk walk(x);
  for (std::size_t i = 0; i < x_new.size(); ++i) idx[i] = walk(x_new[i]);
  return idx;
}

std::vector<double> interp_nearest(std::span<const double> x, std::span<const double> y,
                                   std::span<const double> x_new) {
  // x is cut to y's length, so every returned index is valid for y.
  const auto idx = interp_nearest_indices(x.first(std::min(x.size(), y.size())), x_new);
  std::vector<double> out = make_double_array(idx.size());
  for (std::size_t i = 0; i < idx.size(); ++i) out[i] = idx[i] < 0 ? kNaN : y[static_cast<std::size_t>(idx[i])];
  return out;
}

std::vector<double> interp_linear_tolerant(std::span<const double> x, std::span<const double> y,
                                           std::span<const double> x_new) {
  // Example x = {0, 1, 2}, y = {1, NaN, 3}, targets {0, 0.5, 1, 1.5, 2}: the linear pass over y0 =
  // {1, 0, 3} gives {1, 0.5, 0, 1.5, 3}, and nearest gives {1, 1, NaN, 3, 3}. The gap copy then
  // gives {1, 0.5, NaN, 1.5, 3}, and the neighbour pass below gives {1, 1, NaN, 3, 3}.
  const std::vector<double> r0 = interp_nearest(x, y, x_new);
  std::vector<double> y0(y.begin(), y.end());
  for (double& v : y0) {
    if (!std::isfinite(v)) v = 0.0;
  }
  std::vector<double> out = interp_linear(x, y0, x_new);
  const std::size_t m = out.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (!std::isfinite(r0[i])) out[i] = r0[i];
  }
  // Neighbours of a gap take the nearest source value instead of one pulled towards 0.
  for (std::size_t i = 1; i + 1 < m; ++i) {
    // Neighbours are taken in target order, not source order; the first and last outputs are never
    // neighbour-adjusted.
    if (!std::isfinite(out[i])) {
      out[i - 1] = r0[i - 1];
      out[i + 1] = r0[i + 1];
    }
  }
  return out;
}

bool interp_order_supported(double order) {
  if (order > 3) {
    console_line("Error max order = 3");
    return false;
  }
  // Orders below 3 that are not listed, such as 1.5 or -1, get the generic message.
  if (order == 0 || order == 0.5 || order == 1 || order == 2 || order == 3) return true;
  console_line(fmt::format("Error unknown interpolation order {}", order));
  return false;
}

std::optional<std::vector<double>> interpolate(std::span<const double> x, std::span<const double> y,
                                               std::span<const double> x_new, double order) {
  if (!interp_order_supported(order)) return std::nullopt;
  if (order == 0) return interp_nearest(x, y, x_new);
  if (order == 0.5) return interp_linear_tolerant(x, y, x_new);
  if (order == 1) return interp_linear(x, y, x_new);
  // Only orders 2 and 3 get this far, so the cast is exact.
  return interp_spline(x, y, x_new, static_cast<int>(order));
}

}  // namespace mv::geo
