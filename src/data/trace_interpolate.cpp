/*
 * Resamples one trace at new times, gathering the nearest source samples for order 0 and
 * interpolating numerically for the other orders.
 */
#include "data/trace_interpolate.hpp"

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "geo/interpolation.hpp"

namespace mv::data {

std::optional<Type_Trace> trace_interpolate(const Type_Trace& src, std::span<const double> time,
                                            std::span<const double> time_new, double order) {
  if (!geo::interp_order_supported(order)) return std::nullopt;
  // Only samples that have both a time and a value take part.
  const std::size_t n = std::min(time.size(), src.size());
  if (order == 0) return src.gather(geo::interp_nearest_indices(time.first(n), time_new));
  // Mixed traces get through this check and are read as doubles.
  if (!src.is_numeric() && src.form() != TraceForm::Mixed) {
    mv::console_line(fmt::format("Error interpolation order {} needs a numeric trace", order));
    return std::nullopt;
  }
  std::vector<double> scratch;
  const std::span<const double> y = src.doubles(scratch).first(n);
  auto out = geo::interpolate(time.first(n), y, time_new, order);
  if (!out) return std::nullopt;
  return Type_Trace(std::move(*out));
}

}  // namespace mv::data
