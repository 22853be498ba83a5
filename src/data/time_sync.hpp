// Aligning two recordings of the same run in time: by the wall-clock trace derived from
// GPS, or by searching the shift that best matches a common signal.
#pragma once

#include <optional>
#include <string_view>

#include "data/type_data.hpp"

namespace mv::data {

struct SyncByTimestamp {
  std::string_view PARAM_GROUP_SYNC = "TimeStamp";
  std::string_view PARAM_TRACE_SYNC = "UNIX_Timestamp";
  double PARAM_SAMPLE_POINT = 0.5;  // fraction 0 <= p < 1 of the group where both are read
};
// Shifts Data2 so that the same wall-clock instant has the same "Time" in both; returns the
// shift, or nothing (console line) when a sync group is missing. A missing sync trace or an
// empty sync group throws DataError.
std::optional<double> Datas_SyncTime_byTimestamp(const Type_Data& Data1, Type_Data& Data2,
                                                 const SyncByTimestamp& p = {});

struct SyncByTrace {
  std::string_view PARAM_GROUP_SYNC = "Basic_Navigation";
  std::string_view PARAM_TRACE_SYNC = "Velocity";
  double PARAM_SAMPLE_TIME = 0.01;  // grid interval, seconds
  double PARAM_MAX_TIME_SHIFT = 5;  // largest shift tried, seconds
  bool remove_starttimeoffset = false;
};
// Resamples the sync trace of both onto a common grid, scores every shift k of
// -K .. K-1 samples by the mean absolute difference and shifts Data2 by -dt * best k
// (the earlier k on ties). Shifts that leave no sample to compare, or whose score is NaN,
// are skipped; when none can be scored Data2 is left as it is and 0 is returned.
// Throws DataError for a missing sync group or trace.
double Datas_SyncTime_byTrace(Type_Data& Data1, Type_Data& Data2, const SyncByTrace& p = {});

}  // namespace mv::data
