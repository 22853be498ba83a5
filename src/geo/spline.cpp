/*
 * Fits an interpolating B-spline and evaluates it. make_knots places the knots from the data
 * sites, and basis_funcs fills each collocation row with the k + 1 basis values at that site.
 * Banded forward elimination and back substitution then solve in place on the coefficients, which
 * start as y. evaluate finds each target's knot interval, continuing from the previous target, and
 * sums k + 1 basis values times coefficients. interp_spline filters the samples before fitting.
 */
#include "geo/spline.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "geo/bracket_walk.hpp"
#include "geo/large_array.hpp"

namespace mv::geo {

namespace {

constexpr int kMaxDegree = 3;

// The k + 1 non-zero basis functions B_{l-k} ... B_l at x (Cox-de Boor recursion).
void basis_funcs(const double* t, std::size_t l, int k, double x, double* N) {
  std::array<double, kMaxDegree + 1> left{}, right{};
  N[0] = 1.0;
  for (int j = 1; j <= k; ++j) {
    // left[j] and right[j] are distances from x to the knots j steps to the left and right; index
    // 0 of both arrays is never used.
    left[j] = x - t[l + 1 - j];
    right[j] = t[l + j] - x;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
}

std::vector<double> make_knots(std::span<const double> x, int k) {
  const std::size_t n = x.size();
  std::vector<double> t;
  t.reserve(n + k + 1);
  // Example x = {0, 1, 2, 3, 4}, k = 3 gives t = {0,0,0,0, 2, 4,4,4,4}. x = {0, 1, 2, 3}, k = 2
  // gives {0,0,0, 1.5, 3,3,3}.
  t.insert(t.end(), k + 1, x.front());
  if (k == 2) {
    for (std::size_t i = 1; i + 2 < n; ++i) t.push_back((x[i] + x[i + 1]) / 2.0);
  } else {
    const std::size_t m = static_cast<std::size_t>((k - 1) / 2);
    for (std::size_t i = m + 1; i + m + 1 < n; ++i) t.push_back(x[i]);
  }
  t.insert(t.end(), k + 1, x.back());
  return t;
}

// Interval index l in [k, n - 1] with t[l] <= x < t[l + 1], clamped at both ends.
std::size_t find_interval(const std::vector<double>& t, int k, std::size_t n, std::size_t guess, double x) {
  const std::size_t lo = static_cast<std::size_t>(k);
  // Targets below the first interval, and NaN, use the first piece; the clamp to n - 1 makes
  // targets at or past the end use the last piece.
  if (!(x >= t[lo])) return lo;
  return std::min(advance_bracket(t.data(), lo, n, std::max(guess, lo), x), n - 1);
}

}  // namespace

std::optional<BSpline> make_interp_spline(std::span<const double> x, std::span<const double> y, int k) {
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0 || k < 0) return std::nullopt;
  // Example: 3 samples with k = 3 are fitted with degree 2.
  k = std::min<int>(std::min(k, kMaxDegree), static_cast<int>(n) - 1);
  BSpline s;
  s.k = k;
  s.t = make_knots(x.first(n), k);
  s.c.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  if (k == 0) return s;

  // Collocation rows: row i holds k + 1 values for columns start[i] ... start[i] + k.
  // The rows form a staircase, so elimination without pivoting (safe for these totally
  // positive matrices) never fills outside a row's k + 1 columns.
  const std::size_t w = static_cast<std::size_t>(k) + 1;
  std::vector<double> a(n * w);
  std::vector<std::size_t> start(n);
  std::size_t l = static_cast<std::size_t>(k);
  for (std::size_t i = 0; i < n; ++i) {
    l = find_interval(s.t, k, n, l, x[i]);
    start[i] = l - static_cast<std::size_t>(k);
    // Rejects a site whose row has no entry on the diagonal, which would leave a zero pivot.
    if (start[i] > i || i > l) return std::nullopt;
    basis_funcs(s.t.data(), l, k, x[i], &a[i * w]);
  }
  double* c = s.c.data();
  for (std::size_t p = 0; p < n; ++p) {
    const double pivot = a[p * w + (p - start[p])];
    if (pivot == 0.0 || !std::isfinite(pivot)) return std::nullopt;
    const std::size_t end_p = std::min(start[p] + w, n);
    // Only rows whose band starts at or before p have an entry in column p; the loop stops at the
    // first row that does not.
    for (std::size_t r = p + 1; r < n && start[r] <= p; ++r) {
      double* row = &a[r * w];
      const double f = row[p - start[r]] / pivot;
      if (f == 0.0) continue;
      for (std::size_t col = p; col < end_p; ++col) row[col - start[r]] -= f * a[p * w + (col - start[p])];
      c[r] -= f * c[p];
    }
  }
  // Back substitution from the last row; p-- > 0 stops at 0 without unsigned wrap.
  for (std::size_t p = n; p-- > 0;) {
    double sum = c[p];
    const std::size_t end_p = std::min(start[p] + w, n);
    for (std::size_t col = p + 1; col < end_p; ++col) sum -= a[p * w + (col - start[p])] * c[col];
    c[p] = sum / a[p * w + (p - start[p])];
  }
  return s;
}

void BSpline::evaluate(std::span<const double> x_new, std::span<double> out) const {
  const std::size_t n = c.size();
  if (n == 0) {
    std::fill(out.begin(), out.end(), std::numeric_limits<double>::quiet_NaN());
    return;
  }
  std::array<double, kMaxDegree + 1> N{};
  std::size_t l = static_cast<std::size_t>(k);
  for (std::size_t i = 0; i < x_new.size(); ++i) {
    const double xv = x_new[i];
    if (std::isnan(xv)) {
      out[i] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // l is carried across targets, so ascending targets continue from the previous interval.
    l = find_interval(t, k, n, l, xv);
    basis_funcs(t.data(), l, k, xv, N.data());
    double v = 0.0;
    // Coefficient l - k + r belongs to basis function B_{l-k+r}.
    for (int r = 0; r <= k; ++r) v += c[l - static_cast<std::size_t>(k) + static_cast<std::size_t>(r)] * N[r];
    out[i] = v;
  }
}

std::vector<double> interp_spline(std::span<const double> x, std::span<const double> y, std::span<const double> x_new,
                                  int k) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<double> xs, ys;
  xs.reserve(n);
  ys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Keeps only samples strictly above the last kept abscissa, so descending samples drop too: x
    // = {0, 1, 1, 0.5, 2} keeps 0, 1, 2.
    if (!std::isfinite(x[i]) || (!xs.empty() && x[i] <= xs.back())) continue;
    xs.push_back(x[i]);
    ys.push_back(y[i]);
  }
  std::vector<double> out = make_double_array(x_new.size());
  // A failed fit yields NaN for every target.
  if (auto s = make_interp_spline(xs, ys, k)) s->evaluate(x_new, out);
  else std::fill(out.begin(), out.end(), std::numeric_limits<double>::quiet_NaN());
  return out;
}

}  // namespace mv::geo
