// Chart data: a group's traces cut to a time window and reduced to the number of points a
// chart can use. Works on index ranges of the data set: nothing is added to the data set,
// and a request allocates only the window it has to convert and its answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::store {

inline constexpr int SAMPLE_MODE_NEAREST = 0;
inline constexpr int SAMPLE_MODE_INTERPOLATE = 1;
inline constexpr int SAMPLE_MODE_MINMAXAVG = 2;

struct PlotRequest {
  std::string group;
  std::optional<std::string> x_trace;  // nullopt: sample index
  data::Names y_traces;
  bool y_is_list = false;    // answer y as a list of sequences
  std::string y_group;       // empty: the group; otherwise resampled onto the group's time
  std::optional<double> dt;  // sample spacing in seconds
  std::optional<std::size_t> sample_count;
  std::optional<std::size_t> sample_count_limit;
  std::optional<double> t_start, t_end;
  std::optional<std::string> time_trace = std::string(data::DEFAULT_TIME_TRACE);  // nullopt: sample index
  int sample_mode = SAMPLE_MODE_INTERPOLATE;
};

// x holds one sequence, or in min/max/avg mode one per y trace when the traces chose
// different positions; y holds one sequence per y trace. Both empty: nothing to deliver.
// Charts take 32-bit floats; PlotData64 keeps 64-bit floats for x values such as epoch
// seconds, where a 32-bit float would step by minutes.
template <typename T> struct PlotSeries {
  std::vector<std::vector<T>> x;
  std::vector<std::vector<T>> y;
  bool empty() const { return y.empty(); }
};
using PlotData = PlotSeries<float>;
using PlotData64 = PlotSeries<double>;

PlotData get_plot_data(const data::Type_Data& Data, const PlotRequest& rq);
PlotData64 get_plot_data64(const data::Type_Data& Data, const PlotRequest& rq);

// [x, y] with float32 arrays: x one array (or a list of arrays, one per y trace), y one array
// or, for a list request, a list of arrays; [[], []] when empty.
Value plot_data_to_value(const PlotData& pd, bool y_is_list);

}  // namespace mv::store
