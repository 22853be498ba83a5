// Sample-array signal helpers: first-order low-pass, difference quotients, differences,
// running sums and trapezoidal integrals, and their "fused" forms that pull the
// accumulator toward a guide signal (a sequence or one constant).
#pragma once

#include <span>
#include <variant>
#include <vector>

namespace mv::geo {

// RC = 1 / (2 pi fc); a = dt / (RC + dt).
double get_lowpass_coeff(double dt, double f_cutoff);
double get_lowpass_timeconstant(double fc);
// a x + (1 - a) y; y unchanged when f_cutoff or dt is 0; x when y is NaN or infinite (the
// filter starts and restarts at the next input).
double lowpass(double x, double dt, double f_cutoff, double y);
// As lowpass, with y first moved by +-2 pi when x - y leaves -pi .. pi (angles).
double lowpass_rad(double x, double dt, double f_cutoff, double y);

// result[0] = 0; result[i] = (v[i] - v[i-1]) / (t[i] - t[i-1]); a non-finite quotient is 0.
std::vector<double> derivative(std::span<const double> time, std::span<const double> values);
// result[0] = 0; result[i] = v[i] - v[i-1], NaN unless both are valid numbers.
std::vector<double> diff(std::span<const double> values);

// A guide signal for the fused integrals: one value per sample, or one constant.
using Fuse = std::variant<double, std::span<const double>>;

// result[i] = start + v[0] + ... + v[i].
std::vector<double> sum_integrate(std::span<const double> values, double start_value = 0.0);
// Running sum where after each addition acc = fuse[i] alpha + (1 - alpha) acc.
std::vector<double> sum_integrate_fuse(std::span<const double> values, Fuse fuse, double alpha,
                                       double start_value = 0.0);
// Trapezoidal integral; result[0] = 0, the accumulator starts at start_value.
std::vector<double> integrate(std::span<const double> time, std::span<const double> values, double start_value = 0.0);
// result[0] = start; acc += dt (v[i] + v[i-1]) / 2, then acc = f (dt alpha) + (1 - dt alpha) acc.
std::vector<double> integrate_fuse(std::span<const double> time, std::span<const double> values, Fuse fuse,
                                   double alpha, double start_value = 0.0);

}  // namespace mv::geo
