#include "geo/downsample.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mv::geo {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMaxFinite = std::numeric_limits<double>::max();

struct WindowStats {
  std::size_t min_pos = 0, max_pos = 0, med_pos = 0;
  double min = 0, max = 0, med = 0;
};

// Buffer reused between windows.
struct Scratch {
  std::vector<double> values;
};

// Low median of the valid values of w by copying them all and selecting (the general path).
double low_median_full(std::span<const double> w, std::vector<double>& buf) {
  buf.clear();
  for (const double v : w)
    if (std::isfinite(v)) buf.push_back(v);
  if (buf.empty()) return std::numeric_limits<double>::quiet_NaN();
  const auto mid = buf.begin() + static_cast<std::ptrdiff_t>((buf.size() - 1) / 2);
  std::nth_element(buf.begin(), mid, buf.end());
  return *mid;
}

// Minimum, maximum and the count of invalid values, in four independent lanes so that the
// loop has no single long dependency chain. NaN never wins the comparisons.
struct Extremes {
  double min = kInf, max = -kInf;
  std::size_t invalid = 0;
  void add(double v) {
    min = v < min ? v : min;
    max = v > max ? v : max;
    invalid += !(std::fabs(v) <= kMaxFinite);
  }
};

// The same pass copies the window to out, so the selection that follows works on a copy
// already in cache instead of reading memory a second time.
Extremes scan_extremes(std::span<const double> w, double* out) {
  Extremes a, b, c, d;
  const std::size_t n = w.size();
  const double* p = w.data();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    out[i] = p[i];
    out[i + 1] = p[i + 1];
    out[i + 2] = p[i + 2];
    out[i + 3] = p[i + 3];
    a.add(p[i]);
    b.add(p[i + 1]);
    c.add(p[i + 2]);
    d.add(p[i + 3]);
  }
  for (; i < n; ++i) {
    out[i] = p[i];
    a.add(p[i]);
  }
  return {std::min({a.min, b.min, c.min, d.min}), std::max({a.max, b.max, c.max, d.max}),
          a.invalid + b.invalid + c.invalid + d.invalid};
}

// Minimum, maximum and low median of the valid values of w, each with the position of its
// first occurrence; the median sits in the middle when the window has no valid value.
WindowStats window_stats(std::span<const double> w, Scratch& scratch) {
  WindowStats s;
  s.med_pos = w.size() / 2;
  auto& copy = scratch.values;
  copy.resize(w.size());
  Extremes e = scan_extremes(w, copy.data());
  if (e.invalid == 0) {
    const auto mid = copy.begin() + static_cast<std::ptrdiff_t>((copy.size() - 1) / 2);
    std::nth_element(copy.begin(), mid, copy.end());
    s.med = *mid;
  } else {
    s.med = low_median_full(w, copy);
  }
  if (std::isnan(s.med)) {  // no valid value in the window
    s.min_pos = s.max_pos = s.med_pos;
    return s;
  }
  if (e.invalid > 0) {  // infinite values must not count as minimum or maximum
    e.min = kInf;
    e.max = -kInf;
    for (const double v : w) {
      if (!std::isfinite(v)) continue;
      e.min = std::min(e.min, v);
      e.max = std::max(e.max, v);
    }
  }
  s.min = e.min;
  s.max = e.max;
  s.min_pos = static_cast<std::size_t>(std::find(w.begin(), w.end(), s.min) - w.begin());
  s.max_pos = static_cast<std::size_t>(std::find(w.begin(), w.end(), s.max) - w.begin());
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
  Scratch scratch;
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
