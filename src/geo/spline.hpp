// Interpolating B-splines of degree 2 and 3 with not-a-knot end conditions (the knot
// placement common to numerical libraries: degree 3 drops the second and second-to-last
// data sites as knots, degree 2 puts knots at interior mid-points). Fitting solves the
// banded collocation system in O(n); evaluation extrapolates with the end pieces.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace mv::geo {

struct BSpline {
  int k = 0;
  std::vector<double> t;  // knots, size n + k + 1
  std::vector<double> c;  // coefficients, size n

  // Values at the targets; ascending targets are evaluated in one walk.
  void evaluate(std::span<const double> x_new, std::span<double> out) const;
};

// Spline of degree k (0..3) through (x, y); x strictly ascending and finite.
// Degrees above n - 1 are lowered to n - 1. Empty result for no samples or a singular system.
std::optional<BSpline> make_interp_spline(std::span<const double> x, std::span<const double> y, int k);

// Resamples with a spline of degree k. Equal neighbouring abscissae keep their first sample
// and non-finite abscissae are dropped, so repeated time stamps never make the system singular.
std::vector<double> interp_spline(std::span<const double> x, std::span<const double> y, std::span<const double> x_new,
                                  int k);

}  // namespace mv::geo
