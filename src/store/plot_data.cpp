#include "store/plot_data.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "geo/downsample.hpp"
#include "geo/interpolation.hpp"

namespace mv::store {

namespace {

using data::Type_Group;
using data::Type_Trace;

// More points than this are refused rather than allocated (a spacing far below the sample
// interval would otherwise ask for billions of points).
constexpr std::size_t kMaxPlotPoints = 50'000'000;

// Samples [i0, i0 + n) of a trace as doubles: a view into a double trace, otherwise a converted
// copy of the window only. A null trace stands for the sample index.
struct Column {
  std::span<const double> v;
  std::vector<double> own;
};

Column window_column(const Type_Trace* t, std::size_t i0, std::size_t n) {
  Column c;
  if (t && t->form() == data::TraceForm::F64) {
    c.v = std::span<const double>(t->f64()).subspan(i0, n);
    return c;
  }
  c.own.resize(n);
  if (!t) {
    for (std::size_t i = 0; i < n; ++i) c.own[i] = static_cast<double>(i0 + i);
  } else {
    std::visit(
        [&](const auto& vec) {
          using E = typename std::decay_t<decltype(vec)>::value_type;
          if constexpr (std::is_arithmetic_v<E>) {
            for (std::size_t i = 0; i < n; ++i) c.own[i] = static_cast<double>(vec[i0 + i]);
          } else {
            for (std::size_t i = 0; i < n; ++i) c.own[i] = t->number(i0 + i);
          }
        },
        t->storage());
  }
  c.v = c.own;
  return c;
}

template <typename T> std::vector<T> convert(std::span<const double> v) {
  std::vector<T> out(v.size());
  std::transform(v.begin(), v.end(), out.begin(), [](double d) { return static_cast<T>(d); });
  return out;
}

template <typename T> std::vector<T> gather(std::span<const double> v, const std::vector<std::int64_t>& idx) {
  std::vector<T> out(idx.size());
  for (std::size_t i = 0; i < idx.size(); ++i)
    out[i] = idx[i] < 0 ? T(NAN) : static_cast<T>(v[static_cast<std::size_t>(idx[i])]);
  return out;
}

// Last index k with x[k] <= t for x[0] <= t < x[n - 1], starting at the index that evenly
// spaced times would give and galloping from there: on a long group each target touches a
// few cache lines instead of a walk over every sample between targets.
std::size_t bracket(const double* x, std::size_t n, double t) {
  const double f = (t - x[0]) / (x[n - 1] - x[0]) * static_cast<double>(n - 1);
  std::size_t j = f > 0 ? std::min(static_cast<std::size_t>(f), n - 2) : 0;
  std::size_t lo, hi;  // answer in [lo, hi)
  if (x[j] <= t) {
    std::size_t step = 1;
    lo = j;
    while (lo + step < n && x[lo + step] <= t) lo += step, step *= 2;
    hi = std::min(lo + step, n);
  } else {
    std::size_t step = 1;
    hi = j;
    while (hi >= step && x[hi - step] > t) hi -= step, step *= 2;
    lo = hi >= step ? hi - step : 0;
  }
  return static_cast<std::size_t>(std::upper_bound(x + lo, x + hi, t) - x) - 1;
}

// Order 1 onto ascending targets: linear between neighbours, end values held outside.
std::vector<double> interp_linear_grid(std::span<const double> x, std::span<const double> y,
                                       std::span<const double> grid) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<double> out(grid.size(), NAN);
  if (n == 0) return out;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const double t = grid[i];
    if (std::isnan(t)) continue;
    if (t < x[0]) {
      out[i] = y[0];
    } else if (t >= x[n - 1]) {
      out[i] = y[n - 1];
    } else {
      const std::size_t j = bracket(x.data(), n, t);
      if (x[j] == t) {
        out[i] = y[j];
        continue;
      }
      const double slope = (y[j + 1] - y[j]) / (x[j + 1] - x[j]);
      double v = slope * (t - x[j]) + y[j];
      if (std::isnan(v) && y[j] == y[j + 1]) v = y[j];  // infinite neighbours of equal value
      out[i] = v;
    }
  }
  return out;
}

// Order 0: the nearest source index (fractional index rounded half to even), -1 for NaN.
std::vector<std::int64_t> nearest_indices_grid(std::span<const double> x, std::span<const double> grid) {
  const std::size_t n = x.size();
  std::vector<std::int64_t> idx(grid.size(), -1);
  if (n == 0) return idx;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const double t = grid[i];
    if (t < x[0]) {
      idx[i] = 0;
    } else if (t >= x[n - 1]) {
      idx[i] = static_cast<std::int64_t>(n - 1);
    } else if (!std::isnan(t)) {
      const std::size_t j = bracket(x.data(), n, t);
      double f = static_cast<double>(j);
      if (x[j] != t) f = (1.0 / (x[j + 1] - x[j])) * (t - x[j]) + f;
      idx[i] = static_cast<std::int64_t>(std::nearbyint(f));
    }
  }
  return idx;
}

