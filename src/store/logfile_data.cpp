/*
 * Holds one named data set behind a shared pointer and answers queries on it. The constructors and
 * setData either share a caller's set or deep-copy it, and turn a null pointer into an empty set.
 * clearData and addData swap in a fresh set, so other holders of the old pointer keep the old
 * data. Time_Shift and Time_Zero edit the held set in place, and every sharer sees that edit.
 * Queries look up the group, then the trace, and give null, an empty Dict or a null Value when
 * either is missing.
 */
#include "store/logfile_data.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/data_join.hpp"
#include "data/data_queries.hpp"
#include "data/resample.hpp"
#include "data/time_shift.hpp"

namespace mv::store {

namespace {

Value trace_to_list(const data::Type_Trace& t) {
  List out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) out.push_back(t.value(i));
  return Value(std::move(out));
}

void put_time_span(Dict& d, std::optional<double> ts, std::optional<double> te) {
  // A span needs both ends; with either end missing, no key is written.
  if (!ts || !te) return;
  d.set("t_start", *ts);
  d.set("t_end", *te);
  d.set("duration", *te - *ts);
}

}  // namespace

LogFileData::LogFileData(std::shared_ptr<data::Type_Data> data, bool deep_copy, std::string name)
    : name_(std::move(name)) {
  setData(std::move(data), deep_copy);
}

LogFileData::LogFileData(data::Type_Data data, std::string name) : name_(std::move(name)) { setData(std::move(data)); }

void LogFileData::setData(std::shared_ptr<data::Type_Data> data, bool deep_copy) {
  if (!data) data = std::make_shared<data::Type_Data>();
  // With deep_copy the caller's set is copied, so later edits made here do not reach it.
  Data = deep_copy ? std::make_shared<data::Type_Data>(*data) : std::move(data);
}

void LogFileData::setData(data::Type_Data data) { Data = std::make_shared<data::Type_Data>(std::move(data)); }

std::shared_ptr<data::Type_Data> LogFileData::getData(bool deep_copy) const {
  // Without deep_copy the caller shares the set, so a Time_Shift here moves its times too.
  return deep_copy ? std::make_shared<data::Type_Data>(*Data) : Data;
}

void LogFileData::clearData() { Data = std::make_shared<data::Type_Data>(); }

void LogFileData::addData(const data::Type_Data& data) {
  // Data_Join builds a new set from the held one and data, and the old set is left as it was.
  Data = std::make_shared<data::Type_Data>(data::Data_Join(*Data, data, true));
}

Dict LogFileData::getDataStructure() const {
  Dict out;
  for (const auto& [gname, group] : *Data) {
    List names;
    for (const auto& entry : group) names.emplace_back(entry.first);
    out.append(gname, Value(std::move(names)));
  }
  return out;
}

bool LogFileData::hasGroup(std::string_view group) const { return Data->contains(group); }

bool LogFileData::hasTrace(std::string_view group, std::string_view trace) const {
  return getTrace(group, trace) != nullptr;
}

const data::Type_Trace* LogFileData::getTrace(std::string_view group, std::string_view trace) const {
  const data::Type_Group* g = Data->find(group);
  return g ? g->find(trace) : nullptr;
}

std::vector<const data::Type_Trace*> LogFileData::getTrace(std::string_view group, const data::Names& traces) const {
  std::vector<const data::Type_Trace*> out;
  for (const auto& t : traces) out.push_back(getTrace(group, t));
  return out;
}

Value LogFileData::getValues_byTimestamps(std::span<const double> times, std::string_view group, std::string_view trace,
                                          std::string_view time_trace, int sample_mode) const {
  if (!hasTrace(group, trace)) {
    Log(fmt::format("getValues_byTimestamps: Group or Trace not found {}::{}", group, trace));
    return {};
  }
  // The nearest mode samples with order 0, and every other mode with order 1.
  const double order = sample_mode == SAMPLE_MODE_NEAREST ? 0 : 1;
  return trace_to_list(data::Trace_getValues_byTimestamps(*Data, group, trace, times, time_trace, order));
}

Value LogFileData::getValues_byTimestamps(std::span<const double> times, std::string_view group,
                                          const data::Names& traces, std::string_view time_trace,
                                          int sample_mode) const {
  List out;
  for (const auto& t : traces) {
    Value v = getValues_byTimestamps(times, group, t, time_trace, sample_mode);
    // One missing trace makes the whole result null rather than a shorter list.
    if (v.is_null()) return {};
    out.push_back(std::move(v));
  }
  return Value(std::move(out));
}

void LogFileData::Time_Shift(double dt) { data::Data_TimeShift(*Data, dt); }

void LogFileData::Time_Zero() {
  const auto [ts, te] = data::Data_getTimeStartEnd(*Data);
  // Without a start time, as in an empty set, the times stay as they are. A start of 12.5 shifts
  // every time by -12.5.
  if (ts) data::Data_TimeShift(*Data, -*ts);
}

Dict LogFileData::getDataStats() const {
  Dict out;
  if (Data->empty()) return out;
  List groups;
  for (const auto& entry : *Data) groups.emplace_back(entry.first);
  out.set("groups", Value(std::move(groups)));
  const auto [ts, te] = data::Data_getTimeStartEnd(*Data);
  put_time_span(out, ts, te);
  return out;
}

Dict LogFileData::getGroupStats(std::string_view group) const {
  Dict out;
  const data::Type_Group* g = Data->find(group);
  if (!g || g->empty()) return out;
  // len counts the group's traces, not its samples.
  out.set("len", static_cast<std::int64_t>(g->size()));
  if (const data::Type_Trace* t = g->find(data::DEFAULT_TIME_TRACE); t && !t->empty())
    put_time_span(out, t->number(0), t->number(t->size() - 1));
  return out;
}

Dict LogFileData::getTraceStats(std::string_view group, std::string_view trace) const {
  Dict out;
  const data::Type_Trace* t = getTrace(group, trace);
  if (!t || t->empty()) return out;
  std::vector<double> scratch;
  // doubles() is given a local buffer, and that buffer stays alive while v is read.
  const std::span<const double> v = t->doubles(scratch);
  // Plain reductions: a NaN sample makes minimum, mean and maximum NaN.
  double lo = v[0], hi = v[0], sum = 0;
  // std::min and std::max pass over a NaN depending on its position (min(1, NaN) is 1), so a
  // separate flag forces NaN. The sum needs no flag, because one NaN already makes it NaN.
  bool has_nan = false;
  for (const double x : v) {
    has_nan |= std::isnan(x);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    sum += x;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  out.set("max", has_nan ? nan : hi);
  out.set("min", has_nan ? nan : lo);
  out.set("avg", sum / static_cast<double>(v.size()));
  // First and last are taken with value(), not from the double view.
  out.set("value_first", t->value(0));
  out.set("value_last", t->value(t->size() - 1));
  out.set("len", static_cast<std::int64_t>(t->size()));
  return out;
}

}  // namespace mv::store
