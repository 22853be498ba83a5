/*
 * Selects, thins and splits the samples of groups in a data set, and adds a few whole-data-set
 * steps built on them. Most selection functions collect ascending sample indexes from one trace,
 * build a new group with gather_group so every trace keeps the same samples, and store it with
 * store_group under GROUP_RES or back under GROUP. Group_Split_ByTraceValue partitions a group by
 * the values of one trace, and Group_SplitMerge_ByTraceValue resamples those parts back onto one
 * time axis. The progress and stand-still functions derive one trace or time and then apply it to
 * every group by resampling or cropping.
 */
#include "data/group_select.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "core/syslog.hpp"
#include "data/channel_traces.hpp"
#include "data/crop_split.hpp"
#include "data/data_queries.hpp"
#include "data/resample.hpp"
#include "data/scratch_name.hpp"
#include "data/time_shift.hpp"
#include "data/trace_access.hpp"
#include "data/trace_arith.hpp"

namespace mv::data {

namespace {

// Every trace restricted to the given ascending indexes.
Type_Group gather_group(const Type_Group& g, const std::vector<std::int64_t>& idx) {
  Type_Group out;
  // Every trace is gathered with the same index list, so the result's traces all keep the same
  // samples.
  for (const auto& [name, t] : g) out.set(name, t.gather(idx));
  return out;
}

void store_group(Type_Data& Data, std::string_view GROUP, std::string_view GROUP_RES, Type_Group g) {
  // An empty GROUP_RES means the result replaces GROUP itself.
  Data.set(GROUP_RES.empty() ? GROUP : GROUP_RES, std::move(g));
}

// Sample equality as the values compare (NaN differs from everything).
bool same_sample(const Type_Trace& t, std::size_t a, std::size_t b) {
  // Numeric traces compare as numbers, so NaN never equals NaN and every NaN sample counts as a
  // change.
  if (t.is_numeric()) return t.number(a) == t.number(b);
  return t.value(a) == t.value(b);
}

// Examples: text 'A' stays 'A', 7 gives '7', 3.0 gives '3'; 2.5 is not whole and falls back to
// mv::repr.
std::optional<std::string> default_name(const Value& v) {
  if (v.is_string()) return v.as_string();
  if (v.is_int()) return std::to_string(v.as_int());
  if (v.is_double())
    if (auto whole = checked_int<std::int64_t>(v.as_double())) return std::to_string(*whole);
  return mv::repr(v);
}

}  // namespace

void Group_Filter_Index(Type_Data& Data, std::string_view GROUP, std::vector<std::int64_t> indices) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Group_Filter_Index");
  const auto n = static_cast<std::int64_t>(Group_Length(g));
  // Sorting and deduplicating come before the range filter: with n=5, [4, -1, 2, 2, 9] becomes [2,
  // 4]; negative indexes are dropped, not counted from the end.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  std::erase_if(indices, [n](std::int64_t i) { return i < 0 || i >= n; });
  store_group(Data, GROUP, {}, gather_group(g, indices));
}

void Group_Filter_byTrace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                          const std::function<bool(const Value&)>& func_filter, std::string_view GROUP_RES) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Group_Filter_byTrace");
  const Type_Trace& t = trace_or_throw(g, GROUP, TRACE, "Group_Filter_byTrace");
  std::vector<std::int64_t> keep;
  for (std::size_t i = 0, n = Group_Length(g); i < n; ++i)
    if (func_filter(t.value(i))) keep.push_back(static_cast<std::int64_t>(i));
  store_group(Data, GROUP, GROUP_RES, gather_group(g, keep));
}

void Group_Remove_Equal_Value(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                              std::string_view GROUP_RES) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Group_Remove_Equal_Value");
  const Type_Trace& t = trace_or_throw(g, GROUP, TRACE, "Group_Remove_Equal_Value");
  std::vector<std::int64_t> keep;
  for (std::size_t i = 0, n = Group_Length(g); i < n; ++i)
    if (i == 0 || !same_sample(t, i, i - 1)) keep.push_back(static_cast<std::int64_t>(i));
  store_group(Data, GROUP, GROUP_RES, gather_group(g, keep));
}

