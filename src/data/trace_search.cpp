/*
 * Searches and summarizes one trace of a group. Each public function resolves its group and trace
 * and copies the trace's values with values_of. It maps start and end times to sample indexes with
 * closest, which throws DataError when the group has no time to look up. The searches then scan
 * that copy by index. Only Trace_RemoveAusreisser (with delete_) and Trace_Altitude_Traveled
 * change the group: the first erases samples from every trace, the second stores two new traces.
 */
#include "data/trace_search.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/channel_traces.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/trace_access.hpp"

namespace mv::data {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values come back as a double vector of Group_Length(g) samples, and every search below reads
// this copy rather than the stored trace.
std::vector<double> values_of(const Type_Group& g, std::string_view TRACE, std::string_view op) {
  return trace_vector(trace_or_throw(g, "", TRACE, op), Group_Length(g));
}

// An absent index becomes a DataError that names the calling operation, so callers never handle an
// empty optional.
std::size_t closest(const Type_Group& g, double t, std::string_view op) {
  const auto i = group_time2index(g, t);
  if (!i) throw DataError(fmt::format("{}: group has no time", op));
  return *i;
}

// Next maximum for sign +1, next minimum for sign -1 (values compared as sign * value).
IndexValue find_next(const Type_Group& g, std::string_view TRACE, double t_start, double mindelta, int dir, double sign,
                     std::string_view op) {
  const std::vector<double> v = values_of(g, TRACE, op);
  const std::size_t start = closest(g, t_start, op);
  if (start >= v.size()) throw DataError(fmt::format("{}: trace {} is empty", op, TRACE));
  // Example with sign +1, mindelta 2, v = [1, 3, 5, 4, 2] from index 0: the best climbs to (2, 5);
  // 4 is not 2 below 5, but 2 is, so (2, 5) is returned. With mindelta 0 the first value not above
  // the best ends the walk.
  IndexValue best{start, v[start]};
  const long step = dir < 0 ? -1 : 1;
  // A signed index lets the backward walk reach -1 and stop instead of wrapping. NaN values fail
  // both comparisons and are walked over.
  for (long i = static_cast<long>(start) + step; i >= 0 && i < static_cast<long>(v.size()); i += step) {
    const double x = v[static_cast<std::size_t>(i)];
    if (sign * x > sign * best.value) best = {static_cast<std::size_t>(i), x};
    else if (sign * best.value >= sign * x + mindelta) return best;
  }
  return {start, best.value};
}
}  // namespace

std::optional<std::size_t> Trace_FindFirst(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                           const std::function<bool(double)>& func, std::optional<double> t_start,
                                           std::size_t i_start) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Trace_FindFirst");
  const std::vector<double> v = values_of(g, TRACE, "Trace_FindFirst");
  // i_start is not checked; one at or past the end simply finds nothing.
  const std::size_t start = t_start ? closest(g, *t_start, "Trace_FindFirst") : i_start;
  for (std::size_t i = start; i < v.size(); ++i)
    if (func(v[i])) return i;
  return std::nullopt;
}

std::vector<std::size_t> Trace_FindExtrema(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                           Extremum comparator) {
  const std::vector<double> v = values_of(group_or_throw(Data, GROUP, "Trace_FindExtrema"), TRACE, "Trace_FindExtrema");
  std::vector<std::size_t> out;
  // Starting at 1 and stopping before the last sample means fewer than three samples give no
  // extrema. Plateaus never count: [1, 3, 3, 1] has no maximum. A NaN neighbour also fails the
  // strict comparison.
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    const bool hit =
        comparator == Extremum::Less ? v[i] < v[i - 1] && v[i] < v[i + 1] : v[i] > v[i - 1] && v[i] > v[i + 1];
    if (hit) out.push_back(i);
  }
  return out;
}

TimeValue Trace_Find_CmpFunc(const Type_Group& g, std::string_view TRACE, double t_start, double t_end,
                             const std::function<bool(double, double)>& cmp_func) {
  const std::vector<double> v = values_of(g, TRACE, "Trace_Find_CmpFunc");
  const std::size_t i0 = closest(g, t_start, "Trace_Find_CmpFunc"), i1 = closest(g, t_end, "Trace_Find_CmpFunc");
  if (i0 >= v.size()) throw DataError(fmt::format("Trace_Find_CmpFunc: trace {} is empty", TRACE));
  std::size_t best = i0;
  // The range excludes i1, so when i1 <= i0 + 1 the sample at i0 is the answer. The winner's time
  // is read from the "Time" trace.
  for (std::size_t i = i0 + 1; i < i1; ++i)
    if (cmp_func(v[i], v[best])) best = i;
  return {g.find(DEFAULT_TIME_TRACE)->number(best), v[best]};
}

