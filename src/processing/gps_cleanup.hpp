// Position clean-up before exports: outlier fixes removed from the position and speed
// groups, and the two groups brought to equal length.
#pragma once

#include "data/type_data.hpp"

namespace mv::processing {

// Rows of "GPS_Position" whose "Lat" or "Lon" lies outside mean +- 5 standard deviations are
// removed from "GPS_Position" and "GPS_Speed", unless they are more than 1 % of the rows
// (console line, no change). Returns the number of rows removed.
std::size_t Process_GPS_FixGPSPosiChannel(data::Type_Data& Data);
// Pads the shorter of "GPS_Position" and "GPS_Speed" with copies of its last row; lengths
// differing by more than 10 give a console line and no change (false).
bool CheckGPS_GroupLength(data::Type_Data& Data);

}  // namespace mv::processing
