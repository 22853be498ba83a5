/*
 * Helpers the navigation steps use to read traces of other groups, resample them onto the
 * navigation grid, store results and pick valid values. A missing group or trace gives NaN or
 * empty results instead of an error.
 */
#include "processing/nav_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/trace_access.hpp"
#include "geo/interpolation.hpp"

namespace mv::processing {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

bool nav_grid_span_ok(double t_start, double t_end) {
  constexpr double kMaxSpan = 24.0 * 3600.0;
  // At least two NAV_DT steps are needed: a 0.04 s span fails, 0.05 s passes.
  if (!std::isfinite(t_start) || !std::isfinite(t_end) || t_end - t_start < 2 * NAV_DT) return false;
  if (t_end - t_start > kMaxSpan) {
    console_line(fmt::format("Process_Nav: time span {} s to {} s too long for the navigation grid", t_start, t_end));
    return false;
  }
  return true;
}

bool nav_has(const data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  const data::Type_Group* g = Data.find(GROUP);
  return g && g->contains(TRACE);
}

std::vector<double> nav_trace(const data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  const data::Type_Group* g = Data.find(GROUP);
  const data::Type_Trace* tr = g ? g->find(TRACE) : nullptr;
  return tr ? tr->to_doubles() : std::vector<double>{};
}

std::vector<double> nav_sample(const data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                               std::span<const double> t, double order) {
  const data::Type_Group* g = Data.find(GROUP);
  const data::Type_Trace* tt = g ? g->find(data::DEFAULT_TIME_TRACE) : nullptr;
  const data::Type_Trace* tr = g ? g->find(TRACE) : nullptr;
  // A trace whose length differs from the time trace is treated like a missing one.
  if (!tt || !tr || tt->empty() || tr->size() != tt->size()) return std::vector<double>(t.size(), kNaN);
  std::vector<double> xs, ys;
  const std::span<const double> x = tt->doubles(xs), y = tr->doubles(ys);
  // Order 0 takes the nearest sample and skips the same-grid shortcut.
  if (order == 0) return geo::interp_nearest(x, y, t);
  // Onto the same time grid: the samples themselves, whatever the order.
  if (x.size() == t.size() && std::equal(x.begin(), x.end(), t.begin())) return {y.begin(), y.end()};
  // Without invalid samples the tolerant order is plain linear interpolation.
  if (order == 0.5 && !std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); }))
    return geo::interp_linear_tolerant(x, y, t);
  // Order 1, order 0.5 with all samples finite, and any other order value all end in plain linear
  // interpolation.
  return geo::interp_linear(x, y, t);
}

void nav_store(data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::vector<double> values) {
  data::store_trace(*Data.find(GROUP), TRACE, std::move(values));
}

double nav_first_valid(std::span<const double> v) {
  for (double x : v)
    if (std::isfinite(x)) return x;
  return kNaN;
}

std::vector<double> nav_minus_first(std::vector<double> v) {
  const double first = nav_first_valid(v);
  // When no value is valid, first is NaN and every element becomes NaN.
  for (double& x : v) x -= first;
  return v;
}

std::vector<double> nav_valid_or(std::span<const double> a, std::span<const double> b) {
  std::vector<double> out(a.size());
  // Positions past the end of b give NaN.
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = std::isfinite(a[i]) ? a[i] : (i < b.size() ? b[i] : kNaN);
  return out;
}

}  // namespace mv::processing
