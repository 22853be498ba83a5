// Deterministic benchmark data, defined by formulas so that bench/compare.sh can build the
// same arrays in NumPy: ascending, slightly irregular source times, a smooth signal, and
// ascending target times offset from the source grid.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace mv::bench {

inline std::vector<double> source_times(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double k = static_cast<double>(i);
    x[i] = k * 0.001 + 0.0003 * std::sin(k);
  }
  return x;
}

inline std::vector<double> signal(const std::vector<double>& x) {
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::sin(0.7 * x[i]) + 0.1 * std::cos(13.0 * x[i]);
  return y;
}

inline std::vector<double> target_times(std::size_t n) {
  std::vector<double> t(n);
  for (std::size_t j = 0; j < n; ++j) t[j] = static_cast<double>(j) * 0.001 + 0.0005;
  return t;
}

}  // namespace mv::bench
