// Finding the source interval of each target abscissa. Targets are usually ascending,
// so the search continues from the previous interval (a merge walk that gallops over
// long stretches); a target that goes backwards falls back to a binary search.
#pragma once

#include <algorithm>
#include <cstddef>

namespace mv::geo {

// Last index k in [lo, n) with x[k] <= t, given x[lo] <= t and a guess j >= lo.
inline std::size_t advance_bracket(const double* x, std::size_t lo, std::size_t n, std::size_t j, double t) {
  if (x[j] > t) return static_cast<std::size_t>(std::upper_bound(x + lo, x + j, t) - x) - 1;
  if (j + 1 >= n || x[j + 1] > t) return j;
  std::size_t base = j + 1, step = 1;  // invariant: x[base] <= t
  while (base + step < n && x[base + step] <= t) {
    base += step;
    step *= 2;
  }
  const std::size_t hi = std::min(base + step, n);
  return static_cast<std::size_t>(std::upper_bound(x + base + 1, x + hi, t) - x) - 1;
}

}  // namespace mv::geo
