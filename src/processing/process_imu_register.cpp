/*
 * Registers the AGM steps in a step table by name: the preprocessing and main steps run by the
 * configurations, plus extra bias, smoothing and correction steps.
 */
#include "processing/imu_agm.hpp"
#include "processing/imu_extra.hpp"
#include "processing/imu_gyro_bias.hpp"
#include "processing/imu_pre.hpp"
#include "processing/process_step.hpp"

namespace mv::processing {

void register_imu_steps(ProcessStepTable& table) {
  table.add("Process_AGM_Pre", &Process_AGM_Pre);
  table.add("Process_AGM", &Process_AGM);
  // Offered to callers that pass their own step list; no configuration runs them.
  table.add("Process_AGM_CalcGyroTempBias", &Process_AGM_CalcGyroTempBias);
  table.add("Process_AGM_Re", &Process_AGM_Re);
  table.add("Process_AGM_Smooth", &Process_AGM_Smooth);
  table.add("Process_AGM_Correct_Axis_Manual", &Process_AGM_Correct_Axis_Manual);
  table.add("Process_AGM_Correct_RoadSlope", &Process_AGM_Correct_RoadSlope);
  table.add("Process_AGM_FuseIntegrade_AccelSpeed", &Process_AGM_FuseIntegrade_AccelSpeed);
  table.add("Process_AGM_Correct_Orientation", &Process_AGM_Correct_Orientation);
}

}  // namespace mv::processing
