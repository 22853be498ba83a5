// Resampling of samples (x, y) at new abscissae x_new with the interpolation orders
// 0 (nearest), 0.5 (linear, tolerant of invalid values), 1 (linear), 2 and 3 (splines).
// x must be ascending; x_new may be in any order, ascending targets are fastest.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mv::geo {

// Order 1: linear between enclosing samples, first/last value held outside the range.
// A NaN target gives NaN. Ascending targets take one merge walk.
void interp_linear(std::span<const double> x, std::span<const double> y, std::span<const double> x_new,
                   std::span<double> out);
std::vector<double> interp_linear(std::span<const double> x, std::span<const double> y, std::span<const double> x_new);

// Order 0: source index for each target: the linearly interpolated fractional index,
// clamped, rounded half to even. -1 for a NaN target or an empty source.
std::vector<std::int64_t> interp_nearest_indices(std::span<const double> x, std::span<const double> x_new);

// The same one target at a time, for callers that walk targets without an index array; the
// search continues from the previous target, so ascending targets cost a merge walk.
class NearestIndexWalk {
 public:
  explicit NearestIndexWalk(std::span<const double> x) : x_(x) {}
  std::int64_t operator()(double t);

 private:
  std::span<const double> x_;
  std::size_t j_ = 0;
};
std::vector<double> interp_nearest(std::span<const double> x, std::span<const double> y, std::span<const double> x_new);

// Order 0.5: linear where the nearest source sample is valid; invalid values stay confined
// to their gap and their neighbours take the nearest source values.
std::vector<double> interp_linear_tolerant(std::span<const double> x, std::span<const double> y,
                                           std::span<const double> x_new);

// Checks an order and prints "Error max order = 3" for orders above 3.
bool interp_order_supported(double order);

// Any order; empty result (and the console line) for an unsupported order.
std::optional<std::vector<double>> interpolate(std::span<const double> x, std::span<const double> y,
                                               std::span<const double> x_new, double order = 1);

}  // namespace mv::geo
