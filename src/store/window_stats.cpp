/*
 * Finds the group, its time trace and the trace, takes both as doubles, and makes one pass over
 * their common length. Every sample whose time lies in the window is counted, and only finite
 * values feed minimum, maximum, mean, first and last.
 */
#include "store/window_stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace mv::store {

Dict trace_window_stats(const data::Type_Data& Data, std::string_view group, std::string_view trace, double t_start,
                        double t_end) {
  Dict out;
  const data::Type_Group* g = Data.find(group);
  if (!g) return out;
  const data::Type_Trace* time = g->find(data::DEFAULT_TIME_TRACE);
  const data::Type_Trace* t = g->find(trace);
  // Equal bounds are allowed and select only the samples at exactly that time.
  if (!time || !t || t_end < t_start) return out;
  std::vector<double> time_scratch;
  std::vector<double> value_scratch;
  const std::span<const double> ts = time->doubles(time_scratch);
  const std::span<const double> vs = t->doubles(value_scratch);
  // Samples beyond the shorter of the two traces are ignored.
  const std::size_t n = std::min(ts.size(), vs.size());
  // A plain scan: times with missing samples cannot break it as a binary search would be.
  std::size_t len = 0;
  std::size_t valid = 0;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  double sum = 0;
  double first = 0;
  double last = 0;
  double t_first = 0;
  double t_last = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Written negated so NaN times fall outside every window.
    if (!(ts[i] >= t_start && ts[i] <= t_end)) continue;
    // Window times include samples with invalid values: times 1, 2, 3 with values 4, NaN, 6 and
    // the window [1.5, 3] give len 2, len_valid 1, first = last = 6, t_start 2 and t_end 3.
    if (len == 0) t_first = ts[i];
    t_last = ts[i];
    ++len;
    const double v = vs[i];
    if (!std::isfinite(v)) continue;
    if (valid == 0) first = v;
    last = v;
    ++valid;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
  }
  // Samples in the window that are all invalid still give an empty answer.
  if (valid == 0) return out;
  out.set("min", lo);
  out.set("max", hi);
  out.set("avg", sum / static_cast<double>(valid));
  out.set("value_first", first);
  out.set("value_last", last);
  out.set("len", static_cast<std::int64_t>(len));
  out.set("len_valid", static_cast<std::int64_t>(valid));
  out.set("t_start", t_first);
  out.set("t_end", t_last);
  return out;
}

}  // namespace mv::store
