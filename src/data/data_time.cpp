/*
 * Maps between sample times and indices of a group and reads trace values at given times.
 * group_time2index guesses an index from the mean spacing and walks to the closest sample,
 * scanning everything when NaN times defeat the walk; the value and segment lookups build on it.
 * uniform_time_grid feeds the creators of time traces and groups, and getAVG_TimeDelta estimates
 * the sample interval.
 */
#include "data/data_time.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "core/syslog.hpp"
#include "data/data_queries.hpp"
#include "geo/interpolation.hpp"

namespace mv::data {

namespace {

// Closest index to t by a linear scan, for time traces holding NaN (the walk relies on
// ordered values); NaN times are skipped.
std::size_t closest_by_scan(const Type_Trace& time, std::size_t L, double t) {
  // Strict < keeps the first of equally close samples; a NaN distance never compares less, so NaN
  // times are passed over and an all-NaN trace gives 0.
  std::size_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < L; ++i) {
    const double d = std::fabs(time.number(i) - t);
    if (d < best_d) best_d = d, best = i;
  }
  return best;
}

}  // namespace

std::optional<std::size_t> group_time2index(const Type_Group& group, double t, std::string_view TIME_TRACE) {
  const Type_Trace* time = group.find(TIME_TRACE);
  if (!time || time->empty() || std::isnan(t)) return std::nullopt;
  const std::size_t n = time->size();
  // The walk stays below the shortest trace length; if that length is 0 while the time trace has
  // samples, the result is 0.
  const std::size_t L = Group_Length(group);
  if (L == 0) return 0;
  const double first = time->number(0);
  // Divides by n rather than n - 1: ten times 0..9 give 0.9.
  const double avg = (time->number(n - 1) - first) / static_cast<double>(n);

  // First guess, clamped in floating point so that huge quotients cannot overflow.
  std::int64_t i = 0;
  if (avg != 0.0) {
    // Example: times 0..9 and t = 4.5 give q = 5; the walk finds d = 0.5 at 5 and d = -0.5 at 4,
    // and returns 5.
    const double q = (t - first) / avg;
    // q is NaN when the first or last time is NaN, which the walk cannot handle.
    if (std::isnan(q)) return closest_by_scan(*time, L, t);
    // Guesses past the end clamp to the last index; guesses at or below -1 return 0 at once, and
    // those in (-1, 0) truncate to 0.
    if (q >= static_cast<double>(L)) i = static_cast<std::int64_t>(L) - 1;
    else if (q <= -1.0) return 0;
    else i = static_cast<std::int64_t>(q);  // truncates toward zero
  }
  if (i >= static_cast<std::int64_t>(L)) i = static_cast<std::int64_t>(L) - 1;

  std::int64_t prev_i = -1;
  double prev_d = 0.0;
  bool has_prev = false;
  // Ordered times end the walk within L steps; NaN times could make it oscillate.
  for (std::size_t step = 0; step <= L + 1; ++step) {
    if (i < 0) return 0;
    if (i >= static_cast<std::int64_t>(L)) return L - 1;
    const double d = time->number(static_cast<std::size_t>(i)) - t;
    // Stops when the distance no longer shrinks; equal signed distances, as with repeated times,
    // let the walk go on.
    if (has_prev && std::fabs(prev_d) <= std::fabs(d) && prev_d != d) return static_cast<std::size_t>(prev_i);
    prev_i = i;
    prev_d = d;
    has_prev = true;
    if (d == 0.0) return static_cast<std::size_t>(i);
    i += d > 0.0 ? -1 : 1;
  }
  return closest_by_scan(*time, L, t);
}

std::optional<std::size_t> group_time2index(const Type_Data& Data, std::string_view GROUP, double t,
                                            std::string_view TIME_TRACE) {
  const Type_Group* g = Data.find(GROUP);
  if (!g) return std::nullopt;
  return group_time2index(*g, t, TIME_TRACE);
}

