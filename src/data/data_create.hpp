// Creating groups and traces: empty groups, groups from sample mappings, appending and
// removing samples, and traces computed per sample, per time, per index or constant.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::data {

// A group with the named traces, each an empty growable sequence.
Type_Group group_create_empty(const Names& traces);
// One trace per key, sample i from mapping i; a key missing in a mapping gives NaN.
void Group_Create_FromFeatureVectorList(Type_Data& Data, std::string_view GROUP, const std::vector<Dict>& features,
                                        const Names& keys);
// Appends the sample to every trace of the group; nothing is appended (warning) when a trace
// of the group is missing from the sample or the group is missing.
bool Group_Add_Dataset(Type_Data& Data, std::string_view GROUP, const Dict& sample);
// Removes the sample(s) at the index/indexes from every trace (negative counts from the end).
void Group_Remove_Dataset(Type_Data& Data, std::string_view GROUP, std::int64_t index);
void Group_Remove_Dataset(Type_Data& Data, std::string_view GROUP, const std::vector<std::int64_t>& indexes);

bool Trace_Create_Func(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_NEW,
                       const std::function<Value(const Dict&)>& func);
bool Trace_Create_Func_byTime(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_NEW,
                              const std::function<double(double)>& func,
                              std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
bool Trace_Create_Func_byIndex(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_NEW,
                               const std::function<double(std::size_t)>& func);
// Group_Length copies of the value (number, text or null).
bool Trace_Create_Const(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_NEW, const Value& value = 0.0);
bool Trace_Create_Const(Type_Data& Data, std::string_view GROUP, const Names& TRACES_NEW, const Value& value = 0.0);

}  // namespace mv::data
