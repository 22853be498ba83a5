// XY plots (one trace against another, e.g. lateral against longitudinal acceleration) reduced
// to a cell grid: the plot asks with its size in cells, and every occupied cell comes back once
// as the mean of its samples with their count. The answer never holds more points than cells,
// however long the window, and its shape is exact to within one cell.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/type_data.hpp"

namespace mv::store {

// Largest grid side accepted; larger requests are held to it.
inline constexpr std::size_t XY_GRID_MAX = 2048;

struct XYReduced {
  std::vector<double> x, y;                           // mean position of each occupied cell, in order of first visit
  std::vector<double> count;                          // samples in each cell
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;  // range of the valid pairs (0 when none)
  std::size_t len = 0;                                // valid pairs reduced
};

// Pairs where either value is missing are left out; cols and rows are held to 1..XY_GRID_MAX.
XYReduced reduce_xy(std::span<const double> x, std::span<const double> y, std::size_t cols, std::size_t rows);

struct XYRequest {
  std::string group;
  std::string x_trace;
  std::string y_trace;
  std::string y_group;  // empty: the group; otherwise interpolated linearly onto the group's time
  std::optional<double> t_start, t_end;
  std::size_t cols = 256, rows = 256;
};

// The request on a data set; nothing when a group, a trace or a needed "Time" is missing.
std::optional<XYReduced> xy_plot_data(const data::Type_Data& Data, const XYRequest& rq);

}  // namespace mv::store
