/*
 * Copies out time or index ranges of groups and splits groups and whole data sets into halves,
 * leaving the input unchanged except in the functions that store a result back into Data. The
 * time-based functions turn a time into a sample index with group_time2index and then cut every
 * trace at the same indexes through slice_group. Group_Split_byTime builds on Group_Split_byIndex,
 * and Data_Split applies it to every group. Data_Split calls itself once to cut at t_end before
 * cutting at t_start. Data_Crop_FromTo wraps Data_Split for one or more [t_start, t_end) segments.
 */
#include "data/crop_split.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/trace_access.hpp"

namespace mv::data {

namespace {

// Formats an optional bound for warning text, with "None" when the bound is absent.
std::string opt_repr(std::optional<double> v) { return v ? format_double(*v) : std::string("None"); }

// Every trace restricted to samples [b, e).
Type_Group slice_group(const Type_Group& g, std::size_t b, std::size_t e) {
  // Slices each trace at the same [b, e), so the result keeps every trace name even when the range
  // is empty.
  Type_Group out;
  for (const auto& [name, t] : g) out.set(name, t.slice(b, e));
  return out;
}

// Needs the time trace to exist and be non-empty and the group to have length above zero;
// otherwise the crop and split functions return the group whole.
bool has_time(const Type_Group& g, std::string_view TIME_TRACE) {
  const Type_Trace* t = g.find(TIME_TRACE);
  return t && !t->empty() && Group_Length(g) > 0;
}

}  // namespace

Type_Group group_crop_byTime(const Type_Group& g, std::optional<double> t_start, std::optional<double> t_end,
                             std::string_view TIME_TRACE) {
  if (!has_time(g, TIME_TRACE)) return g;
  const auto [ts, te] = group_getTimeStartEnd(g, TIME_TRACE);
  // The segment misses the group when it ends before the first time or starts after the last time.
  // For group times 10..20 with t_end=5, 10 > 5 holds, so the group gives empty traces.
  if ((t_end && *ts > *t_end) || (t_start && *t_start > *te)) {
    LogW(
        fmt::format("group_crop_byTime: time segment does not intersect with group: group=({}, {}) "
                    "segment=({}, {})",
                    format_double(*ts), format_double(*te), opt_repr(t_start), opt_repr(t_end)));
    return slice_group(g, 0, 0);
  }
  const std::size_t n = Group_Length(g);
  // An absent bound, or an index group_time2index cannot give, falls back to the first or last
  // sample.
  const std::size_t i0 = t_start ? group_time2index(g, *t_start, TIME_TRACE).value_or(0) : 0;
  const std::size_t i1 = t_end ? group_time2index(g, *t_end, TIME_TRACE).value_or(n - 1) : n - 1;
  // i1 is included, hence i1+1. The max keeps the end from falling before the start: i0=5 and i1=3
  // give slice(5,5), which is empty.
  return slice_group(g, i0, std::max(i0, i1 + 1));
}

Type_Group group_crop_byTime(const Type_Data& Data, std::string_view GROUP, std::optional<double> t_start,
                             std::optional<double> t_end, std::string_view TIME_TRACE) {
  return group_crop_byTime(group_or_throw(Data, GROUP, "group_crop_byTime"), t_start, t_end, TIME_TRACE);
}

void Group_Crop_byTime(Type_Data& Data, std::string_view GROUP, std::optional<double> t_start,
                       std::optional<double> t_end, std::string_view GROUP_RES, std::string_view TIME_TRACE) {
  Type_Group g = group_crop_byTime(Data, GROUP, t_start, t_end, TIME_TRACE);
  // An empty GROUP_RES overwrites the source group in place.
  Data.set(GROUP_RES.empty() ? GROUP : GROUP_RES, std::move(g));
}

void Group_Crop_byIndex(Type_Data& Data, std::string_view GROUP, std::int64_t i_start,
                        std::optional<std::int64_t> i_end, std::string_view GROUP_RES) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Group_Crop_byIndex");
  const auto n = static_cast<std::int64_t>(Group_Length(g));
  // Negative indexes count from the end, and the result is clamped to [0, n]. With n=10, -3 gives
  // 7, -15 gives 0 and 12 gives 10.
  auto norm = [n](std::int64_t i) { return std::clamp(i < 0 ? i + n : i, std::int64_t{0}, n); };
  const std::int64_t b = norm(i_start);
  // i_end is inclusive and capped at n. With n=10, i_end=-1 normalises to 9 and gives e=10, the
  // same as no i_end.
  const std::int64_t e = i_end ? std::min(norm(*i_end) + 1, n) : n;
  Type_Group out = slice_group(g, static_cast<std::size_t>(b), static_cast<std::size_t>(std::max(b, e)));
  Data.set(GROUP_RES.empty() ? GROUP : GROUP_RES, std::move(out));
}

std::pair<Type_Trace, Type_Trace> Trace_Split_byIndex(const Type_Data& Data, std::string_view GROUP,
                                                      std::string_view TRACE, std::int64_t i_split) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Trace_Split_byIndex");
  const Type_Trace& t = trace_or_throw(g, GROUP, TRACE, "Trace_Split_byIndex");
  // The trace is copied as doubles. k is clamped to [0, size], so i_split=7 on 5 samples gives
  // (all, empty).
  const std::vector<double> v = trace_vector(t, t.size());
  const std::size_t k =
      static_cast<std::size_t>(std::clamp<std::int64_t>(i_split, 0, static_cast<std::int64_t>(v.size())));
  return {Type_Trace(std::vector<double>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k))),
          Type_Trace(std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(k), v.end()))};
}

