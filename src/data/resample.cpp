/*
 * Moves traces from one time base onto another by interpolating each trace against its group's
 * time trace. resample_one is the shared step: it looks up a trace, interpolates it from the
 * source time trace onto the target's, and stores the result in the target group. Trace_Resample
 * feeds it existing groups and reports skips as false. Trace_getValues_byTimestamps interpolates
 * onto caller-given times and throws instead. The two group builders first create a uniform time
 * grid in a new group and use a ScratchGroup, so a source or partial result under a temporary name
 * is erased on every way out.
 */
#include "data/resample.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/data_edit.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/scratch_name.hpp"
#include "data/trace_access.hpp"
#include "data/trace_interpolate.hpp"

namespace mv::data {

namespace {

// The time trace as doubles (no copy for the double form).
std::span<const double> times_of(const Type_Trace& t, std::vector<double>& scratch) { return t.doubles(scratch); }

// Interpolates one trace of src onto the times of dst and stores it; false when skipped.
bool resample_one(Type_Group& src, std::string_view GROUP, std::string_view trace, Type_Group& dst,
                  std::string_view GROUP_TARGET, std::string_view trace_new, std::string_view TIME_TRACE,
                  double order) {
  // Both groups must hold TIME_TRACE, since the two time lookups below are dereferenced without a
  // check; only the data trace is tested here.
  const Type_Trace* t = src.find(trace);
  if (!t) {
    console_line(fmt::format("Trace_Resample: Group or Trace does not exist {}->{}", GROUP, trace));
    return false;
  }
  // Two scratch buffers are needed because both time spans must stay valid during
  // trace_interpolate; a shared buffer would be overwritten by the second conversion.
  std::vector<double> s1, s2;
  auto out = trace_interpolate(*t, times_of(*src.find(TIME_TRACE), s1), times_of(*dst.find(TIME_TRACE), s2), order);
  // An empty result means trace_interpolate refused the input, such as the order, and the target
  // group is then left unchanged.
  if (!out) {
    LogW(fmt::format("Trace_Resample: {}->{} not resampled into {} (order {})", GROUP, trace, GROUP_TARGET, order));
    return false;
  }
  // set replaces a trace of that name or appends it.
  dst.set(trace_new, std::move(*out));
  return true;
}

}  // namespace

bool Trace_Resample(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, std::string_view GROUP_TARGET,
                    const NameList& TRACE_NEW, std::string_view TIME_TRACE, double order) {
  Type_Group* src = Data.find(GROUP);
  if (!src) {
    console_line(fmt::format("Error Trace_Resample: GROUP {} missing in Data", GROUP));
    return false;
  }
  Type_Group* dst = Data.find(GROUP_TARGET);
  if (!src->contains(TIME_TRACE) || !dst || !dst->contains(TIME_TRACE)) {
    console_line("Error Trace_Resample: TIME_TRACE missing in GROUP or GROUP_TARGET");
    return false;
  }
  // An empty TRACE_NEW keeps the source names; otherwise names pair by position, so [a, b] with
  // [x, y] writes a as x and b as y.
  if (!TRACE_NEW.empty() && TRACE_NEW.size() != TRACE.size()) {
    console_line("Error Trace_Resample TRACE and TRACE_NEW not same length");
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < TRACE.size(); ++i) {
    const std::string_view name_new = TRACE_NEW.empty() ? std::string_view(TRACE[i]) : std::string_view(TRACE_NEW[i]);
    // resample_one stands before && so a failed trace does not short-circuit the remaining ones;
    // ok only records that something was skipped.
    ok = resample_one(*src, GROUP, TRACE[i], *dst, GROUP_TARGET, name_new, TIME_TRACE, order) && ok;
  }
  return ok;
}

Type_Trace Trace_getValues_byTimestamps(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        std::span<const double> trace_t, std::string_view TIME_TRACE, double order) {
  const Type_Group* src = Data.find(GROUP);
  if (!src) {
    const auto msg = fmt::format("Error Trace_Resample: GROUP {} missing in Data", GROUP);
    console_line(msg);
    throw DataError(msg);
  }
  const Type_Trace* time = src->find(TIME_TRACE);
  const Type_Trace* t = src->find(TRACE);
  if (!time || !t) {
    // With the time trace present, the data trace is what is missing; otherwise the time-trace
    // message is used.
    const auto msg = time ? fmt::format("Trace_Resample: Group or Trace does not exist {}->{}", GROUP, TRACE)
                          : std::string("Error Trace_Resample: TIME_TRACE missing in GROUP or GROUP_TARGET");
    console_line(msg);
    throw DataError(msg);
  }
  std::vector<double> s;
  auto out = trace_interpolate(*t, times_of(*time, s), trace_t, order);
  if (!out) throw DataError(fmt::format("Trace_getValues_byTimestamps: {}->{} not resampled", GROUP, TRACE));
  return std::move(*out);
}

std::vector<Type_Trace> Trace_getValues_byTimestamps(const Type_Data& Data, std::string_view GROUP, const Names& TRACES,
                                                     std::span<const double> trace_t, std::string_view TIME_TRACE,
                                                     double order) {
  std::vector<Type_Trace> out;
  out.reserve(TRACES.size());
  // Each name goes through the single-trace version, so the first failure throws and the results
  // collected so far are dropped.
  for (const auto& name : TRACES)
    out.push_back(Trace_getValues_byTimestamps(Data, GROUP, name, trace_t, TIME_TRACE, order));
  return out;
}

void Group_Create_fromGroup(Type_Data& Data, std::string_view GROUP, std::string_view GROUP_FROM,
                            std::optional<double> dt, const Names& copy_TRACES) {
  if (!Data.contains(GROUP_FROM))
    throw DataError(fmt::format("Group_Create_fromGroup: Group {} not found", GROUP_FROM));
  // Without dt nothing is resampled; the source is only copied.
  if (!dt) {
    Group_Copy(Data, GROUP_FROM, GROUP, copy_TRACES);
    return;
  }
  const auto [t0, t1] = group_getTimeStartEnd(*Data.find(GROUP_FROM));
  if (!t0 || !t1) throw DataError(fmt::format("Group_Create_fromGroup: Group {} has no time", GROUP_FROM));
  // A source replaced by its result is read from a scratch name, removed on every way out.
  std::optional<ScratchGroup> moved;
  std::string from(GROUP_FROM);
  // With equal names the source is renamed to the guard's temporary name, so creating GROUP below
  // cannot replace it before it is read; the guard erases it when the function ends.
  if (GROUP == GROUP_FROM) {
    moved.emplace(Data);
    Data.rename(GROUP_FROM, moved->name());
    from = moved->name();
  }
  Type_Group g;
  g.set(DEFAULT_TIME_TRACE, Type_Trace(uniform_time_grid(*dt, *t1, *t0)));
  Data.set(GROUP, std::move(g));
  // Looked up only after Data.set and the rename, since the target does not exist before and the
  // source may have a new name.
  Type_Group& s = *Data.find(from);
  Type_Group& d = *Data.find(GROUP);
  // A failed trace is skipped with its console line and the rest are still resampled; the return
  // value is not used.
  for (const auto& name : copy_TRACES) resample_one(s, from, name, d, GROUP, name, DEFAULT_TIME_TRACE, 1);
  // A source that was not renamed but has a temporary name is removed here; a renamed one is left
  // to the guard.
  if (!moved && is_temporary_name(from)) Data.erase(from);
}

bool Group_Resample(Type_Data& Data, std::string_view GROUP, double dt, std::size_t sample_count,
                    std::string_view GROUP_RES, const Names& only_TRACE, std::string_view TIME_TRACE) {
  const Type_Group& src0 = group_or_throw(Data, GROUP, "Group_Resample");
  const auto [t0, t1] = group_getTimeStartEnd(src0, TIME_TRACE);
  if (!t0 || !t1) throw DataError(fmt::format("Group_Resample: Group {} has no time", GROUP));
  // sample_count takes precedence over dt: a span of 0 to 10 s with 100 samples gives dt = 0.1.
  if (sample_count > 0) dt = (*t1 - *t0) / static_cast<double>(sample_count);
  // Also reached when sample_count is given but the span is zero.
  if (dt == 0) {
    console_line("Group_Resample: Error - dt or sample count must be given");
    return false;
  }
  // By default every trace but TIME_TRACE, which the grid already holds; the names are read before
  // the scratch group is added.
  const Names traces = only_TRACE.empty() ? Group_getAllTraceNames(src0, TIME_TRACE) : only_TRACE;
  // The result is built under a scratch name and takes its place only when complete.
  ScratchGroup scratch(Data);
  Type_Group grid;
  grid.set(TIME_TRACE, Type_Trace(uniform_time_grid(dt, *t1, *t0)));
  Data.set(scratch.name(), std::move(grid));
  // Both references are taken after the scratch group was set, so dst points at the entry that now
  // exists.
  Type_Group& src = *Data.find(GROUP);
  Type_Group& dst = *Data.find(scratch);
  for (const auto& name : traces) resample_one(src, GROUP, name, dst, scratch.name(), name, TIME_TRACE, 1);
  // Only the complete result is renamed; a throw before this leaves GROUP untouched and the guard
  // erases the partial group.
  Data.rename(scratch.name(), GROUP_RES.empty() ? GROUP : GROUP_RES);
  // Released after the rename so the guard no longer acts on the temporary name.
  scratch.release();
  return true;
}

}  // namespace mv::data