void Group_Remove_OverSampling(Type_Data& Data, std::string_view GROUP, std::string_view UPDATE_TRACE,
                               std::string_view GROUP_RES) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Group_Remove_OverSampling");
  const Type_Trace& t = trace_or_throw(g, GROUP, UPDATE_TRACE, "Group_Remove_OverSampling");
  std::vector<std::int64_t> keep;
  // last starts at the first sample, which serves as the reference but is never kept: values
  // 1,1,2,2,3 keep indexes 2 and 4.
  std::size_t last = 0;
  for (std::size_t i = 1, n = Group_Length(g); i < n; ++i) {
    if (!same_sample(t, i, last)) {
      keep.push_back(static_cast<std::int64_t>(i));
      last = i;
    }
  }
  store_group(Data, GROUP, GROUP_RES, gather_group(g, keep));
}

void Group_Remove_ZeroTdelta_Samples(Type_Data& Data, std::string_view GROUP) {
  Type_Group& g = group_or_throw(Data, GROUP, "Group_Remove_ZeroTdelta_Samples");
  const Type_Trace& t = trace_or_throw(g, GROUP, DEFAULT_TIME_TRACE, "Group_Remove_ZeroTdelta_Samples");
  std::vector<std::size_t> drop;
  // Each time is compared with the one just before it in the original order, so of three equal
  // times only the first stays.
  for (std::size_t i = 1, n = Group_Length(g); i < n; ++i)
    if (t.number(i) == t.number(i - 1)) drop.push_back(i);
  // Nothing to drop leaves the group untouched; otherwise g.erase_samples removes the samples in
  // place.
  if (drop.empty()) return;
  g.erase_samples(drop);
}

bool Group_DownSample_x2(Type_Data& Data, std::string_view GROUP, const std::vector<double>& Kernel,
                         std::string_view GROUP_RES) {
  if (Kernel.size() % 2 == 0) {
    mv::console_line("Group_DownSample_x2: Error - Kernel Length must be uneven");
    return false;
  }
  const Type_Group& g = group_or_throw(Data, GROUP, "Group_DownSample_x2");
  const long n = static_cast<long>(Group_Length(g));
  // c is the kernel's centre offset: with {1,2,1}, c=1, so output sample i weighs v[i-1], v[i] and
  // v[i+1].
  const long c = static_cast<long>(Kernel.size() / 2);
  double ksum = 0.0;
  // Results are divided by the weight sum, so the kernel need not be normalised: {1,2,1} sums to
  // 4.
  for (double k : Kernel) ksum += k;
  Type_Group out;
  for (const auto& [name, t] : g) {
    std::vector<double> v = trace_vector(t, static_cast<std::size_t>(n)), r;
    r.reserve(static_cast<std::size_t>(n / 2 + 1));
    // Only even input indexes are produced: n=5 gives output from samples 0, 2 and 4.
    for (long i = 0; i < n; i += 2) {
      if (name == TRACE_TIME) {
        r.push_back(v[static_cast<std::size_t>(i)]);
        continue;
      }
      double s = 0.0;
      for (long k = 0; k < static_cast<long>(Kernel.size()); ++k)
        s += Kernel[static_cast<std::size_t>(k)] * v[static_cast<std::size_t>(std::clamp(i - c + k, 0L, n - 1))];
      r.push_back(s / ksum);
    }
    out.set(name, Type_Trace(std::move(r)));
  }
  store_group(Data, GROUP, GROUP_RES, std::move(out));
  return true;
}

// The weights always sum to 1; the default a=0.375 gives [0.0625, 0.25, 0.375, 0.25, 0.0625], that
// is 1 4 6 4 1 over 16.
std::vector<double> getSampleKernel(double a) { return {0.25 - a / 2, 0.25, a, 0.25, 0.25 - a / 2}; }