std::pair<Type_Group, Type_Group> Group_Split_byIndex(const Type_Group& g, std::int64_t i_split) {
  const auto n = static_cast<std::int64_t>(Group_Length(g));
  // Both edge cases return a group with no traces at all, unlike a middle split, which keeps every
  // trace name in both halves.
  if (i_split == n) return {g, Type_Group{}};
  if (i_split <= 0) return {Type_Group{}, g};
  std::pair<Type_Group, Type_Group> out;
  const auto k = static_cast<std::size_t>(i_split);
  for (const auto& [name, t] : g) {
    out.first.set(name, t.slice(0, k));
    out.second.set(name, t.slice(k, t.size()));
  }
  return out;
}

std::pair<Type_Group, Type_Group> Group_Split_byIndex(const Type_Data& Data, std::string_view GROUP,
                                                      std::int64_t i_split) {
  return Group_Split_byIndex(group_or_throw(Data, GROUP, "Group_Split_byIndex"), i_split);
}

std::pair<Type_Group, Type_Group> Group_Split_byTime(const Type_Group& g, double t_split, std::string_view TIME_TRACE) {
  if (!has_time(g, TIME_TRACE)) return {g, g};
  const Type_Trace& time = *g.find(TIME_TRACE);
  const std::size_t n = Group_Length(g);
  std::size_t i = group_time2index(g, t_split, TIME_TRACE).value_or(0);
  // When the returned sample is still earlier than t_split, moving one step on makes t_split's own
  // sample start the second half. With times 0,1,2,3 and t_split=1.5, an index of 1 (time 1 < 1.5)
  // becomes 2, giving halves {0,1} and {2,3}.
  if (i < n && time.number(i) < t_split) ++i;
  return Group_Split_byIndex(g, static_cast<std::int64_t>(i));
}

std::pair<Type_Group, Type_Group> Group_Split_byTime(const Type_Data& Data, std::string_view GROUP, double t_split,
                                                     std::string_view TIME_TRACE) {
  return Group_Split_byTime(group_or_throw(Data, GROUP, "Group_Split_byTime"), t_split, TIME_TRACE);
}

DataSplit Data_Split(const Type_Data& Data, double t_start, std::optional<double> t_end, bool TimeZero,
                     bool RemoveEmptyGroups, std::string_view TIME_TRACE) {
  DataSplit out;
  // A t_end not later than t_start is ignored, and the call does a plain split at t_start.
  const bool segment = t_end && *t_end > t_start;
  Type_Data head;
  // The inner call keeps only samples with time < t_end, without zeroing or dropping groups.
  // Splitting that at t_start below makes after the segment [t_start, t_end).
  if (segment) head = Data_Split(Data, *t_end, std::nullopt, false, false, TIME_TRACE).before;
  const Type_Data& src = segment ? head : Data;
  for (const auto& [name, g] : src) {
    auto [before, after] = Group_Split_byTime(g, t_start, TIME_TRACE);
    if (TimeZero) {
      // Only the second half's time is shifted, so it starts near zero. A double trace is changed
      // in place; another numeric form is rebuilt as doubles; a non-numeric time is left
      // unchanged.
      if (Type_Trace* t = after.find(TIME_TRACE); t && t->form() == TraceForm::F64) {
        for (double& x : t->f64_inplace()) x -= t_start;
      } else if (t && t->is_numeric()) {
        std::vector<double> v = t->to_doubles();
        for (double& x : v) x -= t_start;
        *t = Type_Trace(std::move(v));
      }
    }
    // Without RemoveEmptyGroups every group appears in both halves, even when a half has length 0.
    if (!RemoveEmptyGroups || Group_Length(before) > 0) out.before.set(name, std::move(before));
    if (!RemoveEmptyGroups || Group_Length(after) > 0) out.after.set(name, std::move(after));
  }
  if (segment) {
    // In segment mode the part before t_start is not returned, and the samples from t_end on were
    // already dropped by the inner call.
    out.before = Type_Data{};
    out.is_segment = true;
  }
  return out;
}

std::optional<Type_Data> Data_Crop_FromTo(const Type_Data& Data, std::pair<double, double> TimeSegment, bool Zero_Time,
                                          std::string_view TIME_TRACE) {
  const auto [t_start, t_end] = TimeSegment;
  // Written as a negation so that a NaN bound is also rejected.
  if (!(t_end > t_start)) {
    LogW(fmt::format("Data_Crop_FromTo: Error with t_end={} > t_start={}", format_double(t_end),
                     format_double(t_start)));
    return std::nullopt;
  }
  return std::move(Data_Split(Data, t_start, t_end, Zero_Time, false, TIME_TRACE).after);
}

std::vector<std::optional<Type_Data>> Data_Crop_FromTo(const Type_Data& Data,
                                                       const std::vector<std::pair<double, double>>& TimeSegments,
                                                       bool Zero_Time, std::string_view TIME_TRACE) {
  std::vector<std::optional<Type_Data>> out;
  out.reserve(TimeSegments.size());
  // Gives one entry per segment in input order, with nullopt where a segment was rejected.
  for (const auto& seg : TimeSegments) out.push_back(Data_Crop_FromTo(Data, seg, Zero_Time, TIME_TRACE));
  return out;
}

}  // namespace mv::data
