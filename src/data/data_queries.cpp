/*
 * Answers read-only questions about a data set: lengths, time ranges, names, existence, copied
 * values, numeric reductions and samples at an index. require_group and require_trace are the
 * throwing lookups the strict queries use, while the lenient ones call find and return empty
 * results. Min, max and average all go through one reduce helper, which either propagates NaN or
 * counts only finite samples. DatasetRange keeps pointers into a group and builds a sample mapping
 * only when indexed.
 */
#include "data/data_queries.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"

namespace mv::data {

namespace {
// Returned for the average of an empty trace and for any strict reduction that meets a NaN sample.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool listed(const Names& names, std::string_view n) { return std::find(names.begin(), names.end(), n) != names.end(); }

// Accepts numeric and Mixed traces and throws DataError for any other form; a missing group or
// trace already throws inside require_trace.
const Type_Trace& numeric_trace(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  const Type_Trace& t = require_trace(Data, GROUP, TRACE);
  if (!t.is_numeric() && t.form() != TraceForm::Mixed)
    throw DataError(fmt::format("Trace {}/{} is not numeric", GROUP, TRACE));
  return t;
}

enum class Reduce { Min, Max, Avg };

std::optional<double> reduce(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE, Reduce op,
                             bool tolerate_none) {
  const Type_Trace& t = numeric_trace(Data, GROUP, TRACE);
  std::vector<double> scratch;
  // scratch is handed to doubles as backing storage and is declared first, so it outlives the span
  // v.
  const std::span<const double> v = t.doubles(scratch);
  if (!tolerate_none) {
    if (v.empty()) {
      // Strict mode on an empty trace: the average is NaN, while min and max throw.
      if (op == Reduce::Avg) return kNaN;
      throw DataError(fmt::format("Trace {}/{} is empty", GROUP, TRACE));
    }
    // std::min and std::max keep acc when NaN is compared, so NaN is tracked separately: {3, NaN,
    // 1} gives min 1 in the loop, and has_nan turns the result into NaN.
    double acc = op == Reduce::Avg ? 0.0 : v[0];
    bool has_nan = false;
    for (double x : v) {
      has_nan |= std::isnan(x);
      if (op == Reduce::Min) acc = std::min(acc, x);
      else if (op == Reduce::Max) acc = std::max(acc, x);
      else acc += x;
    }
    if (has_nan) return kNaN;
    return op == Reduce::Avg ? acc / static_cast<double>(v.size()) : acc;
  }
  // Tolerant mode starts from each operation's identity and skips non-finite samples, so NaN and
  // both infinities are ignored: {NaN, 2, 4} averages to 3 over a count of 2.
  double acc = op == Reduce::Min ? std::numeric_limits<double>::infinity()
                                 : (op == Reduce::Max ? -std::numeric_limits<double>::infinity() : 0.0);
  std::size_t count = 0;
  for (double x : v) {
    if (!std::isfinite(x)) continue;
    ++count;
    if (op == Reduce::Min) acc = std::min(acc, x);
    else if (op == Reduce::Max) acc = std::max(acc, x);
    else acc += x;
  }
  if (count == 0) return std::nullopt;
  return op == Reduce::Avg ? acc / static_cast<double>(count) : acc;
}
}  // namespace

const Type_Group& require_group(const Type_Data& Data, std::string_view GROUP) {
  const Type_Group* g = Data.find(GROUP);
  if (!g) throw DataError(fmt::format("Group {} not found", GROUP));
  return *g;
}

const Type_Trace& require_trace(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  const Type_Trace* t = require_group(Data, GROUP).find(TRACE);
  if (!t) throw DataError(fmt::format("Trace {}/{} not found", GROUP, TRACE));
  return *t;
}

// The shortest trace wins: traces of 10 and 7 samples give 7, so every index below the result is
// valid in every trace.
std::size_t Group_Length(const Type_Group& group) {
  if (group.empty()) return 0;
  std::size_t n = std::numeric_limits<std::size_t>::max();
  for (const auto& [name, trace] : group) n = std::min(n, trace.size());
  return n;
}

std::size_t Group_Length(const Type_Data& Data, std::string_view GROUP) {
  const Type_Group* g = Data.find(GROUP);
  if (!g) {
    // An empty data set gives 0 without a warning; only a non-empty one logs the missing group.
    if (!Data.empty()) LogW(fmt::format("Group_Length: Group {} not found in Data", GROUP));
    return 0;
  }
  return Group_Length(*g);
}

// Takes the last sample minus the first, not the extremes; a missing group or trace gives an empty
// result, while an empty time trace throws.
std::optional<double> Group_Duration(const Type_Data& Data, std::string_view GROUP, std::string_view TIME_TRACE) {
  const Type_Group* g = Data.find(GROUP);
  if (!g) return std::nullopt;
  const Type_Trace* t = g->find(TIME_TRACE);
  if (!t) return std::nullopt;
  if (t->empty()) throw DataError(fmt::format("Group_Duration: time trace of {} is empty", GROUP));
  return t->number(t->size() - 1) - t->number(0);
}

TimeRange group_getTimeStartEnd(const Type_Group& group, std::string_view TIME_TRACE) {
  const Type_Trace* t = group.find(TIME_TRACE);
  if (!t || t->empty()) return {};
  return {t->number(0), t->number(t->size() - 1)};
}

TimeRange Group_getTimeStartEnd(const Type_Data& Data, std::string_view GROUP, std::string_view TIME_TRACE) {
  const Type_Group* g = Data.find(GROUP);
  if (!g) return {};
  return group_getTimeStartEnd(*g, TIME_TRACE);
}

std::pair<Value, Value> Trace_getValueStartEnd(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  const Type_Group* g = Data.find(GROUP);
  const Type_Trace* t = g ? g->find(TRACE) : nullptr;
  if (!t || t->empty()) return {};
  return {t->value(0), t->value(t->size() - 1)};
}

TimeRange Data_getTimeStartEnd(const Type_Data& Data) {
  std::optional<double> start, end;
  for (const auto& [name, group] : Data) {
    const auto [s, e] = group_getTimeStartEnd(group, DEFAULT_TIME_TRACE);
    // group_getTimeStartEnd fills both ends or neither, and a span of exactly 0..0 is skipped like
    // no time. Example: groups spanning 2..8 and 5..12 give 2..12.
    if (!s || !e || (*s == 0.0 && *e == 0.0)) continue;
    if (!start || *s < *start) start = s;
    if (!end || *e > *end) end = e;
  }
  return {start, end};
}

std::optional<double> Data_getTotalDuration(const Type_Data& Data) {
  const auto [s, e] = Data_getTimeStartEnd(Data);
  if (!s || !e) return std::nullopt;
  return *e - *s;
}

std::vector<std::string> Data_getAllGroupNames(const Type_Data& Data) { return Data.keys(); }

std::vector<std::string> Group_getAllTraceNames(const Type_Group& group, std::string_view TIME_TRACE) {
  return Group_getTraceNames(group, Names{std::string(TIME_TRACE)});
}

std::vector<std::string> Group_getAllTraceNames(const Type_Data& Data, std::string_view GROUP,
                                                std::string_view TIME_TRACE) {
  return Group_getAllTraceNames(require_group(Data, GROUP), TIME_TRACE);
}

std::vector<std::string> Group_getTraceNames(const Type_Group& group, const Names& excepted_TRACES) {
  std::vector<std::string> out;
  for (const auto& [name, trace] : group)
    if (!listed(excepted_TRACES, name)) out.push_back(name);
  return out;
}

std::vector<std::string> Group_getTraceNames(const Type_Data& Data, std::string_view GROUP,
                                             const Names& excepted_TRACES) {
  return Group_getTraceNames(require_group(Data, GROUP), excepted_TRACES);
}

bool Group_Exists(const Type_Data& Data, std::string_view GROUP) { return Data.contains(GROUP); }

bool Group_Exists(const Type_Data& Data, const Names& GROUPS) {
  // all_of is true for an empty list, so an empty GROUPS counts as all existing.
  return std::all_of(GROUPS.begin(), GROUPS.end(), [&](const std::string& g) { return Data.contains(g); });
}

bool Trace_Exists(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  const Type_Group* g = Data.find(GROUP);
  return g && g->contains(TRACE);
}

bool Trace_Exists(const Type_Data& Data, std::string_view GROUP, const Names& TRACES) {
  const Type_Group* g = Data.find(GROUP);
  // A missing group is false even for an empty TRACES list; an existing group with an empty list
  // is true.
  return g && std::all_of(TRACES.begin(), TRACES.end(), [&](const std::string& t) { return g->contains(t); });
}

Type_Trace Trace_getValues(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  const Type_Group* g = Data.find(GROUP);
  const Type_Trace* t = g ? g->find(TRACE) : nullptr;
  // A missing group or trace gives a fresh growable trace; a found one is copied. Both are marked
  // growable.
  Type_Trace out = t ? *t : Type_Trace::growable();
  out.set_growable(true);
  return out;
}

std::vector<Type_Trace> Trace_getValues(const Type_Data& Data, std::string_view GROUP, const Names& TRACES) {
  std::vector<Type_Trace> out;
  for (const auto& name : TRACES) {
    // Unlike the single-name form, a missing name throws here through require_trace.
    out.push_back(require_trace(Data, GROUP, name));
    out.back().set_growable(true);
  }
  return out;
}

std::optional<double> Trace_getMinValue(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        bool tolerate_none) {
  return reduce(Data, GROUP, TRACE, Reduce::Min, tolerate_none);
}

std::optional<double> Trace_getMaxValue(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        bool tolerate_none) {
  return reduce(Data, GROUP, TRACE, Reduce::Max, tolerate_none);
}

std::optional<double> Trace_getAvgValue(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        bool tolerate_none) {
  return reduce(Data, GROUP, TRACE, Reduce::Avg, tolerate_none);
}

MinAvgMax Trace_getMinAvgMag(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                             bool tolerate_none) {
  // Each reduce call converts the trace again. An empty trace gives all three empty; a trace with
  // no finite sample gives empty min and max with avg 0.0.
  if (tolerate_none) {
    if (numeric_trace(Data, GROUP, TRACE).empty()) return {};
    const auto mn = reduce(Data, GROUP, TRACE, Reduce::Min, true);
    if (!mn) return {std::nullopt, 0.0, std::nullopt};
    return {mn, reduce(Data, GROUP, TRACE, Reduce::Avg, true), reduce(Data, GROUP, TRACE, Reduce::Max, true)};
  }
  // A braced list evaluates left to right, so on an empty trace the min reduction throws before
  // avg runs.
  return {reduce(Data, GROUP, TRACE, Reduce::Min, false), reduce(Data, GROUP, TRACE, Reduce::Avg, false),
          reduce(Data, GROUP, TRACE, Reduce::Max, false)};
}

Dict Trace_getSample_atIndex(const Type_Data& Data, std::string_view GROUP, std::int64_t index) {
  const Type_Group& g = require_group(Data, GROUP);
  const std::int64_t n = static_cast<std::int64_t>(Group_Length(g));
  // Negative indices count back from the shortest trace's length: with n = 5, -1 becomes 4, and -6
  // becomes -1, which throws.
  const std::int64_t i = index < 0 ? index + n : index;
  if (i < 0 || i >= n) throw DataError(fmt::format("Trace_getSample_atIndex: index {} outside {}", index, GROUP));
  Dict sample;
  for (const auto& [name, trace] : g) sample.set(name, trace.value(static_cast<std::size_t>(i)));
  return sample;
}

DatasetRange::DatasetRange(const Type_Group* group, const Names& only) {
  if (!group) return;
  n_ = Group_Length(*group);
  // Stores pointers into the group, so the group must outlive the range and keep its traces in
  // place; names in only that the group lacks are ignored.
  for (const auto& [name, trace] : *group)
    if (only.empty() || listed(only, name)) traces_.emplace_back(name, &trace);
}

// Callers keep i below size(), the group's shortest trace length, so every selected trace holds
// index i.
Dict DatasetRange::operator[](std::size_t i) const {
  Dict sample;
  sample.reserve(traces_.size());
  for (const auto& [name, trace] : traces_) sample.set(name, trace->value(i));
  return sample;
}

DatasetRange Group_getDatasets(const Type_Data& Data, std::string_view GROUP, const Names& only_Traces) {
  return DatasetRange(&require_group(Data, GROUP), only_Traces);
}

}  // namespace mv::data