// Everything a request resolved: the traces, the window [i0, i0 + n) and its time span.
struct Resolved {
  const Type_Group* group = nullptr;
  const Type_Group* ygroup = nullptr;
  const Type_Trace* x = nullptr;     // null: sample index
  const Type_Trace* time = nullptr;  // null: sample index
  const Type_Trace* ytime = nullptr;
  std::vector<const Type_Trace*> ys;
  std::size_t i0 = 0, n = 0;
};

bool resolve(const data::Type_Data& Data, const PlotRequest& rq, Resolved& r) {
  r.group = Data.find(rq.group);
  r.ygroup = Data.find(rq.y_group.empty() ? rq.group : rq.y_group);
  if (!r.group || !r.ygroup || rq.y_traces.empty()) return false;
  for (const auto& name : rq.y_traces) {
    const Type_Trace* t = r.ygroup->find(name);
    if (!t) return false;
    r.ys.push_back(t);
  }
  if (rq.x_trace && !(r.x = r.group->find(*rq.x_trace))) return false;
  if (rq.time_trace) {
    if (!(r.time = r.group->find(*rq.time_trace))) return false;
    if (r.ygroup != r.group && !(r.ytime = r.ygroup->find(*rq.time_trace))) return false;
  }
  const std::size_t len = data::Group_Length(*r.group);
  if (len == 0) return false;

  auto time_at = [&](std::size_t i) { return r.time ? r.time->number(i) : static_cast<double>(i); };
  auto closest = [&](double t, std::size_t fallback) -> std::size_t {
    if (std::isnan(t)) return fallback;
    if (r.time) return data::group_time2index(*r.group, t, *rq.time_trace).value_or(fallback);
    return static_cast<std::size_t>(std::clamp(std::nearbyint(t), 0.0, static_cast<double>(len - 1)));
  };
  std::size_t i0 = 0, i1 = len - 1;
  if (rq.t_start || rq.t_end) {
    if ((rq.t_end && time_at(0) > *rq.t_end) || (rq.t_start && *rq.t_start > time_at(len - 1))) return false;
    if (rq.t_start) i0 = closest(*rq.t_start, 0);
    if (rq.t_end) i1 = closest(*rq.t_end, len - 1);
    if (i1 < i0) return false;
  }
  r.i0 = i0;
  r.n = i1 - i0 + 1;
  return true;
}

// The window of y trace k on the group's time base: a view for a trace of the group itself,
// otherwise the y group's trace resampled linearly at the window's times.
Column y_column(const Resolved& r, std::size_t k, const Column& time_window) {
  if (r.ygroup == r.group) return window_column(r.ys[k], r.i0, r.n);
  const std::size_t ylen = data::Group_Length(*r.ygroup);
  const Column yt = window_column(r.ytime, 0, ylen);
  const Column yv = window_column(r.ys[k], 0, ylen);
  Column c;
  c.own = geo::interp_linear(yt.v, yv.v, time_window.v);
  c.v = c.own;
  return c;
}

template <typename T> PlotSeries<T> reduce_minmaxavg(const Resolved& r, std::size_t count, const Column& tw) {
  PlotSeries<T> out;
  const Column xw = window_column(r.x, r.i0, r.n);
  for (std::size_t k = 0; k < r.ys.size(); ++k) {
    const Column yw = y_column(r, k, tw);
    geo::Downsampled ds = geo::downsample_minmaxavg(xw.v, yw.v, count);
    out.x.push_back(convert<T>(ds.x));
    out.y.push_back(convert<T>(ds.y));
  }
  // Each trace keeps its own extremes, so their x positions may differ: one shared x only
  // when every trace chose the same positions.
  if (std::all_of(out.x.begin(), out.x.end(), [&](const auto& x) { return x == out.x.front(); })) out.x.resize(1);
  return out;
}

