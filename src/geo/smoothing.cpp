/*
 * Runs window filters over sample arrays, each returning an output as long as its input in one
 * pass. The two averages slide a RunningSum: each output step removes the input leaving the window
 * and adds the one entering. Non-finite inputs are counted apart from the sum, so the sum stays
 * finite. The median keeps the current window as a sorted vector updated by binary search.
 * smooth_box either calls the caller's reducer on a span of each window or uses the running-sum
 * mean.
 */
#include "geo/smoothing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/syslog.hpp"
#include "geo/large_array.hpp"

namespace mv::geo {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// NaN-last order so that sorting a window with NaN stays a strict weak order.
inline bool nan_last_less(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

// Running window over `values` with clamped (edge-padded) or zero-padded inputs outside.
struct RunningSum {
  // A non-finite input adds 0 to sum and 1 to invalid; remove must get the same value that add
  // got, or both fields drift.
  double sum = 0.0;
  long invalid = 0;
  void add(double x) {
    const bool ok = std::isfinite(x);
    sum += ok ? x : 0.0;
    invalid += ok ? 0 : 1;
  }
  void remove(double x) {
    const bool ok = std::isfinite(x);
    sum -= ok ? x : 0.0;
    invalid -= ok ? 0 : 1;
  }
};
}  // namespace

std::vector<double> smooth_moving_avg(std::span<const double> v, long i_range, bool keep_invalid) {
  const long n = static_cast<long>(v.size());
  std::vector<double> out = make_double_array(v.size());
  if (n == 0) return out;
  const long w = std::max(1L, i_range);
  // Example w = 3 gives s = 2, r = 1 (window i-1 .. i+1), and w = 4 gives s = 2, r = 2 (window i-1
  // .. i+2). Clamped reads fill every window with exactly w entries, which is why the divisor is w
  // - invalid.
  const long s = w / 2 + (w % 2), r = w / 2;
  auto at = [&](long j) { return v[static_cast<std::size_t>(std::clamp(j, 0L, n - 1))]; };
  RunningSum win;
  // Primes the window of output 0.
  for (long j = -s + 1; j <= r; ++j) win.add(at(j));
  bool reported = false;
  for (long i = 0;; ++i) {
    // Paired add/remove keep invalid within 0 .. w; the message is printed at most once per call.
    if ((win.invalid < 0 || win.invalid > w) && !reported) {
      console_line("smooth_moving_avg: invalid_count out of range");
      reported = true;
    }
    const long valid = w - win.invalid;
    double o = valid > 0 ? win.sum / static_cast<double>(valid) : kNaN;
    if (keep_invalid && i > 0 && !std::isfinite(v[static_cast<std::size_t>(i)])) o = v[static_cast<std::size_t>(i)];
    out[static_cast<std::size_t>(i)] = o;
    if (i + 1 == n) break;
    // Drops the oldest input and adds the newest, turning window i into window i + 1.
    win.remove(at(i - s + 1));
    win.add(at(i + 1 + r));
  }
  return out;
}

std::vector<double> smooth_moving_avg2(std::span<const double> x, long N) {
  const long n = static_cast<long>(x.size());
  std::vector<double> out = make_double_array(x.size());
  if (n == 0) return out;
  const long w = std::max(1L, N);
  // Example w = 4 gives left 2, right 1. Zero pads count in the divisor, so edges sink toward 0: x
  // = {3, 3, 3}, w = 3 gives out[0] = 2.
  const long right = (w - 1) / 2, left = w - 1 - right;
  auto at = [&](long j) { return j < 0 || j >= n ? 0.0 : x[static_cast<std::size_t>(j)]; };
  RunningSum win;
  for (long j = -left; j <= right; ++j) win.add(at(j));
  const double inv_w = 1.0 / static_cast<double>(w);
  for (long i = 0;; ++i) {
    // One invalid input makes every output NaN until it slides out.
    out[static_cast<std::size_t>(i)] = win.invalid > 0 ? kNaN : win.sum * inv_w;
    if (i + 1 == n) break;
    win.remove(at(i - left));
    win.add(at(i + 1 + right));
  }
  return out;
}

std::vector<double> smooth_median(std::span<const double> v, long i_range) {
  const long n = static_cast<long>(v.size());
  std::vector<double> out = make_double_array(v.size());
  if (n == 0) return out;
  const long w = std::max(1L, i_range);
  // Example w = 3 gives window i-1 .. i+1; w = 4 gives i-2 .. i+1.
  const long back = w / 2, ahead = w / 2 + (w % 2);
  // The window [lo, hi) kept sorted; each step removes the leaving and inserts the entering
  // inputs by shifting within the small array.
  std::vector<double> win;
  win.reserve(static_cast<std::size_t>(std::min(w + 1, n + 1)));
  long lo = 0, hi = 0;
  for (long i = 0; i < n; ++i) {
    const long new_lo = std::max(0L, i - back), new_hi = std::min(n, i + ahead);
    for (; lo < new_lo; ++lo) {
      const double x = v[static_cast<std::size_t>(lo)];
      // lower_bound finds the first element equal to x (the first NaN for a NaN x), so exactly one
      // copy is erased.
      auto it = std::lower_bound(win.begin(), win.end(), x, nan_last_less);
      if (it != win.end()) win.erase(it);
    }
    for (; hi < new_hi; ++hi) {
      const double x = v[static_cast<std::size_t>(hi)];
      // upper_bound keeps equal values in insertion order and the vector sorted.
      win.insert(std::upper_bound(win.begin(), win.end(), x, nan_last_less), x);
    }
    // Even sizes take the lower middle: sorted {1, 2, 3, NaN} gives 2. A window that is mostly NaN
    // gives NaN.
    out[static_cast<std::size_t>(i)] = win.empty() ? kNaN : win[(win.size() - 1) / 2];
  }
  return out;
}

std::vector<double> smooth_box(std::span<const double> v, long i_range, const WindowFunc& func) {
  const long n = static_cast<long>(v.size());
  std::vector<double> out = make_double_array(v.size());
  const long w = std::max(1L, i_range);
  // With w = 1, ahead is 0, so output i covers only input i - 1 and output 0 gets an empty window.
  const long back = w / 2 + (w % 2), ahead = w / 2;
  auto window = [&](long i) {
    const long b = std::max(0L, i - back), e = std::min(n, i + ahead);
    return e > b ? v.subspan(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b)) : std::span<const double>();
  };
  if (func) {
    for (long i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = func(window(i));
    return out;
  }
  // Mean with a running sum over [b, e); a window holding an invalid value gives NaN.
  RunningSum win;
  long b = 0, e = 0;
  for (long i = 0; i < n; ++i) {
    const long nb = std::max(0L, i - back), ne = std::min(n, i + ahead);
    // Both bounds only move forward, so each input is added once and removed once.
    for (; e < ne; ++e) win.add(v[static_cast<std::size_t>(e)]);
    for (; b < nb; ++b) win.remove(v[static_cast<std::size_t>(b)]);
    const long count = ne - nb;
    double o = 0.0;
    // An empty window gives 0.
    if (count > 0) o = win.invalid > 0 ? kNaN : win.sum / static_cast<double>(count);
    out[static_cast<std::size_t>(i)] = o;
  }
  return out;
}

}  // namespace mv::geo
