#include "geo/downsample.hpp"

#include <algorithm>
#include <cstdint>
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

// Buffers reused between windows.
struct Scratch {
  std::vector<double> values;
  std::vector<std::uint8_t> bins;
  std::vector<std::pair<double, std::uint32_t>> bucket;  // (value, position) of one bucket
};

struct Median {
  double value;
  std::size_t pos;  // first occurrence in the window
};

// Low median (rank (n-1)/2) of n finite values between lo and hi, by bucket selection: one pass
// sorts the values into 256 equal-width buckets (the arithmetic is monotonic, so bucket order is
// value order), the bucket holding the rank is gathered with positions and only it is selected.
// Every value equal to the median lies in that bucket, so its first occurrence is found there too.
Median bucket_low_median(const double* v, std::size_t n, double lo, double hi, Scratch& s) {
  const std::size_t rank = (n - 1) / 2;
  if (!(hi > lo)) return {lo, 0};
  constexpr int kBuckets = 256;
  const double scale = kBuckets / (hi - lo);
  // Four interleaved histograms: runs of equal buckets (smooth signals) would otherwise chain
  // every increment on the previous one.
  std::uint32_t hist4[4][kBuckets] = {};
  s.bins.resize(n);
  auto bucket = [&](double x) {
    int b = static_cast<int>((x - lo) * scale);
    return b < kBuckets ? b : kBuckets - 1;
  };
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < 4; ++l) {
      const int b = bucket(v[i + l]);
      s.bins[i + l] = static_cast<std::uint8_t>(b);
      ++hist4[l][b];
    }
  }
  for (; i < n; ++i) {
    const int b = bucket(v[i]);
    s.bins[i] = static_cast<std::uint8_t>(b);
    ++hist4[0][b];
  }
  std::uint32_t hist[kBuckets];
  for (int b = 0; b < kBuckets; ++b) hist[b] = hist4[0][b] + hist4[1][b] + hist4[2][b] + hist4[3][b];
  std::size_t below = 0;
  int target = 0;
  while (below + hist[target] <= rank) below += hist[target++];
  auto& sel = s.bucket;
  sel.clear();
  for (std::size_t i = 0; i < n; ++i)
    if (s.bins[i] == target) sel.emplace_back(v[i], static_cast<std::uint32_t>(i));
  const auto mid = sel.begin() + static_cast<std::ptrdiff_t>(rank - below);
  std::nth_element(sel.begin(), mid, sel.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Median m{mid->first, n};
  for (const auto& [value, pos] : sel)
    if (value == m.value && pos < m.pos) m.pos = pos;
  return m;
}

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

// Minimum and maximum with the positions of their first occurrence, and the count of invalid
// values, in four independent lanes so that the loop has no single long dependency chain. NaN
// never wins the comparisons.
struct Extremes {
  double min = kInf, max = -kInf;
  std::size_t min_pos = 0, max_pos = 0;
  std::size_t invalid = 0;
  void add(double v, std::size_t i) {
    if (v < min) min = v, min_pos = i;
    if (v > max) max = v, max_pos = i;
    invalid += !(std::fabs(v) <= kMaxFinite);
  }
  // Joins another lane: equal values keep the earlier position.
  void join(const Extremes& o) {
    if (o.min < min || (o.min == min && o.min_pos < min_pos)) min = o.min, min_pos = o.min_pos;
    if (o.max > max || (o.max == max && o.max_pos < max_pos)) max = o.max, max_pos = o.max_pos;
    invalid += o.invalid;
  }
};

Extremes scan_extremes(std::span<const double> w) {
  Extremes a, b, c, d;
  const std::size_t n = w.size();
  const double* p = w.data();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    a.add(p[i], i);
    b.add(p[i + 1], i + 1);
    c.add(p[i + 2], i + 2);
    d.add(p[i + 3], i + 3);
  }
  for (; i < n; ++i) a.add(p[i], i);
  a.join(b);
  a.join(c);
  a.join(d);
  return a;
}

// The same over finite values only (windows holding NaN or infinities).
Extremes scan_extremes_finite(std::span<const double> w) {
  Extremes e;
  for (std::size_t i = 0; i < w.size(); ++i)
    if (std::isfinite(w[i])) e.add(w[i], i);
  return e;
}

// Minimum, maximum and low median of the valid values of w, each with the position of its
// first occurrence; the median sits in the middle when the window has no valid value.
WindowStats window_stats(std::span<const double> w, Scratch& scratch) {
  WindowStats s;
  s.med_pos = w.size() / 2;
  Extremes e = scan_extremes(w);
  if (e.invalid == 0) {
    const Median m = bucket_low_median(w.data(), w.size(), e.min, e.max, scratch);
    s.med = m.value;
    s.med_pos = m.pos;
  } else {
    s.med = low_median_full(w, scratch.values);
    if (std::isnan(s.med)) {  // no valid value in the window
      s.min_pos = s.max_pos = s.med_pos;
      return s;
    }
    e = scan_extremes_finite(w);  // infinite values must not count as minimum or maximum
    s.med_pos = static_cast<std::size_t>(std::find(w.begin(), w.end(), s.med) - w.begin());
  }
  s.min = e.min;
  s.max = e.max;
  s.min_pos = e.min_pos;
  s.max_pos = e.max_pos;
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
