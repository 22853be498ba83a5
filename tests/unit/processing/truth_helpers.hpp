// Reading processed traces in the ground-truth tests: a trace by name (throws when missing, so a
// test fails with the name) and linear interpolation at the truth's sample times.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "data/type_data.hpp"

namespace mv::processing::truth {

inline const std::vector<double>& trace(const data::Type_Data& d, const char* group, const char* name) {
  const auto* g = d.find(group);
  if (!g || !g->find(name)) throw std::runtime_error(fmt::format("missing {}.{}", group, name));
  return g->find(name)->f64();
}

// Linear interpolation of (t, v) at x, NaN outside the samples.
inline double at(const std::vector<double>& t, const std::vector<double>& v, double x) {
  const auto it = std::lower_bound(t.begin(), t.end(), x);
  if (it == t.end() || (it == t.begin() && *it != x)) return NAN;
  const auto i = static_cast<std::size_t>(it - t.begin());
  if (t[i] == x) return v[i];
  const double w = (x - t[i - 1]) / (t[i] - t[i - 1]);
  return v[i - 1] + w * (v[i] - v[i - 1]);
}

}  // namespace mv::processing::truth
