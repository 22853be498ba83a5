/*
 * Reduces sample arrays to single statistics and builds element-wise result arrays. The private
 * mean_of and squared_deviation_sum are shared by the spread measures and the regression. Each
 * reduction returns NaN for input too short to define it, and the element-wise functions size
 * their output through make_double_array. regression_linear fits a least-squares line over the
 * common length of its two inputs and prints R² and the line even when no fit was possible.
 */
#include "geo/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "geo/large_array.hpp"

namespace mv::geo {

namespace {
// Result for undefined statistics; any comparison with it is false.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double mean_of(std::span<const double> a) {
  if (a.empty()) return kNaN;
  double s = 0.0;
  for (double x : a) s += x;
  return s / static_cast<double>(a.size());
}

// Sum of (x - mean)²; getStandardDeviation divides it by n and getVarianz by n - 1. Example: {1,
// 2, 3} has mean 2 and sum 2, so the standard deviation is sqrt(2/3) ≈ 0.816 and the variance is
// 1.
double squared_deviation_sum(std::span<const double> a) {
  const double m = mean_of(a);
  double s = 0.0;
  for (double x : a) s += (x - m) * (x - m);
  return s;
}
}  // namespace

std::vector<double> arr_divide(std::span<const double> a, std::span<const double> b) {
  // Extra elements of the longer span are ignored.
  const std::size_t n = std::min(a.size(), b.size());
  std::vector<double> out = make_double_array(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = a[i] / b[i];
  return out;
}

std::vector<double> arr_abs(std::span<const double> a) {
  std::vector<double> out = make_double_array(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = std::fabs(a[i]);
  return out;
}

double arr_absmean(std::span<const double> a) {
  if (a.empty()) return kNaN;
  double s = 0.0;
  for (double x : a) s += std::fabs(x);
  return s / static_cast<double>(a.size());
}

double sqrmean(std::span<const double> a) {
  if (a.empty()) return kNaN;
  double s = 0.0;
  for (double x : a) s += x * x;
  return s / static_cast<double>(a.size());
}

double getSpannweite(std::span<const double> a) {
  if (a.empty()) return kNaN;
  double mn = a[0], mx = a[0];
  // std::min and std::max return their first argument when the comparison with NaN is false, so a
  // NaN after the first sample would be dropped silently; the flag makes any NaN give NaN.
  bool nan = false;
  for (double x : a) {
    nan |= std::isnan(x);
    mn = std::min(mn, x);
    mx = std::max(mx, x);
  }
  return nan ? kNaN : mx - mn;
}

double getStandardDeviation(std::span<const double> a) {
  if (a.empty()) return kNaN;
  return std::sqrt(squared_deviation_sum(a) / static_cast<double>(a.size()));
}

double getVarianz(std::span<const double> a) {
  // A single sample has no n - 1 divisor.
  if (a.size() < 2) return kNaN;
  return squared_deviation_sum(a) / static_cast<double>(a.size() - 1);
}

LinearFit regression_linear(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = std::min(x.size(), y.size());
  // Stays all NaN when either input is empty, and is printed that way.
  LinearFit f{kNaN, kNaN, kNaN};
  if (n > 0) {
    const double mx = mean_of(x.first(n)), my = mean_of(y.first(n));
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      sxy += (x[i] - mx) * (y[i] - my);
      sxx += (x[i] - mx) * (x[i] - mx);
      syy += (y[i] - my) * (y[i] - my);
    }
    // m = Sxy / Sxx, and b makes the line pass through the mean point. Example: x {0, 1, 2}, y {1,
    // 3, 5} gives Sxy 4 and Sxx 2, so m = 2 and b = 3 - 2·1 = 1.
    f.m = sxy / sxx;
    f.b = my - f.m * mx;
    double ss_res = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double e = y[i] - (f.m * x[i] + f.b);
      ss_res += e * e;
    }
    // R² = 1 - residual sum / total sum of squares of y; the example above fits exactly, so R² =
    // 1.
    f.r2 = 1.0 - ss_res / syy;
  }
  console_line(fmt::format("R^2 = {}", f.r2));
  console_line(fmt::format("{} * x + {}", f.m, f.b));
  return f;
}

}  // namespace mv::geo
