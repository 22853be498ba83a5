/*
 * Holds the single-step low-pass filter and array transforms: difference quotients, differences,
 * running sums and trapezoidal integrals. Each array transform allocates its output with
 * make_double_array and fills it in one forward pass. Where the loop starts at 1, element 0 keeps
 * its zero from allocation. The fused forms blend the accumulator with a guide value at every
 * step, and fuse_at reads that value from either the constant or the sequence.
 */
#include "geo/signal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geo/constants.hpp"
#include "geo/large_array.hpp"

namespace mv::geo {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Guide value at i; a sequence shorter than the values yields NaN past its end.
inline double fuse_at(const Fuse& f, std::size_t i) {
  if (const double* c = std::get_if<double>(&f)) return *c;
  const auto& s = std::get<std::span<const double>>(f);
  // Once a short guide returns NaN, the accumulator becomes NaN and so does every later output.
  return i < s.size() ? s[i] : kNaN;
}
}  // namespace

// Example fc = 1 Hz gives about 0.159 s.
double get_lowpass_timeconstant(double fc) { return 1.0 / (2.0 * PI * fc); }

double get_lowpass_coeff(double dt, double f_cutoff) {
  const double rc = get_lowpass_timeconstant(f_cutoff);
  // Example dt = 0.01, fc = 1: a = 0.01 / 0.169, about 0.059.
  return dt / (rc + dt);
}

double lowpass(double x, double dt, double f_cutoff, double y) {
  // The zero checks come first, so with f_cutoff or dt equal to 0 even a NaN y is returned
  // unchanged.
  if (f_cutoff == 0.0 || dt == 0.0) return y;
  if (!std::isfinite(y)) return x;
  const double a = get_lowpass_coeff(dt, f_cutoff);
  return a * x + (1.0 - a) * y;
}

double lowpass_rad(double x, double dt, double f_cutoff, double y) {
  if (std::isfinite(y)) {
    // Example x = 3.0, y = -3.0: x - y = 6 > pi, so y becomes about 3.28 and the blend stays near
    // 3 instead of crossing zero. The result is not wrapped back into -pi .. pi.
    if (x - y > PI) y += 2.0 * PI;
    else if (x - y < -PI) y -= 2.0 * PI;
  }
  return lowpass(x, dt, f_cutoff, y);
}

std::vector<double> derivative(std::span<const double> time, std::span<const double> values) {
  const std::size_t n = std::min(time.size(), values.size());
  std::vector<double> out = make_double_array(n);
  for (std::size_t i = 1; i < n; ++i) {
    const double q = (values[i] - values[i - 1]) / (time[i] - time[i - 1]);
    // Equal time stamps divide by zero; the resulting infinity or NaN is stored as 0.
    out[i] = std::isfinite(q) ? q : 0.0;
  }
  return out;
}

std::vector<double> diff(std::span<const double> values) {
  const std::size_t n = values.size();
  std::vector<double> out = make_double_array(n);
  for (std::size_t i = 1; i < n; ++i) {
    const bool ok = std::isfinite(values[i]) && std::isfinite(values[i - 1]);
    out[i] = ok ? values[i] - values[i - 1] : kNaN;
  }
  return out;
}

std::vector<double> sum_integrate(std::span<const double> values, double start_value) {
  std::vector<double> out = make_double_array(values.size());
  double acc = start_value;
  // out[0] already includes values[0]; a NaN input makes every later sum NaN.
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = acc += values[i];
  return out;
}

std::vector<double> sum_integrate_fuse(std::span<const double> values, Fuse fuse, double alpha, double start_value) {
  std::vector<double> out = make_double_array(values.size());
  double acc = start_value;
  for (std::size_t i = 0; i < values.size(); ++i) {
    acc += values[i];
    // alpha = 0 gives the plain running sum, and alpha = 1 copies the guide.
    acc = fuse_at(fuse, i) * alpha + (1.0 - alpha) * acc;
    out[i] = acc;
  }
  return out;
}

std::vector<double> integrate(std::span<const double> time, std::span<const double> values, double start_value) {
  const std::size_t n = std::min(time.size(), values.size());
  std::vector<double> out = make_double_array(n);
  double acc = start_value;
  for (std::size_t i = 1; i < n; ++i) {
    // out[0] stays 0 while the accumulator starts at start_value. Example start 5, t = {0, 1}, v =
    // {2, 4} gives {0, 8}.
    acc += (time[i] - time[i - 1]) * (values[i] + values[i - 1]) / 2.0;
    out[i] = acc;
  }
  return out;
}

std::vector<double> integrate_fuse(std::span<const double> time, std::span<const double> values, Fuse fuse,
                                   double alpha, double start_value) {
  const std::size_t n = std::min(time.size(), values.size());
  std::vector<double> out = make_double_array(n);
  if (n == 0) return out;
  double acc = start_value;
  out[0] = acc;
  for (std::size_t i = 1; i < n; ++i) {
    const double dt = time[i] - time[i - 1];
    acc += dt * (values[i] + values[i - 1]) / 2.0;
    // The pull grows with the step: alpha = 0.1 and dt = 2 give weight 0.2 to the guide.
    acc = fuse_at(fuse, i) * (dt * alpha) + (1.0 - dt * alpha) * acc;
    out[i] = acc;
  }
  return out;
}

}  // namespace mv::geo