GroupMap Group_Split_ByTraceValue(const Type_Group& g, std::string_view SPLIT_TRACE, const Val2NameFunc& Val2Name_func,
                                  const Val2TraceRenameFunc& Val2TraceRename_func) {
  // The group name passed for messages is empty because only the group itself is given.
  const Type_Trace& split = trace_or_throw(g, "", SPLIT_TRACE, "Group_Split_ByTraceValue");
  const std::size_t n = Group_Length(g);
  // Distinct values in order of first appearance with their sample indexes.
  std::vector<std::pair<Value, std::vector<std::int64_t>>> parts;
  // Numbers are keyed by value and other types by their repr text; NaN never equals itself and
  // could not be found again as a key, so all NaN samples share invalid_part.
  std::unordered_map<double, std::size_t> by_number;
  std::map<std::string, std::size_t> by_repr;
  std::optional<std::size_t> invalid_part;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t* slot = nullptr;
    // fresh is the index a new part would get; try_emplace stores it only for an unseen key, so
    // *slot == fresh means this sample starts a part, and that part keeps this first sample's
    // value.
    std::size_t fresh = parts.size();
    if (split.is_numeric()) {
      const double x = split.number(i);
      if (std::isnan(x)) {
        if (!invalid_part) invalid_part = fresh;
        slot = &*invalid_part;
      } else {
        slot = &by_number.try_emplace(x, fresh).first->second;
      }
    } else {
      slot = &by_repr.try_emplace(mv::repr(split.value(i)), fresh).first->second;
    }
    if (*slot == fresh) parts.emplace_back(split.value(i), std::vector<std::int64_t>{});
    parts[*slot].second.push_back(static_cast<std::int64_t>(i));
  }
  GroupMap out;
  for (const auto& [value, idx] : parts) {
    const auto name = Val2Name_func ? Val2Name_func(value) : default_name(value);
    // A name function that returns nothing drops that part entirely.
    if (!name) continue;
    Type_Group part;
    for (const auto& [tname, t] : g) {
      // The split trace itself is left out of every part.
      if (tname == SPLIT_TRACE) continue;
      std::string renamed = Val2TraceRename_func ? Val2TraceRename_func(value, tname) : std::string();
      part.set(renamed.empty() ? tname : renamed, t.gather(idx));
    }
    // When two values map to the same name, the later part replaces the earlier one's group and
    // keeps its position, because OrderedMap::set replaces in place.
    out.set(*name, std::move(part));
  }
  return out;
}

void Group_SplitMerge_ByTraceValue(Type_Data& Data, std::string_view GROUP, std::string_view SPLIT_TRACE,
                                   std::string_view GROUP_NEW, const Val2NameFunc& Val2Name_func) {
  GroupMap parts = Group_Split_ByTraceValue(group_or_throw(Data, GROUP, "Group_SplitMerge_ByTraceValue"), SPLIT_TRACE,
                                            Val2Name_func);
  Type_Group merged;
  if (!parts.empty()) {
    // The first part's time becomes the shared axis; every trace of every part, the first
    // included, is then resampled onto it.
    const Type_Trace* base = parts.begin()->second.find(TRACE_TIME);
    if (!base) throw DataError(fmt::format("Group_SplitMerge_ByTraceValue: {} has no time", GROUP));
    merged.set(TRACE_TIME, *base);
    // Each part is resampled through a scratch data set holding it and the merged group.
    for (auto& [pname, part] : parts) {
      // Trace_Resample works on a data set by group names, so the merged group and the part are
      // moved into a scratch set, and merged is moved back out after each part.
      Type_Data scratch;
      scratch.set("merged", std::move(merged));
      scratch.set("part", std::move(part));
      for (const auto& tname : Group_getAllTraceNames(*scratch.find("part")))
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): one short name per trace
        Trace_Resample(scratch, "part", tname, "merged", tname + "_" + pname, TRACE_TIME, 1);
      merged = std::move(*scratch.find("merged"));
    }
  }
  // With no parts, the empty merged group still replaces GROUP or is written to GROUP_NEW.
  if (GROUP_NEW.empty()) Data.set(GROUP, std::move(merged));
  else Data.set(GROUP_NEW, std::move(merged));
}

