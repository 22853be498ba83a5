/*
 * reduce_xy bins the finite point pairs onto a grid of cols by rows cells spanning their bounding
 * box and returns one mean point per occupied cell, with its count, in order of first occupation.
 * xy_plot_data finds the group's time, x and y traces, cuts the time window as an index range of
 * the group's time, and passes the window to reduce_xy. A y trace from another group is first
 * interpolated linearly onto the window's times, so x and y pair up by index.
 */
#include "store/xy_reduce.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "geo/interpolation.hpp"

namespace mv::store {

namespace {

// Cell index of v in [lo, hi] split into n cells (a flat range is one cell).
std::size_t cell_of(double v, double lo, double hi, std::size_t n) {
  // Written negated so NaN bounds also give cell 0.
  if (!(hi > lo)) return 0;
  // For lo 0, hi 10 and n 4, v 2.5 gives f 1.0 (cell 1); v 10 gives f 4, clamped to cell 3, so the
  // maximum lands in the last cell.
  const double f = (v - lo) / (hi - lo) * static_cast<double>(n);
  return std::min(n - 1, static_cast<std::size_t>(std::max(0.0, f)));
}

}  // namespace

XYReduced reduce_xy(std::span<const double> x, std::span<const double> y, std::size_t cols, std::size_t rows) {
  // Zero becomes 1, and the grid stays bounded by XY_GRID_MAX on each side.
  cols = std::clamp<std::size_t>(cols, 1, XY_GRID_MAX);
  rows = std::clamp<std::size_t>(rows, 1, XY_GRID_MAX);
  // Pairs beyond the shorter span are ignored.
  const std::size_t n = std::min(x.size(), y.size());
  XYReduced out;
  double x_lo = std::numeric_limits<double>::infinity();
  double x_hi = -x_lo;
  double y_lo = x_lo;
  double y_hi = -x_lo;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    ++out.len;
    x_lo = std::min(x_lo, x[i]);
    x_hi = std::max(x_hi, x[i]);
    y_lo = std::min(y_lo, y[i]);
    y_hi = std::max(y_hi, y[i]);
  }
  // Without a finite pair, len is 0 and the point vectors stay empty.
  if (out.len == 0) return out;
  out.x_min = x_lo;
  out.x_max = x_hi;
  out.y_min = y_lo;
  out.y_max = y_hi;
  // Occupied cells only: a sparse map keeps memory at the answer's size, not the grid's.
  std::unordered_map<std::uint64_t, std::size_t> slot;
  slot.reserve(std::min(out.len, cols * rows));
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    // Row-major key, row * cols + column; unique because the column is below cols.
    const std::uint64_t key = cell_of(y[i], y_lo, y_hi, rows) * cols + cell_of(x[i], x_lo, x_hi, cols);
    // A new cell takes the next index, which keeps the order of first occupation.
    const auto [it, fresh] = slot.try_emplace(key, out.x.size());
    if (fresh) {
      out.x.push_back(0);
      out.y.push_back(0);
      out.count.push_back(0);
    }
    out.x[it->second] += x[i];
    out.y[it->second] += y[i];
    out.count[it->second] += 1;
  }
  for (std::size_t k = 0; k < out.x.size(); ++k) {
    // Every slot was counted at least once, so there is no division by zero.
    out.x[k] /= out.count[k];
    out.y[k] /= out.count[k];
  }
  return out;
}

std::optional<XYReduced> xy_plot_data(const data::Type_Data& Data, const XYRequest& rq) {
  const data::Type_Group* g = Data.find(rq.group);
  // An empty y_group means y comes from the same group.
  const data::Type_Group* gy = rq.y_group.empty() ? g : Data.find(rq.y_group);
  if (!g || !gy) return std::nullopt;
  const data::Type_Trace* time = g->find(data::DEFAULT_TIME_TRACE);
  const data::Type_Trace* tx = g->find(rq.x_trace);
  const data::Type_Trace* ty = gy->find(rq.y_trace);
  const data::Type_Trace* time_y = gy->find(data::DEFAULT_TIME_TRACE);
  // The y group's time trace is needed only when y comes from another group.
  if (!time || !tx || !ty || (gy != g && !time_y)) return std::nullopt;

  std::vector<double> s_time, s_x, s_y, s_ty;
  const std::span<const double> ts = time->doubles(s_time);
  const std::span<const double> xs = tx->doubles(s_x);
  const std::size_t n = std::min(ts.size(), xs.size());
  // The window as an index range of the group's time (ascending); the whole group without one.
  const double t0 = rq.t_start.value_or(-std::numeric_limits<double>::infinity());
  const double t1 = rq.t_end.value_or(std::numeric_limits<double>::infinity());
  std::size_t i0 = 0;
  while (i0 < n && !(ts[i0] >= t0)) ++i0;
  std::size_t i1 = i0;
  while (i1 < n && !(ts[i1] > t1)) ++i1;
  const std::span<const double> xw = xs.subspan(i0, i1 - i0);
  if (gy == g) {
    const std::span<const double> ys = ty->doubles(s_y);
    // A y trace shorter than the window is cut at its end, and one ending before i0 gives an empty
    // y, so reduce_xy pairs nothing.
    const std::size_t m = std::min(ys.size(), i1);
    const std::span<const double> yw = m > i0 ? ys.subspan(i0, m - i0) : std::span<const double>{};
    return reduce_xy(xw, yw, rq.cols, rq.rows);
  }
  const std::span<const double> tys = time_y->doubles(s_ty);
  const std::span<const double> ys = ty->doubles(s_y);
  const std::size_t m = std::min(tys.size(), ys.size());
  // An empty y trace still yields an answer with len 0, not nullopt.
  if (m == 0) return reduce_xy(xw, {}, rq.cols, rq.rows);
  // y is evaluated at the window's times, so it has the window's length.
  const std::vector<double> yw = geo::interp_linear(tys.first(m), ys.first(m), ts.subspan(i0, i1 - i0));
  return reduce_xy(xw, yw, rq.cols, rq.rows);
}

}  // namespace mv::store
