#include "processing/imu_agm.hpp"
#include "processing/imu_gyro_bias.hpp"
#include "processing/imu_pre.hpp"
#include "processing/process_step.hpp"

namespace mv::processing {

void register_imu_steps(ProcessStepTable& table) {
  table.add("Process_AGM_Pre", &Process_AGM_Pre);
  table.add("Process_AGM", &Process_AGM);
  // Offered to callers that pass their own step list; no configuration runs it.
  table.add("Process_AGM_CalcGyroTempBias", &Process_AGM_CalcGyroTempBias);
}

}  // namespace mv::processing
