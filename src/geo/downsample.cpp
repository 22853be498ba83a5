#include "geo/downsample.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mv::geo {

namespace {

struct WindowStats {
  std::size_t min_pos = 0, max_pos = 0, med_pos = 0;
  double min = 0, max = 0, med = 0;
};

// Minimum, maximum (first occurrence) and low median of the valid values of w.
// scratch is reused between windows to avoid allocations.
WindowStats window_stats(std::span<const double> w, std::vector<double>& scratch) {
  WindowStats s;
  s.med_pos = w.size() / 2;
  s.med = std::numeric_limits<double>::quiet_NaN();
  scratch.clear();
  bool any = false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double v = w[i];
    if (!std::isfinite(v)) continue;
    scratch.push_back(v);
    if (!any || v < s.min) s.min = v, s.min_pos = i;
    if (!any || v > s.max) s.max = v, s.max_pos = i;
    any = true;
  }
  if (!any) {
    s.min_pos = s.max_pos = s.med_pos;
    return s;
  }
  const auto mid = scratch.begin() + static_cast<std::ptrdiff_t>((scratch.size() - 1) / 2);
  std::nth_element(scratch.begin(), mid, scratch.end());
  s.med = *mid;
  s.med_pos = static_cast<std::size_t>(std::find(w.begin(), w.end(), s.med) - w.begin());
  return s;
}

}  // namespace

Downsampled downsample_minmaxavg(std::span<const double> X, std::span<const double> Y, std::size_t sample_count) {
  Downsampled out;
  const std::size_t n = std::min(X.size(), Y.size());
  const std::size_t m = sample_count / 3;
  if (n == 0 || m == 0) return out;
  out.x.reserve(3 * m);
  out.y.reserve(3 * m);
  const double denom = static_cast<double>(4 * m);
  auto spread = [&](std::size_t k) {
    return static_cast<std::size_t>(static_cast<double>(k) / denom * static_cast<double>(n - 1));
  };
  std::vector<double> scratch;
  std::pair<std::size_t, double> picked[3];
  for (std::size_t win = 0; win < m; ++win) {
    const std::size_t k = 4 * win;
    const std::size_t i_start = spread(k), i0 = spread(k + 1), i1 = spread(k + 2), i2 = spread(k + 3);
    std::size_t i_end = spread(k + 4);
    if (win + 1 == m) i_end = n;  // the final window keeps the last sample
    if (i_end <= i_start) i_end = i_start + 1;
    const WindowStats s = window_stats(Y.subspan(i_start, i_end - i_start), scratch);

    std::size_t count = 0;
    picked[count++] = {s.med_pos, s.med};
    out.x.push_back(X[i0]);
    if (s.min_pos != s.med_pos) {
      picked[count++] = {s.min_pos, s.min};
      out.x.push_back(X[i1]);
    }
    if (s.max_pos != s.med_pos) {
      picked[count++] = {s.max_pos, s.max};
      out.x.push_back(X[i2]);
    }
    std::sort(picked, picked + count, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < count; ++i) out.y.push_back(picked[i].second);
  }
  return out;
}

}  // namespace mv::geo
