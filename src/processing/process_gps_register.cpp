/*
 * Registers the GPS preprocessing and dynamics-group steps in a step table under the names that
 * configurations use.
 */
#include "processing/gps_dynamics.hpp"
#include "processing/gps_pre.hpp"
#include "processing/process_step.hpp"

namespace mv::processing {

void register_gps_steps(ProcessStepTable& table) {
  table.add("Process_GPS_Pre", &Process_GPS_Pre);
  table.add("Process_GPS_Create_Group_Dynamics", &Process_GPS_Create_Group_Dynamics);
}

}  // namespace mv::processing
