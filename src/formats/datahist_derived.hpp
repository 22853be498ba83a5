// Turns the raw columns of a "Data_History" group into physical values and adds the traces
// derived from them.
#pragma once

#include <cstdint>

#include "data/type_data.hpp"

namespace mv::formats {

// Scales every column that has a factor (except "timestamp"; invalid values become NaN), then
// adds "Time" (timestamp in s), "DDMMYY" and "HHMMSS" (UTC), "delta_Time" (ms between rows)
// and, with "lat" and "lon", "Posi_X"/"Posi_Y" (metres north/west of the mean position).
// The group must hold a "timestamp" trace.
void datahist_add_derived(data::Type_Data& Data);

// UTC calendar fields of a millisecond timestamp as (day*10000 + month*100 + year%100,
// hour*10000 + minute*100 + second). Negative timestamps give (0, 0); non-numbers and times
// after the year 9999 give (NaN, NaN).
struct DateTimeFields {
  double ddmmyy;
  double hhmmss;
};
DateTimeFields datahist_date_time(double timestamp_ms);

}  // namespace mv::formats