template <typename T>
PlotSeries<T> resample_grid(const Resolved& r, const PlotRequest& rq, std::size_t npoints, double ts, double te,
                            const Column& tw) {
  std::vector<double> grid(npoints);
  const double step = npoints > 1 ? (te - ts) / static_cast<double>(npoints - 1) : 0.0;
  for (std::size_t i = 0; i < npoints; ++i) grid[i] = ts + step * static_cast<double>(i);
  if (npoints > 1) grid.back() = te;

  PlotSeries<T> out;
  const bool x_is_time = r.x == r.time;
  if (rq.sample_mode == SAMPLE_MODE_NEAREST) {
    const auto idx = nearest_indices_grid(tw.v, grid);
    out.x.push_back(gather<T>(x_is_time ? tw.v : window_column(r.x, r.i0, r.n).v, idx));
    for (std::size_t k = 0; k < r.ys.size(); ++k) out.y.push_back(gather<T>(y_column(r, k, tw).v, idx));
    return out;
  }
  out.x.push_back(x_is_time ? convert<T>(grid)
                            : convert<T>(interp_linear_grid(tw.v, window_column(r.x, r.i0, r.n).v, grid)));
  for (std::size_t k = 0; k < r.ys.size(); ++k)
    out.y.push_back(convert<T>(interp_linear_grid(tw.v, y_column(r, k, tw).v, grid)));
  return out;
}

template <typename T> PlotSeries<T> plot_data(const data::Type_Data& Data, const PlotRequest& rq) {
  if (rq.sample_mode < SAMPLE_MODE_NEAREST || rq.sample_mode > SAMPLE_MODE_MINMAXAVG) return {};
  Resolved r;
  if (!resolve(Data, rq, r)) return {};
  const bool minmax = rq.sample_mode == SAMPLE_MODE_MINMAXAVG;
  const double ts = r.time ? r.time->number(r.i0) : static_cast<double>(r.i0);
  const double te = r.time ? r.time->number(r.i0 + r.n - 1) : static_cast<double>(r.i0 + r.n - 1);

  std::optional<std::size_t> count = rq.sample_count;
  if (rq.sample_count_limit && *rq.sample_count_limit < r.n) count = rq.sample_count_limit;
  std::optional<double> spacing = rq.dt;
  if (count) {
    if (!std::isfinite(ts) || !std::isfinite(te) || te == ts || (minmax && *count < 3)) return {};
    spacing = (te - ts) / static_cast<double>(*count);
  }

  // The time window is only converted when a step needs times (resampling onto a grid, or a
  // y trace from another group); a double time trace is always a view.
  const bool need_time = (spacing && !minmax) || r.ygroup != r.group;
  const Column tw = need_time ? window_column(r.time, r.i0, r.n) : Column{};

  if (!spacing) {  // the window's samples as they are
    PlotSeries<T> out;
    out.x.push_back(convert<T>(window_column(r.x, r.i0, r.n).v));
    for (std::size_t k = 0; k < r.ys.size(); ++k) out.y.push_back(convert<T>(y_column(r, k, tw).v));
    return out;
  }
  if (minmax) {
    if (!count) return {};  // the reduction needs a point count, a spacing alone is not enough
    if (*count > kMaxPlotPoints) {
      LogW(fmt::format("getPlotData: {} points requested, refused", *count));
      return {};
    }
    return reduce_minmaxavg<T>(r, *count, tw);
  }
  const double span_points = (te - ts) / *spacing;
  if (!(span_points >= 1) || !std::isfinite(span_points)) return {};
  const std::size_t npoints = count ? *count : static_cast<std::size_t>(std::min(span_points, 1e18));
  if (npoints > kMaxPlotPoints) {
    LogW(fmt::format("getPlotData: {} points requested, refused", npoints));
    return {};
  }
  return resample_grid<T>(r, rq, npoints, ts, te, tw);
}

}  // namespace

PlotData get_plot_data(const data::Type_Data& Data, const PlotRequest& rq) { return plot_data<float>(Data, rq); }

PlotData64 get_plot_data64(const data::Type_Data& Data, const PlotRequest& rq) { return plot_data<double>(Data, rq); }

Value plot_data_to_value(const PlotData& pd, bool y_is_list) {
  auto arr = [](const std::vector<float>& v) { return Value(NumArray::from(v)); };
  if (pd.empty()) return Value(List{Value(List{}), Value(List{})});
  Value x;
  if (pd.x.size() == 1) {
    x = arr(pd.x.front());
  } else {
    List xs;
    for (const auto& s : pd.x) xs.push_back(arr(s));
    x = Value(std::move(xs));
  }
  Value y;
  if (y_is_list || pd.y.size() != 1) {
    List ys;
    for (const auto& s : pd.y) ys.push_back(arr(s));
    y = Value(std::move(ys));
  } else {
    y = arr(pd.y.front());
  }
  return Value(List{std::move(x), std::move(y)});
}

}  // namespace mv::store
