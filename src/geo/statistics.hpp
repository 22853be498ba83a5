// Reductions and element-wise helpers over sample arrays. The reductions are plain array
// reductions: a NaN sample makes the result NaN.
#pragma once

#include <span>
#include <vector>

namespace mv::geo {

// a[i] / b[i] over the shorter length (IEEE results for division by zero).
std::vector<double> arr_divide(std::span<const double> a, std::span<const double> b);
std::vector<double> arr_abs(std::span<const double> a);
// Mean of absolute values; mean of squares. NaN for an empty array.
double arr_absmean(std::span<const double> a);
double sqrmean(std::span<const double> a);
// Maximum - minimum (range); NaN for an empty array.
double getSpannweite(std::span<const double> a);
// Population standard deviation (divisor n); sample variance (divisor n - 1).
double getStandardDeviation(std::span<const double> a);
double getVarianz(std::span<const double> a);

struct LinearFit {
  double m = 0.0;   // slope
  double b = 0.0;   // intercept
  double r2 = 0.0;  // coefficient of determination
};
// Least-squares line through (x, y); writes "R^2 = {r2}" and "{m} * x + {b}" to the console.
LinearFit regression_linear(std::span<const double> x, std::span<const double> y);

}  // namespace mv::geo