void Group_CreateProgressTrace(Type_Data& Data, std::string_view DISTANCE_GROUP, std::string_view DISTANCE_TRACE,
                               std::string_view VELOCITY_TRACE) {
  Type_Group& g = group_or_throw(Data, DISTANCE_GROUP, "Group_CreateProgressTrace");
  std::string_view dist = DISTANCE_TRACE;
  // A scratch name in g receives the integrated velocity when the group has no distance trace.
  const ScratchTrace integrated(g);
  if (!g.contains(DISTANCE_TRACE)) {
    if (!g.contains(VELOCITY_TRACE))
      throw DataError(fmt::format("Group_CreateProgressTrace: {} has neither {} nor {}", DISTANCE_GROUP, DISTANCE_TRACE,
                                  VELOCITY_TRACE));
    Trace_Integrate(Data, DISTANCE_GROUP, VELOCITY_TRACE, integrated.name());
    dist = integrated;
  }
  std::vector<double> d = trace_vector(*g.find(dist), Group_Length(g));
  if (d.empty()) throw DataError(fmt::format("Group_CreateProgressTrace: {} is empty", DISTANCE_GROUP));
  // Only the first and last samples set the scale: distances [100, 150, 300] give [0, 0.25, 1],
  // and a distance below its start would give a negative value.
  const double d0 = d.front(), span = d.back() - d.front();
  for (double& x : d) x = (x - d0) / span;
  store_trace(g, TRACE_PROGRESS, std::move(d));
}

void Data_AddProgressTrace(Type_Data& Data, std::string_view DISTANCE_GROUP, const Names& only_Groups) {
  Group_CreateProgressTrace(Data, DISTANCE_GROUP);
  // An empty list means every group in the data set.
  const Names targets = only_Groups.empty() ? Data.keys() : only_Groups;
  for (const auto& name : targets)
    if (name != DISTANCE_GROUP) Trace_Resample(Data, DISTANCE_GROUP, TRACE_PROGRESS, name, {}, TRACE_TIME, 1);
}

double Data_RemoveStartStandStill(Type_Data& Data, const StandStill& p) {
  const Type_Group& g = group_or_throw(Data, p.VELOCITY_GROUP, "Data_RemoveStartStandStill");
  const Type_Trace& v = trace_or_throw(g, p.VELOCITY_GROUP, p.VELOCITY_TRACE, "Data_RemoveStartStandStill");
  const Type_Trace& time = trace_or_throw(g, p.VELOCITY_GROUP, TRACE_TIME, "Data_RemoveStartStandStill");
  std::optional<std::size_t> first;
  // Strictly greater: the first sample whose velocity exceeds the threshold, and a NaN velocity
  // never qualifies.
  for (std::size_t i = 0, n = Group_Length(g); i < n && !first; ++i)
    if (v.number(i) > p.PARAM_THRESHOLD_SPEED) first = i;
  if (!first)
    throw DataError(
        fmt::format("Data_RemoveStartStandStill: {} never exceeds {}", p.VELOCITY_TRACE, p.PARAM_THRESHOLD_SPEED));
  // Example: the first moving sample at time 12.5 with offset -2 crops every group from 10.5; with
  // Zero_Time all times then shift by -10.5, and 10.5 is returned either way.
  const double t = time.number(*first) + p.PARAM_TIME_OFFSET;
  // Every group is cropped from t with no end limit, the velocity group included.
  for (const auto& name : Data.keys()) Group_Crop_byTime(Data, name, t, std::nullopt);
  if (p.Zero_Time) Data_TimeShift(Data, -t);
  return t;
}

}  // namespace mv::data
