// GPS time of day and date: day seconds, the "TimeStamp" group with UTC Unix times, and
// hhmmss numbers from day seconds.
#pragma once

#include <optional>
#include <string_view>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// "DaySeconds" = Hour x 3600 + Minutes x 60 + Seconds + Milliseconds / 1000 (Milliseconds
// taken as 0 when missing). False when the group or one of the first three traces is missing.
bool Trace_Create_GPS_Time_DaySeconds(data::Type_Data& Data, std::string_view GROUP = "GPS_Time");

// Builds "TimeStamp" (Time, DaySeconds, HHMMSS, DDMMYY, UNIX_Timestamp) from "GPS_Time" and
// "GPS_Date". Rows without a valid date and time are dropped (invalid dates with a console
// line naming the log), then rows whose Unix time repeats the one before, and the first row.
// False when one of the two groups is missing.
bool Create_Timestamp_Group(data::Type_Data& Data, const store::Type_Meta& meta = {});

// Seconds since 1970 UTC of an hhmmss.sss time of day and a ddmmyy date (year 2000 + yy);
// empty when either number is not above 0 or they form no valid date and time.
std::optional<double> gps_unix_timestamp(double hhmmss, double ddmmyy);

// hhmmss.sss numbers from day seconds (TRACE_SECONDS) into TRACE_RES; false when missing.
bool Trace_Create_HHMMSS_fromSeconds(data::Type_Data& Data, std::string_view GROUP,
                                     std::string_view TRACE_SECONDS = "DaySeconds",
                                     std::string_view TRACE_RES = "HHMMSS");

}  // namespace mv::processing
