// First GPS step: timestamp group, speed in m/s with distance and longitudinal acceleration,
// position-derived speed and heading, logged heading in the system convention with yaw
// rate, and altitude derivatives.
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Does nothing without "GPS_Position"; "GPS_Speed" and "GPS_Heading" are built from the
// positions when the log has none.
void Process_GPS_Pre(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