std::optional<double> group_index2time(const Type_Group& group, std::int64_t i, std::string_view TIME_TRACE) {
  const Type_Trace* time = group.find(TIME_TRACE);
  if (!time) return std::nullopt;
  const std::int64_t n = static_cast<std::int64_t>(time->size());
  // Counts back from the time trace's own size: with 4 times, -1 reads index 3 and -5 is empty.
  if (i < 0) i += n;
  if (i < 0 || i >= n) return std::nullopt;
  return time->number(static_cast<std::size_t>(i));
}

std::optional<double> Group_Index2Time(const Type_Data& Data, std::string_view GROUP, std::int64_t i,
                                       std::string_view TIME_TRACE) {
  const Type_Group* g = Data.find(GROUP);
  if (!g) return std::nullopt;
  return group_index2time(*g, i, TIME_TRACE);
}

Value group_time2value(const Type_Group& group, double t, std::string_view TRACE, std::string_view TIME_TRACE,
                       bool interpolate) {
  const Type_Trace* time = group.find(TIME_TRACE);
  const Type_Trace* trace = group.find(TRACE);
  if (!time || !trace || time->empty()) return {};
  if (!interpolate) {
    const auto i = group_time2index(group, t, TIME_TRACE);
    if (!i || *i >= trace->size()) return {};
    return trace->value(*i);
  }
  // Interpolation accepts numeric or Mixed traces; any other form throws.
  if (!trace->is_numeric() && trace->form() != TraceForm::Mixed)
    throw DataError(fmt::format("group_time2value: trace {} is not numeric", TRACE));
  std::vector<double> ts, vs;
  std::span<const double> tv = time->doubles(ts), vv = trace->doubles(vs);
  const std::size_t n = std::min(tv.size(), vv.size());
  double out = 0.0;
  geo::interp_linear(tv.first(n), vv.first(n), std::span<const double>(&t, 1), std::span<double>(&out, 1));
  return out;
}

Value Group_Time2Value(const Type_Data& Data, std::string_view GROUP, double t, std::string_view TRACE,
                       std::string_view TIME_TRACE, bool interpolate) {
  const Type_Group* g = Data.find(GROUP);
  if (!g) return {};
  return group_time2value(*g, t, TRACE, TIME_TRACE, interpolate);
}

Value Trace_getValue_atTime(const Type_Data& Data, std::string_view GROUP, double t, std::string_view TRACE,
                            std::string_view TIME_TRACE, bool interpolate) {
  return Group_Time2Value(Data, GROUP, t, TRACE, TIME_TRACE, interpolate);
}

std::vector<Value> Trace_getValue_atTime(const Type_Data& Data, std::string_view GROUP, double t, const Names& TRACES,
                                         std::string_view TIME_TRACE, bool interpolate) {
  std::vector<Value> out;
  for (const auto& name : TRACES) out.push_back(Group_Time2Value(Data, GROUP, t, name, TIME_TRACE, interpolate));
  return out;
}

Type_Trace Trace_getValues_TimeSegement(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        double t_start, double t_end, std::string_view TIME_TRACE) {
  // A missing group or trace throws here; an empty index, such as from a missing time trace,
  // throws below.
  const Type_Trace& trace = require_trace(Data, GROUP, TRACE);
  const auto i0 = group_time2index(Data, GROUP, t_start, TIME_TRACE);
  const auto i1 = group_time2index(Data, GROUP, t_end, TIME_TRACE);
  if (!i0 || !i1) throw DataError(fmt::format("Trace_getValues_TimeSegement: no time in {}", GROUP));
  return trace.slice(*i0, *i1);
}

std::vector<Type_Trace> Trace_getValues_TimeSegement(const Type_Data& Data, std::string_view GROUP, const Names& TRACES,
                                                     double t_start, double t_end, std::string_view TIME_TRACE) {
  std::vector<Type_Trace> out;
  for (const auto& name : TRACES)
    out.push_back(Trace_getValues_TimeSegement(Data, GROUP, name, t_start, t_end, TIME_TRACE));
  return out;
}

