// Searches and statistics over one trace: first match, local extrema, minimum and
// comparator searches between two times, the next extremum with a dead band, mean with an
// ignore rule, outliers, and the altitude travelled with a dead band.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "data/type_data.hpp"

namespace mv::data {

// Index of the first sample at or after the start (the sample closest to t_start when
// given, else i_start) whose value makes func true; nothing when there is none.
std::optional<std::size_t> Trace_FindFirst(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                           const std::function<bool(double)>& func,
                                           std::optional<double> t_start = std::nullopt, std::size_t i_start = 0);

enum class Extremum { Less, Greater };
// Indices of strict local minima (Less) or maxima (Greater); the ends never qualify.
std::vector<std::size_t> Trace_FindExtrema(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                           Extremum comparator);

struct TimeValue {
  double time;
  double value;
};
// Sample between the ones closest to t_start and t_end (that one excluded) that wins every
// cmp_func(candidate, best); the earlier sample stays on ties.
TimeValue Trace_Find_CmpFunc(const Type_Group& group, std::string_view TRACE, double t_start, double t_end,
                             const std::function<bool(double, double)>& cmp_func);

struct IndexValue {
  std::size_t index;
  double value;
  bool operator==(const IndexValue&) const = default;
};
// Smallest value from the sample closest to t_start up to, not including, the one closest
// to t_end (first occurrence). An empty range throws DataError.
IndexValue Trace_FindMinimum(const Type_Group& group, std::string_view TRACE, double t_start, double t_end);
// Walks from the sample closest to t_start in direction dir (1 or -1); returns the best so
// far once a value falls mindelta below it, or (start index, best value) at either end.
IndexValue Trace_FindNextMaximum(const Type_Group& group, std::string_view TRACE, double t_start, double mindelta = 0,
                                 int dir = 1);
IndexValue Trace_FindNextMinimum(const Type_Group& group, std::string_view TRACE, double t_start, double mindelta = 0,
                                 int dir = 1);

// Mean of the valid values from the sample closest to t_start (or the first) up to, not
// including, the one closest to t_end (or through the last), skipping those for which
// keep(value, index) is false. None counted: console line and NaN.
double Trace_getAvg(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                    std::optional<double> t_start = std::nullopt, std::optional<double> t_end = std::nullopt,
                    const std::function<bool(double, std::size_t)>& func_ignore = {});

// Indices of samples not strictly inside mean +- std_factor * (population) deviation;
// invalid values count as outliers. With delete_ they are removed from the group.
std::vector<std::size_t> Trace_RemoveAusreisser(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                                double std_factor = 5, bool delete_ = false);

// Altitude changes with a dead band: output d = altitude - reference when |d| > threshold
// (the reference then moves), else 0; the reference per sample goes to "tmp2".
void Trace_Altitude_Traveled(Type_Data& Data, std::string_view GROUP, std::string_view ALTITUDE_TRACE = "Altitude",
                             std::string_view TRACE_RES = "Distance_Altitude_Traveled", double altitude_threshold = 1);

}  // namespace mv::data
