// Display downsampler: reduces (X, Y) to about sample_count points keeping each window's
// minimum, maximum and median so that spikes stay visible in charts.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace mv::geo {

struct Downsampled {
  std::vector<double> x;
  std::vector<double> y;
};

// sample_count is rounded down to a multiple of 3; m = count / 3 windows are laid over
// 4m + 1 evenly spread indexes (k / (4m) * (n - 1)), five per window with one shared
// between neighbours. Each window yields its low median and, when they sit elsewhere, its
// minimum and maximum over valid values, ordered by position; x takes the window's 2nd,
// 3rd and 4th spread index. Windows are half-open [first, last) except the final one.
Downsampled downsample_minmaxavg(std::span<const double> X, std::span<const double> Y, std::size_t sample_count);

}  // namespace mv::geo
