// Window filters over sample arrays: moving average (padded with the edge values, invalid
// samples left out), the fast zero-padded average, moving median and box window. Each
// runs in one pass; the averages keep a running sum so their cost does not grow with the
// window.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace mv::geo {

// Window of output i: inputs i - s + 1 .. i + r with s = w/2 + (w odd), r = w/2; inputs
// outside the array count as copies of the first/last value. Output = mean of the valid
// values in the window (NaN when there is none). With keep_invalid an invalid input stays
// invalid in the output (output 0 excepted). w < 1 acts as 1.
std::vector<double> smooth_moving_avg(std::span<const double> values, long i_range, bool keep_invalid = false);

// Convolution with w equal weights, cut to the input length: window i - (w-1-(w-1)/2) ..
// i + (w-1)/2, zeros outside, divisor always w; any invalid value in a window gives NaN.
std::vector<double> smooth_moving_avg2(std::span<const double> x, long N);

// Lower median of inputs max(0, i - w/2) .. min(n, i + w/2 + (w odd)) - 1; the window
// shrinks at the ends. NaN sorts above every number.
std::vector<double> smooth_median(std::span<const double> values, long i_range);

// Reducing function of a window; the default (empty function) is the mean, 0 for an empty
// window and NaN when the window holds an invalid value.
using WindowFunc = std::function<double(std::span<const double>)>;
// Window of output i: inputs max(0, i - w/2 - (w odd)) .. min(n, i + w/2) - 1.
std::vector<double> smooth_box(std::span<const double> values, long i_range, const WindowFunc& func = {});

}  // namespace mv::geo
