// Array-level plumbing shared by the GPS processing files: traces as double arrays, row
// removal across a group, and the smoothing windows the GPS steps use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "data/trace_access.hpp"
#include "data/trace_smooth.hpp"
#include "data/type_data.hpp"

namespace mv::processing {

// The samples of the trace as doubles, changeable in place (the length stays with the group);
// a trace stored in another form is converted in place first.
// A missing trace is a precondition failure (DataError).
std::span<double> gps_f64(data::Type_Group& g, std::string_view name);
// A copy of those samples.
std::vector<double> gps_copy(data::Type_Group& g, std::string_view name);
// True when the group exists and holds every listed trace.
bool gps_has_traces(const data::Type_Group* g, std::initializer_list<std::string_view> traces);
// Removes the rows whose flag is 0 from every trace of the group.
void gps_keep_rows(data::Type_Group& g, std::span<const std::uint8_t> keep);

// Moving-average window over a time span: the tolerant average (keeps invalid values
// invalid) or the fast zero-padded one.
inline data::SmoothWindow gps_window_t(double t_range, bool fast, int iterations = 1) {
  data::SmoothWindow w;
  w.t_range = t_range;
  w.use_fast = fast;
  w.iterations = iterations;
  return w;
}
inline data::SmoothWindow gps_window_i(long i_range, bool fast, int iterations = 1) {
  data::SmoothWindow w;
  w.i_range = i_range;
  w.use_fast = fast;
  w.iterations = iterations;
  return w;
}

}  // namespace mv::processing