IndexValue Trace_FindMinimum(const Type_Group& g, std::string_view TRACE, double t_start, double t_end) {
  const std::vector<double> v = values_of(g, TRACE, "Trace_FindMinimum");
  const std::size_t i0 = closest(g, t_start, "Trace_FindMinimum"), i1 = closest(g, t_end, "Trace_FindMinimum");
  if (i0 >= i1) throw DataError(fmt::format("Trace_FindMinimum: empty range of {}", TRACE));
  IndexValue best{i0, v[i0]};
  for (std::size_t i = i0 + 1; i < i1; ++i)
    if (v[i] < best.value) best = {i, v[i]};
  return best;
}

IndexValue Trace_FindNextMaximum(const Type_Group& g, std::string_view TRACE, double t_start, double mindelta,
                                 int dir) {
  return find_next(g, TRACE, t_start, mindelta, dir, 1.0, "Trace_FindNextMaximum");
}

IndexValue Trace_FindNextMinimum(const Type_Group& g, std::string_view TRACE, double t_start, double mindelta,
                                 int dir) {
  return find_next(g, TRACE, t_start, mindelta, dir, -1.0, "Trace_FindNextMinimum");
}

double Trace_getAvg(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                    std::optional<double> t_start, std::optional<double> t_end,
                    const std::function<bool(double, std::size_t)>& func_ignore) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Trace_getAvg");
  const std::vector<double> v = values_of(g, TRACE, "Trace_getAvg");
  const std::size_t i0 = t_start ? closest(g, *t_start, "Trace_getAvg") : 0;
  const std::size_t i1 = t_end ? closest(g, *t_end, "Trace_getAvg") : v.size();
  double sum = 0.0;
  std::size_t count = 0;
  // Example: v = [1, NaN, 3] with no ignore rule sums 4 over 2 counted values, giving 2.
  for (std::size_t i = i0; i < i1 && i < v.size(); ++i) {
    if (!std::isfinite(v[i]) || (func_ignore && !func_ignore(v[i], i))) continue;
    sum += v[i];
    ++count;
  }
  if (count == 0) {
    mv::console_line("Trace_GetAVG: no values were counted - returning nan");
    return kNaN;
  }
  return sum / static_cast<double>(count);
}

std::vector<std::size_t> Trace_RemoveAusreisser(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                                double std_factor, bool delete_) {
  Type_Group& g = group_or_throw(Data, GROUP, "Trace_RemoveAusreisser");
  const std::vector<double> v = values_of(g, TRACE, "Trace_RemoveAusreisser");
  double mean = 0.0;
  for (double x : v) mean += x;
  // An empty trace gives NaN here but reports no indexes. A single NaN value makes mean and band
  // NaN, so every sample then fails the test below and is reported.
  mean /= static_cast<double>(v.size());
  double var = 0.0;
  for (double x : v) var += (x - mean) * (x - mean);
  const double band = std_factor * std::sqrt(var / static_cast<double>(v.size()));
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (!(v[i] > mean - band && v[i] < mean + band)) out.push_back(i);  // NaN compares false
  // out is ascending and unique, as erase_samples requires.
  if (delete_ && !out.empty()) g.erase_samples(out);
  return out;
}

void Trace_Altitude_Traveled(Type_Data& Data, std::string_view GROUP, std::string_view ALTITUDE_TRACE,
                             std::string_view TRACE_RES, double altitude_threshold) {
  Type_Group& g = group_or_throw(Data, GROUP, "Trace_Altitude_Traveled");
  const std::vector<double> alt = values_of(g, ALTITUDE_TRACE, "Trace_Altitude_Traveled");
  std::vector<double> out(alt.size(), 0.0), ref(alt.size());
  // The reference starts at the first altitude, and the first output is always 0. Example with
  // threshold 1 and alt = [100, 100.5, 101.2, 99]: outputs are 0, 0, 1.2, -2.2 and references are
  // 100, 100, 101.2, 99. A NaN first altitude keeps the reference NaN, since no difference then
  // passes the test.
  double r = alt.empty() ? kNaN : alt[0];
  for (std::size_t i = 0; i < alt.size(); ++i) {
    if (i > 0) {
      const double d = alt[i] - r;
      if (std::fabs(d) > altitude_threshold) {
        out[i] = d;
        r = alt[i];
      }
    }
    ref[i] = r;
  }
  store_trace(g, TRACE_TMP2, std::move(ref));
  store_trace(g, TRACE_RES, std::move(out));
}

}  // namespace mv::data
