#include "exports/csv_export.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "data/channel_units.hpp"
#include "data/trace_interpolate.hpp"

namespace mv::exports {

namespace {

using data::Type_Data;
using data::Type_Trace;

constexpr std::string_view kTime = data::DEFAULT_TIME_TRACE;
// Linear, tolerant of invalid samples: a gap stays a gap instead of smearing into neighbours.
constexpr double kOrder = 0.5;

// The group's "Time" as doubles; nothing for a missing group, time or a non-numeric time.
std::optional<std::vector<double>> time_of(const Type_Data& Data, std::string_view group) {
  const auto* g = Data.find(group);
  const Type_Trace* t = g ? g->find(kTime) : nullptr;
  if (!t || !t->is_numeric()) return std::nullopt;
  return t->to_doubles();
}

// First and last valid time of the group's "Time".
std::optional<std::pair<double, double>> span_of(const std::vector<double>& t) {
  auto first = std::find_if(t.begin(), t.end(), [](double v) { return std::isfinite(v); });
  auto last = std::find_if(t.rbegin(), t.rend(), [](double v) { return std::isfinite(v); });
  if (first == t.end()) return std::nullopt;
  return std::make_pair(*first, *last);
}

void append_number(fmt::memory_buffer& out, double v) {
  // Shortest text that reads back to the same double; "." whatever the locale.
  if (std::isfinite(v)) fmt::format_to(std::back_inserter(out), "{}", v);
}

}  // namespace

std::optional<CsvTraceRef> CSV_Parse_TraceRef(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= text.size()) return std::nullopt;
  return CsvTraceRef{std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

std::optional<std::vector<CsvTraceRef>> CSV_Parse_TraceList(std::string_view text) {
  std::vector<CsvTraceRef> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t comma = std::min(text.find(',', pos), text.size());
    auto ref = CSV_Parse_TraceRef(text.substr(pos, comma - pos));
    if (!ref) return std::nullopt;
    out.push_back(std::move(*ref));
    pos = comma + 1;
  }
  return out;
}

std::string CSV_Quote(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string CSV_Column_Title(const CsvTraceRef& ref) {
  const auto unit = data::trace_unit(ref.trace);
  if (!unit || unit->empty()) return fmt::format("{}/{}", ref.group, ref.trace);
  return fmt::format("{}/{} [{}]", ref.group, ref.trace, *unit);
}

std::vector<double> CSV_Time_Base(const Type_Data& Data, const CsvOptions& opt, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::vector<double>{};
  };
  if (opt.t_start && opt.t_end && !(*opt.t_end >= *opt.t_start)) return fail("empty time window");
  if (!opt.dt) {
    const std::string& group = !opt.time_group.empty() ? opt.time_group
                               : !opt.traces.empty()   ? opt.traces.front().group
                                                       : opt.time_group;
    const auto t = time_of(Data, group);
    if (!t) return fail(fmt::format("no time trace in group '{}'", group));
    std::vector<double> rows;
    const double lo = opt.t_start.value_or(-INFINITY);
    const double hi = opt.t_end.value_or(INFINITY);
    std::copy_if(t->begin(), t->end(), std::back_inserter(rows),
                 [&](double v) { return std::isfinite(v) && v >= lo && v <= hi; });
    return rows;
  }
  const double dt = *opt.dt;
  if (!(std::isfinite(dt) && dt > 0)) return fail("the time step must be a positive number");
  // The grid covers the traces' own span unless a window is given.
  double lo = HUGE_VAL;
  double hi = -HUGE_VAL;
  for (const auto& ref : opt.traces) {
    const auto t = time_of(Data, ref.group);
    if (!t) return fail(fmt::format("no time trace in group '{}'", ref.group));
    if (auto s = span_of(*t)) {
      lo = std::min(lo, s->first);
      hi = std::max(hi, s->second);
    }
  }
  lo = opt.t_start.value_or(lo);
  hi = opt.t_end.value_or(hi);
  if (!(std::isfinite(lo) && std::isfinite(hi) && hi >= lo)) return fail("empty time window");
  // Rows at exact steps from the window's start: start + i * dt up to the end (within a
  // rounding tolerance, so 0..10 in steps of 0.1 ends at 10).
  const double steps = std::floor((hi - lo) / dt + 1e-9);
  if (steps + 1 > static_cast<double>(CSV_MAX_ROWS))
    return fail(fmt::format("more than {} rows; choose a larger time step or a shorter window", CSV_MAX_ROWS));
  std::vector<double> rows(static_cast<std::size_t>(steps) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = lo + static_cast<double>(i) * dt;
  return rows;
}

std::optional<std::size_t> CSV_Write_FromData(const Type_Data& Data, const CsvOptions& opt,
                                              const std::function<void(std::string_view)>& write, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::size_t> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (opt.traces.empty()) return fail("no traces chosen");
  // Every trace is checked before anything is computed.
  for (const auto& ref : opt.traces) {
    const auto* g = Data.find(ref.group);
    const Type_Trace* tr = g ? g->find(ref.trace) : nullptr;
    if (!tr) return fail(fmt::format("Group or Trace not found {}::{}", ref.group, ref.trace));
    if (!tr->is_numeric()) return fail(fmt::format("not a numeric trace {}::{}", ref.group, ref.trace));
    if (!time_of(Data, ref.group)) return fail(fmt::format("no time trace in group '{}'", ref.group));
  }
  std::string why;
  const std::vector<double> rows = CSV_Time_Base(Data, opt, &why);
  if (rows.empty() && !why.empty()) return fail(why);

  // One column per trace on the rows' times; times outside the trace's own span stay empty
  // rather than repeating its first or last value.
  std::vector<std::vector<double>> columns;
  columns.reserve(opt.traces.size());
  for (const auto& ref : opt.traces) {
    const std::vector<double> time = *time_of(Data, ref.group);
    const Type_Trace& tr = *Data.find(ref.group)->find(ref.trace);
    auto moved = data::trace_interpolate(tr, time, rows, kOrder);
    if (!moved) return fail(fmt::format("cannot resample {}::{}", ref.group, ref.trace));
    std::vector<double> v = moved->to_doubles();
    const auto span = span_of(time);
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!span || rows[i] < span->first || rows[i] > span->second) v[i] = NAN;
    columns.push_back(std::move(v));
  }

  // The text goes out in pieces of about kChunk bytes, so it never sits in memory whole.
  constexpr std::size_t kChunk = 1 << 20;
  fmt::memory_buffer out;
  fmt::format_to(std::back_inserter(out), "{}", kTime);
  for (const auto& ref : opt.traces) fmt::format_to(std::back_inserter(out), ",{}", CSV_Quote(CSV_Column_Title(ref)));
  out.push_back('\n');
  for (std::size_t i = 0; i < rows.size(); ++i) {
    append_number(out, rows[i]);
    for (const auto& c : columns) {
      out.push_back(',');
      append_number(out, c[i]);
    }
    out.push_back('\n');
    if (out.size() >= kChunk) {
      write(std::string_view(out.data(), out.size()));
      out.clear();
    }
  }
  if (out.size()) write(std::string_view(out.data(), out.size()));
  return rows.size();
}

std::optional<std::string> CSV_Create_FromData(const Type_Data& Data, const CsvOptions& opt, std::string* error) {
  std::string text;
  if (!CSV_Write_FromData(
          Data, opt, [&](std::string_view piece) { text.append(piece); }, error))
    return std::nullopt;
  return text;
}

}  // namespace mv::exports
