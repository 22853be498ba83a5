// The vehicle-dynamics result of the navigation fusion ("VDY", resampled from "INS" under
// the names of the reference groups) and the zero start of the position and heading traces.
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// "VDY" on a 25 ms grid over "INS" (order 0.5); "Yaw_Angle" wrapped, "Roll_Angle_Deg".
void Process_Nav_Create_GroupVDY_fromINS(data::Type_Data& Data, store::Type_Meta& meta);
// Positions of the "INS" references, "GPS_Dynamics" and the reference groups start at 0;
// continuous headings lose their whole turns at the start.
void Process_Nav_Zero_StartValues(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
