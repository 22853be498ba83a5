// Averaging a trace over several recordings of the same course, aligned by "Progress"
// (0 at the start, 1 at the end) instead of time.
#pragma once

#include <span>
#include <string_view>

#include "data/name_list.hpp"
#include "data/type_data.hpp"

namespace mv::data {

// A new data set whose group GROUP holds "Progress" (1000 samples from 0 to 1) and, per
// trace, the sample-wise mean of that trace of every input resampled over its "Progress"
// (order 1; a NaN makes the mean NaN, no inputs give 0). The inputs are unchanged.
// A missing group, "Progress" or trace throws DataError.
Type_Data Datas_Avg_Traces_byProgress(std::span<const Type_Data* const> Datas, std::string_view GROUP,
                                      const NameList& TRACES);

}  // namespace mv::data
