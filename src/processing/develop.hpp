// Development evaluations: smoothed motor-controller and battery channels, the navigation
// height over the base barometer, and the side-slip study of the navigation filter.
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Each part runs only when its groups are present.
void Process_Develop(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
