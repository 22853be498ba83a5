/*
 * Makes the basic processing steps callable by name: each table entry pairs a step name with the
 * function of the same name. Process_Basic is listed next to its own sub-steps, so each of them
 * can also run alone.
 */
#include "processing/process_basic.hpp"
#include "processing/process_step.hpp"

namespace mv::processing {

void register_basic_steps(ProcessStepTable& table) {
  table.add("Process_Basic", &Process_Basic);
  table.add("Process_Basic_DataMeta", &Process_Basic_DataMeta);
  table.add("Process_Basic_Eventlog", &Process_Basic_Eventlog);
  table.add("Process_Basic_Extract_NAV", &Process_Basic_Extract_NAV);
  table.add("Process_Basic_UnpackGroups", &Process_Basic_UnpackGroups);
  table.add("Process_Misc", &Process_Misc);
  table.add("Process_LVBattery", &Process_LVBattery);
  table.add("Process_Baro_Pre", &Process_Baro_Pre);
  table.add("Process_Baro", &Process_Baro);
  table.add("Process_MLX_Motorcycle", &Process_MLX_Motorcycle);
  table.add("Process_Debug", &Process_Debug);
  table.add("Process_Cleanup", &Process_Cleanup);
  table.add("Process_StandStill_StartEnd", &Process_StandStill_StartEnd);
}

}  // namespace mv::processing
