// Statistics of one trace over a time window of its group: what the browser shows between two
// cursors. Samples whose time lies in [t_start, t_end] count; missing samples (NaN, null, text)
// are left out of minimum, maximum and mean, and first/last are the first and last valid values.
#pragma once

#include <string_view>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::store {

// {} when the group, its "Time" or the trace is missing, or no valid sample lies in the window;
// else "min", "max", "avg", "value_first", "value_last", "len" (samples in the window),
// "len_valid", "t_start" and "t_end" (the times of the first and last sample in the window).
Dict trace_window_stats(const data::Type_Data& Data, std::string_view group, std::string_view trace, double t_start,
                        double t_end);

}  // namespace mv::store
