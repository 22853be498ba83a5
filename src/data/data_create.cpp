/*
 * Builds new groups and traces in a data set and adds or removes samples. Each function that looks
 * a group up goes through find_group_or_warn and returns false (or does nothing) when the group is
 * missing. Per-sample traces are collected in a growable trace and converted with make_array once
 * filled. Numeric traces computed by time or index are built straight from a vector of doubles.
 */
#include "data/data_create.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/data_queries.hpp"

namespace mv::data {

namespace {
// Logs the failing operation's name and returns null, which each caller checks before touching the
// group.
Type_Group* find_group_or_warn(Type_Data& Data, std::string_view GROUP, std::string_view op) {
  Type_Group* g = Data.find(GROUP);
  if (!g) LogW(fmt::format("{}: Group {} not found in Data", op, GROUP));
  return g;
}
}  // namespace

Type_Group group_create_empty(const Names& traces) {
  Type_Group g;
  for (const auto& name : traces) g.set(name, Type_Trace::growable());
  return g;
}

void Group_Create_FromFeatureVectorList(Type_Data& Data, std::string_view GROUP, const std::vector<Dict>& features,
                                        const Names& keys) {
  Type_Group g;
  // A key absent from a mapping becomes a NaN sample, so every trace gets exactly features.size()
  // samples.
  const Value missing = std::numeric_limits<double>::quiet_NaN();
  for (const auto& key : keys) {
    Type_Trace t = Type_Trace::growable();
    t.reserve(features.size());
    for (const Dict& f : features) {
      const Value* v = f.find(key);
      t.push_back(v ? *v : missing);
    }
    // Converts the filled growable trace into array form before it is stored.
    t.make_array();
    g.set(key, std::move(t));
  }
  Data.set(GROUP, std::move(g));
}

bool Group_Add_Dataset(Type_Data& Data, std::string_view GROUP, const Dict& sample) {
  Type_Group* g = find_group_or_warn(Data, GROUP, "Group_Add_Dataset");
  if (!g) return false;
  // Every trace name is checked before anything is appended, so a missing key leaves all traces
  // unchanged. Extra keys in the sample are ignored.
  for (const auto& [name, trace] : *g) {
    if (!sample.contains(name)) {
      LogW(fmt::format("Group_Add_Dataset: Trace {} is missing in Dataset", name));
      return false;
    }
  }
  // Dereferencing find is sound here because the loop above confirmed each name is present.
  g->append_sample([&](const std::string& name, const Type_Trace&) { return *sample.find(name); });
  return true;
}

void Group_Remove_Dataset(Type_Data& Data, std::string_view GROUP, std::int64_t index) {
  Group_Remove_Dataset(Data, GROUP, std::vector<std::int64_t>{index});
}

void Group_Remove_Dataset(Type_Data& Data, std::string_view GROUP, const std::vector<std::int64_t>& indexes) {
  Type_Group* g = find_group_or_warn(Data, GROUP, "Group_Remove_Dataset");
  if (!g) return;
  const std::int64_t n = static_cast<std::int64_t>(Group_Length(*g));
  // An empty group has no valid index, so the call only warns.
  if (n == 0) {
    LogW(fmt::format("Warning: Group {} has length 0 (Group_Remove_Dataset)", GROUP));
    return;
  }
  std::vector<std::size_t> idx;
  for (std::int64_t i : indexes) {
    // Negative indexes count from the end: with n=5, -1 gives 4, while -6 gives -1, which is
    // warned about and skipped.
    const std::int64_t k = i < 0 ? i + n : i;
    if (k < 0 || k >= n) {
      LogW(fmt::format("Group_Remove_Dataset: index {} outside group {} of length {}", i, GROUP, n));
      continue;
    }
    idx.push_back(static_cast<std::size_t>(k));
  }
  // Sorting and removing duplicates means {1, -4} with n=5, where both map to 1, removes that
  // sample once.
  std::sort(idx.begin(), idx.end());
  idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
  g->erase_samples(idx);
}

bool Trace_Create_Func(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_NEW,
                       const std::function<Value(const Dict&)>& func) {
  Type_Group* g = find_group_or_warn(Data, GROUP, "Trace_Create_Func");
  if (!g) return false;
  const DatasetRange samples(g, {});
  Type_Trace t = Type_Trace::growable();
  t.reserve(samples.size());
  // func receives sample i as samples[i], and its return value becomes sample i of the new trace.
  for (std::size_t i = 0; i < samples.size(); ++i) t.push_back(func(samples[i]));
  t.make_array();
  g->set(TRACE_NEW, std::move(t));
  return true;
}

bool Trace_Create_Func_byTime(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_NEW,
                              const std::function<double(double)>& func, std::string_view TIME_TRACE) {
  Type_Group* g = find_group_or_warn(Data, GROUP, "Trace_Create_Func_byTime");
  if (!g) return false;
  const Type_Trace* time = g->find(TIME_TRACE);
  if (!time) {
    LogW(fmt::format("Trace_Create_Func_byTime: Trace {} not found in {}", TIME_TRACE, GROUP));
    return false;
  }
  // The output length follows the time trace's size, and func sees each time as a number.
  std::vector<double> out(time->size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = func(time->number(i));
  g->set(TRACE_NEW, Type_Trace(std::move(out)));
  return true;
}

bool Trace_Create_Func_byIndex(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_NEW,
                               const std::function<double(std::size_t)>& func) {
  Type_Group* g = find_group_or_warn(Data, GROUP, "Trace_Create_Func_byIndex");
  if (!g) return false;
  std::vector<double> out(Group_Length(*g));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = func(i);
  g->set(TRACE_NEW, Type_Trace(std::move(out)));
  return true;
}

bool Trace_Create_Const(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_NEW, const Value& value) {
  Type_Group* g = find_group_or_warn(Data, GROUP, "Trace_Create_Const");
  if (!g) return false;
  const std::size_t n = Group_Length(*g);
  Type_Trace t;
  // The trace form follows the value's kind: int64, logical bytes 1/0, double, text, or otherwise
  // a list of copies.
  if (value.is_int()) t = Type_Trace(std::vector<std::int64_t>(n, value.as_int()));
  else if (value.is_bool()) t = Type_Trace::logical(std::vector<std::uint8_t>(n, value.as_bool() ? 1 : 0));
  else if (value.is_double()) t = Type_Trace(std::vector<double>(n, value.as_double()));
  else if (value.is_string()) t = Type_Trace(std::vector<std::string>(n, value.as_string()));
  else t = Type_Trace(mv::List(n, value));
  g->set(TRACE_NEW, std::move(t));
  return true;
}

bool Trace_Create_Const(Type_Data& Data, std::string_view GROUP, const Names& TRACES_NEW, const Value& value) {
  bool ok = true;
  // Placing the call before && ok makes every name be attempted after a failure; the result is
  // true only if all succeed.
  for (const auto& name : TRACES_NEW) ok = Trace_Create_Const(Data, GROUP, name, value) && ok;
  return ok;
}

}  // namespace mv::data
