// Second inertial step: calibration, bias and mounting corrections, compass heading, pitch and
// roll, and for motorcycles the gyroscope lean angles.
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Runs, in this order: accelerometer and compass calibration, gyroscope bias, mounting,
// compass heading, pitch and roll, and with "vehicle_type_is_motorcycle" both gyroscope
// roll angles. Each part skips when its sensor group is missing.
void Process_AGM(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