std::vector<double> uniform_time_grid(double dt, double t_end, double t_start) {
  const double q = (t_end - t_start) / dt;
  // The negated test also rejects a NaN dt; q below 1 means not even one interval fits, so there
  // is no grid.
  if (!(dt > 0.0) || !std::isfinite(q) || q < 1.0) return {};
  const auto n = checked_int<std::size_t>(q).value_or(0);  // integer part; a grid no index reaches is none
  if (n == 0) return {};
  std::vector<double> grid(n);
  if (n == 1) {
    grid[0] = t_start;
    return grid;
  }
  // The spacing is stretched to land on t_end: dt 0.5 over 0..2 gives q = 4 samples at 0, 0.667,
  // 1.333 and 2.
  const double step = (t_end - t_start) / static_cast<double>(n - 1);
  for (std::size_t k = 0; k < n; ++k) grid[k] = static_cast<double>(k) * step + t_start;
  grid[n - 1] = t_end;
  return grid;
}

void Trace_Create_Time(Type_Data& Data, std::string_view GROUP, double dt, double t_end, double t_start,
                       std::string_view TIME_TRACE) {
  // Only the time trace is set; other traces of the group are left as they are and may now differ
  // in length.
  Data[GROUP].set(TIME_TRACE, Type_Trace(uniform_time_grid(dt, t_end, t_start)));
}

void Group_Create_Tstartend(Type_Data& Data, std::string_view GROUP, double dt, double t_end, double t_start,
                            std::string_view TIME_TRACE) {
  Type_Group g;
  // A reversed range still replaces the group, with an empty time trace and an error line.
  if (t_end < t_start) {
    mv::console_line("ERROR - Group_Create_Tstartend: t_start > t_end (maybe switched?)");
    g.set(TIME_TRACE, Type_Trace());
  } else {
    g.set(TIME_TRACE, Type_Trace(uniform_time_grid(dt, t_end, t_start)));
  }
  Data.set(GROUP, std::move(g));
}

bool Group_Create_dt(Type_Data& Data, std::string_view GROUP, double dt) {
  // The grid spans every group with a non-empty default time trace.
  const auto [start, end] = Data_getTimeStartEnd(Data);
  if (!start || !end) {
    LogW(fmt::format("Group_Create_dt: no time range in data set for group {}", GROUP));
    return false;
  }
  Group_Create_Tstartend(Data, GROUP, dt, *end, *start);
  return true;
}

std::optional<double> getAVG_TimeDelta(const Type_Group& group, bool Simple) {
  const Type_Trace* time = group.find(DEFAULT_TIME_TRACE);
  // Uses the shortest trace length, not the time trace's own size.
  const std::size_t n = Group_Length(group);
  if (!time || n == 0) return std::nullopt;
  double r = 0.0;
  if (Simple) {
    // With n = 1 this is 0 / 0, a NaN that the finiteness check turns into an empty result.
    r = (time->number(n - 1) - time->number(0)) / static_cast<double>(n - 1);
  } else {
    // The window leaves out the last interval: n = 1000 averages the 998 differences up to sample
    // 998.
    std::size_t begin = 0, count = n - 1;  // window of samples [begin, begin + count)
    // Large groups use 500 samples from the first quarter on: n = 4000 starts at 1000 and averages
    // 499 differences.
    if (n > 1000) begin = static_cast<std::size_t>(std::floor(0.25 * static_cast<double>(n))), count = 500;
    if (count >= 2) {
      double sum = 0.0;
      for (std::size_t i = begin + 1; i < begin + count; ++i) sum += time->number(i) - time->number(i - 1);
      r = sum / static_cast<double>(count - 1);
    }
  }
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

std::optional<double> getAVG_TimeDelta(const Type_Data& Data, std::string_view GROUP, bool Simple) {
  const Type_Group* g = Data.find(GROUP);
  if (!g) return std::nullopt;
  return getAVG_TimeDelta(*g, Simple);
}

}  // namespace mv::data
