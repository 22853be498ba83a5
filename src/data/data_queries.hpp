// Read-only queries on data sets: lengths, time ranges, names, existence, values and
// reductions. Missing inputs give empty results where a check is listed; reductions and
// lookups that need their input throw DataError.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::data {

using TimeRange = std::pair<std::optional<double>, std::optional<double>>;

// Minimum trace length (0 for an empty group).
std::size_t Group_Length(const Type_Group& group);
// Same for a named group; 0 and a warning when it is missing.
std::size_t Group_Length(const Type_Data& Data, std::string_view GROUP);

std::optional<double> Group_Duration(const Type_Data& Data, std::string_view GROUP,
                                     std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
TimeRange group_getTimeStartEnd(const Type_Group& group, std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
TimeRange Group_getTimeStartEnd(const Type_Data& Data, std::string_view GROUP,
                                std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
std::pair<Value, Value> Trace_getValueStartEnd(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE);
// Earliest start and latest end over groups with a non-empty "Time" (groups spanning 0..0 ignored).
TimeRange Data_getTimeStartEnd(const Type_Data& Data);
std::optional<double> Data_getTotalDuration(const Type_Data& Data);

std::vector<std::string> Data_getAllGroupNames(const Type_Data& Data);
std::vector<std::string> Group_getAllTraceNames(const Type_Group& group,
                                                std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
std::vector<std::string> Group_getAllTraceNames(const Type_Data& Data, std::string_view GROUP,
                                                std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
std::vector<std::string> Group_getTraceNames(const Type_Group& group, const Names& excepted_TRACES = {});
std::vector<std::string> Group_getTraceNames(const Type_Data& Data, std::string_view GROUP,
                                             const Names& excepted_TRACES = {});

bool Group_Exists(const Type_Data& Data, std::string_view GROUP);
bool Group_Exists(const Type_Data& Data, const Names& GROUPS);
bool Trace_Exists(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE);
bool Trace_Exists(const Type_Data& Data, std::string_view GROUP, const Names& TRACES);

// Growable copy of the samples; empty when group or trace is missing.
Type_Trace Trace_getValues(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE);
// One copy per trace; throws DataError when one is missing.
std::vector<Type_Trace> Trace_getValues(const Type_Data& Data, std::string_view GROUP, const Names& TRACES);

// Reductions. With tolerate_none only valid numbers count (empty result when there is none);
// without it the plain array reduction runs and a NaN sample makes the result NaN.
std::optional<double> Trace_getMinValue(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        bool tolerate_none = false);
std::optional<double> Trace_getMaxValue(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        bool tolerate_none = false);
std::optional<double> Trace_getAvgValue(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                        bool tolerate_none = false);
struct MinAvgMax {
  std::optional<double> min, avg, max;
};
MinAvgMax Trace_getMinAvgMag(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                             bool tolerate_none = false);

// Sample at index as a mapping over all traces (negative counts from the end).
Dict Trace_getSample_atIndex(const Type_Data& Data, std::string_view GROUP, std::int64_t index);

// Lazy sequence of samples of a group, Group_Length many, restricted to only_Traces when given.
class DatasetRange {
 public:
  DatasetRange(const Type_Group* group, const Names& only);
  std::size_t size() const { return n_; }
  Dict operator[](std::size_t i) const;
  class iterator {
   public:
    iterator(const DatasetRange* r, std::size_t i) : r_(r), i_(i) {}
    Dict operator*() const { return (*r_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    const DatasetRange* r_;
    std::size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, n_}; }

 private:
  std::vector<std::pair<std::string, const Type_Trace*>> traces_;
  std::size_t n_ = 0;
};
DatasetRange Group_getDatasets(const Type_Data& Data, std::string_view GROUP, const Names& only_Traces = {});

// Helpers shared by the data-set operations.
const Type_Group& require_group(const Type_Data& Data, std::string_view GROUP);
const Type_Trace& require_trace(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE);

}  // namespace mv::data
