/*
 * Registers the electric-drive and development step functions in a step table under string keys.
 * Step lists reach them only through these keys, so a list must spell each one exactly, e.g.
 * Proces_eMerl_Battery.
 */
#include "processing/bms.hpp"
#include "processing/develop.hpp"
#include "processing/emerl.hpp"
#include "processing/process_step.hpp"

namespace mv::processing {

void register_ev_steps(ProcessStepTable& table) {
  table.add("Process_eMerl_Data", &Process_eMerl_Data);
  table.add("Process_SilixconDMC", &Process_SilixconDMC);
  table.add("Process_eMerl_FixCurrentOverflow", &Process_eMerl_FixCurrentOverflow);
  table.add("Proces_eMerl_Battery", &Proces_eMerl_Battery);
  table.add("Process_MotorMap", &Process_MotorMap);
  table.add("Process_BMS_Data", &Process_BMS_Data);
  table.add("Process_BMS_Basic", &Process_BMS_Basic);
  table.add("Process_BMS_CellVoltages", &Process_BMS_CellVoltages);
  table.add("Process_Develop", &Process_Develop);
}

}  // namespace mv::processing
