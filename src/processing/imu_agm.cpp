/*
 * Entry point of the second inertial step, running the correction and attitude steps in a fixed
 * order on the shared data. The calibration, bias and mounting steps overwrite the axis samples in
 * place, so the heading and pitch/roll computed afterwards read corrected, rotated values.
 */
#include "processing/imu_agm.hpp"

#include "core/syslog.hpp"
#include "processing/imu_attitude.hpp"
#include "processing/imu_calib.hpp"
#include "processing/imu_common.hpp"
#include "processing/imu_compass.hpp"
#include "processing/imu_gyro_bias.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

void Process_AGM(data::Type_Data& Data, store::Type_Meta& meta) {
  // Returns only when all three sensor groups are missing, because each step below checks its own
  // group again.
  if (!imu_group(Data, IMU_ACCEL) && !imu_group(Data, IMU_GYRO) && !imu_group(Data, IMU_MAG)) {
    console_line("Process_AGM: no inertial sensor groups");
    return;
  }
  console_line("Process_AGM");
  Process_AGM_AccelCalibCorrection(Data, meta);
  Process_AGM_CompassCalibCorrection(Data, meta);
  Process_AGM_GyroBiasCorrection(Data, meta);
  Process_AGM_MountCorrection(Data, meta);
  Process_AGM_Compass_Heading(Data, meta);
  Process_AGM_AccelPitchRoll(Data, meta);
  if (store::META_ENABLED(meta, "vehicle_type_is_motorcycle")) {
    Process_AGM_GyroRollAngle(Data, meta);
    Process_AGM_GyroRollAngle2(Data, meta);
  }
}

}  // namespace mv::processing
