/*
 * Applies per-axis offset and scale calibration and a mounting rotation to the sensor axis traces,
 * overwriting the samples through the spans from gps_f64. Calibration runs only when
 * "<prefix>_set" is enabled, and the rotation only when a mounting angle is non-zero. Because the
 * samples are overwritten, running a step twice applies it twice.
 */
#include "processing/imu_calib.hpp"

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "geo/help_math.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/imu_common.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

namespace {

// prefix "calib_accel" -> "calib_accel_x_offset" ... "calib_accel_z_scale".
void offset_scale(data::Type_Data& Data, const store::Type_Meta& meta, const ImuSensor& s, std::string_view prefix) {
  data::Type_Group* g = imu_group(Data, s);
  // A missing offset counts as 0 and a missing scale as 1, e.g. v = 1.05, offset 0.05, scale 0.98
  // gives 0.98.
  if (!g || !store::META_ENABLED(meta, fmt::format("{}_set", prefix))) return;
  constexpr char kAxis[3] = {'x', 'y', 'z'};
  for (int a = 0; a < 3; ++a) {
    const double offset = imu_meta_number(meta, fmt::format("{}_{}_offset", prefix, kAxis[a]), 0.0);
    const double scale = imu_meta_number(meta, fmt::format("{}_{}_scale", prefix, kAxis[a]), 1.0);
    // kAxis[a] pairs the parameter letter with axes[a], so "x" parameters apply to the first axis
    // name.
    for (double& v : gps_f64(*g, s.axes[static_cast<std::size_t>(a)])) v = (v - offset) * scale;
  }
}

void rotate(data::Type_Data& Data, const ImuSensor& s, const geo::Mat3& R) {
  data::Type_Group* g = imu_group(Data, s);
  if (!g) return;
  const std::span<double> x = gps_f64(*g, s.axes[0]);
  const std::span<double> y = gps_f64(*g, s.axes[1]);
  const std::span<double> z = gps_f64(*g, s.axes[2]);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The three originals are copied first because each new component needs all three old ones.
    const double a = x[i], b = y[i], c = z[i];
    x[i] = R[0][0] * a + R[0][1] * b + R[0][2] * c;
    y[i] = R[1][0] * a + R[1][1] * b + R[1][2] * c;
    z[i] = R[2][0] * a + R[2][1] * b + R[2][2] * c;
  }
}

}  // namespace

void Process_AGM_AccelCalibCorrection(data::Type_Data& Data, store::Type_Meta& meta) {
  offset_scale(Data, meta, IMU_ACCEL, "calib_accel");
}

void Process_AGM_CompassCalibCorrection(data::Type_Data& Data, store::Type_Meta& meta) {
  offset_scale(Data, meta, IMU_MAG, "calib_mag");
}

void Process_AGM_MountCorrection(data::Type_Data& Data, store::Type_Meta& meta) {
  const double roll = imu_meta_number(meta, "imu_mount_roll");
  const double pitch = imu_meta_number(meta, "imu_mount_pitch");
  const double yaw = imu_meta_number(meta, "imu_mount_yaw");
  // All-zero angles skip both the rotation and the console line.
  if (roll == 0.0 && pitch == 0.0 && yaw == 0.0) return;
  console_line(fmt::format("Process_AGM_MountCorrection: roll {} pitch {} yaw {} deg", roll, pitch, yaw));
  const geo::Mat3 R = geo::getRotMat(roll, pitch, yaw, true);
  // The same matrix is applied to every sensor, so all three end up in one common frame.
  for (const ImuSensor* s : {&IMU_ACCEL, &IMU_GYRO, &IMU_MAG}) rotate(Data, *s, R);
}

}  // namespace mv::processing
