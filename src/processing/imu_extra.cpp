/*
 * Inertial operations for callers assembling their own step lists, working on the same traces and
 * parameters as the main inertial step. The road-slope rotation writes Accel_longitudinal_slope,
 * which the speed fusion runs first and then reads. The orientation estimate writes only the
 * imu_mount_pitch parameter, which Process_AGM_MountCorrection reads on a later run. Restoring
 * from raw copies makes it possible to redo the bias, mounting and attitude steps without
 * compounding earlier corrections.
 */
#include "processing/imu_extra.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "geo/constants.hpp"
#include "geo/interpolation.hpp"
#include "geo/signal.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/imu_attitude.hpp"
#include "processing/imu_calib.hpp"
#include "processing/imu_common.hpp"
#include "processing/imu_gyro_bias.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

namespace {

constexpr double kFuseWeight = 0.15;        // pull towards the GPS speed, per second
constexpr std::size_t kLevelSamples = 150;  // samples of the standing start

// Element-wise exchange of the X and Y samples; both axes are expected to have equal length.
void swap_xy(data::Type_Group& g, const ImuSensor& s) {
  const std::span<double> a = gps_f64(g, s.axes[0]);
  std::ranges::swap_ranges(a, gps_f64(g, s.axes[1]));
}

}  // namespace

void Process_AGM_Re(data::Type_Data& Data, store::Type_Meta& meta) {
  // Only sensors with all three "_raw" traces are restored; the others keep their current samples.
  for (const ImuSensor* s : {&IMU_GYRO, &IMU_ACCEL, &IMU_MAG}) {
    data::Type_Group* g = imu_group(Data, *s);
    if (!g || !gps_has_traces(g, {imu_raw_name(s->axes[0]), imu_raw_name(s->axes[1]), imu_raw_name(s->axes[2])}))
      continue;
    // Overwriting each axis with its raw copy means the rerun corrections start from unmodified
    // data. Accelerometer and compass calibration and the compass heading are not rerun.
    for (std::string_view axis : s->axes) data::store_trace(*g, axis, gps_copy(*g, imu_raw_name(axis)));
  }
  Process_AGM_GyroBiasCorrection(Data, meta);
  Process_AGM_MountCorrection(Data, meta);
  Process_AGM_AccelPitchRoll(Data, meta);
  if (store::META_ENABLED(meta, "vehicle_type_is_motorcycle")) {
    Process_AGM_GyroRollAngle(Data, meta);
    Process_AGM_GyroRollAngle2(Data, meta);
  }
}

void Process_AGM_Smooth(data::Type_Data& Data, store::Type_Meta&) {
  const std::pair<const ImuSensor*, double> plan[] = {{&IMU_GYRO, 0.25}, {&IMU_ACCEL, 0.6}};
  for (const auto& [s, window] : plan) {
    if (!imu_group(Data, *s)) continue;
    data::NameList in, out;
    for (std::string_view axis : s->axes) {
      in.names.emplace_back(axis);
      out.names.push_back(std::string(axis) + "_smooth");
    }
    // Separate output names keep the original axis traces unsmoothed.
    data::Trace_Smooth(Data, s->group, in, out, gps_window_t(window, false));
  }
}

void Process_AGM_Correct_Axis_Manual(data::Type_Data& Data, store::Type_Meta&) {
  if (data::Type_Group* g = imu_group(Data, IMU_ACCEL)) {
    // Swap, then negate the new X: (ax, ay) = (1, 2) becomes (-2, 1). The gyroscope is only
    // swapped.
    swap_xy(*g, IMU_ACCEL);
    for (double& x : gps_f64(*g, "AccelX")) x = -x;
  }
  if (data::Type_Group* g = imu_group(Data, IMU_GYRO)) swap_xy(*g, IMU_GYRO);
}

void Process_AGM_Correct_RoadSlope(data::Type_Data& Data, store::Type_Meta&) {
  data::Type_Group* acc = imu_group(Data, IMU_ACCEL);
  data::Type_Group* dyn = Data.find("GPS_Dynamics");
  if (!acc || !gps_has_traces(dyn, {"Time", "Pitch_Angle"})) return;
  const std::vector<double> pitch =
      geo::interp_linear(gps_f64(*dyn, "Time"), gps_f64(*dyn, "Pitch_Angle"), gps_f64(*acc, "Time"));
  // Prefers the acceleration-corrected X when Process_AGM_AccelPitchRoll produced it.
  const std::span<const double> ax = gps_f64(*acc, acc->contains("AccelX_corrected") ? "AccelX_corrected" : "AccelX");
  const std::span<const double> az = gps_f64(*acc, "AccelZ");
  std::vector<double> lon(ax.size()), vert(ax.size());
  for (std::size_t i = 0; i < ax.size(); ++i) {
    // Back from the road plane to the level frame: about the lateral axis by minus the road
    // climb angle (Pitch_Angle is negative uphill), so gravity leaves the longitudinal part.
    // An invalid pitch counts as level.
    const double a = std::isfinite(pitch[i]) ? pitch[i] : 0.0;
    // Example: a = -0.05 rad, ax = 0, az = 9.81 gives lon = -0.490 and vert = 9.80.
    lon[i] = std::cos(a) * ax[i] + std::sin(a) * az[i];
    vert[i] = -std::sin(a) * ax[i] + std::cos(a) * az[i];
  }
  data::store_trace(*acc, "Accel_longitudinal_slope", std::move(lon));
  data::store_trace(*acc, "Accel_vertical_slope", std::move(vert));
}

void Process_AGM_FuseIntegrade_AccelSpeed(data::Type_Data& Data, store::Type_Meta& meta) {
  // Runs the slope correction itself, so callers need not order it first.
  Process_AGM_Correct_RoadSlope(Data, meta);
  data::Type_Group* acc = Data.find(IMU_ACCEL.group);
  data::Type_Group* speed = Data.find("GPS_Speed");
  if (!gps_has_traces(acc, {"Time", "Accel_longitudinal_slope"}) || !gps_has_traces(speed, {"Time", "Velocity"}))
    return;
  const std::span<const double> t = gps_f64(*acc, "Time");
  const std::vector<double> v_gps = geo::interp_linear(gps_f64(*speed, "Time"), gps_f64(*speed, "Velocity"), t);
  // Starts the integration at the GPS speed of the first sample, or 0 when none is available or it
  // is not finite.
  const double v0 = v_gps.empty() || !std::isfinite(v_gps.front()) ? 0.0 : v_gps.front();
  data::store_trace(*acc, "Velocity_fused",
                    geo::integrate_fuse(t, gps_f64(*acc, "Accel_longitudinal_slope"), std::span<const double>(v_gps),
                                        kFuseWeight, v0));
}

void Process_AGM_Correct_Orientation(data::Type_Data& Data, store::Type_Meta& meta) {
  data::Type_Group* acc = imu_group(Data, IMU_ACCEL);
  if (!acc) return;
  const std::span<const double> ax = gps_f64(*acc, "AccelX");
  const std::span<const double> az = gps_f64(*acc, "AccelZ");
  double sx = 0, sz = 0;
  std::size_t n = 0;
  // Uses up to the first 150 samples, skipping those with a non-finite X or Z.
  for (std::size_t i = 0; i < std::min(kLevelSamples, ax.size()); ++i)
    if (std::isfinite(ax[i]) && std::isfinite(az[i])) {
      sx += ax[i];
      sz += az[i];
      ++n;
    }
  if (n == 0) return;
  // The rotation about y that brings the mean gravity vector onto the z axis.
  const double pitch_deg = std::atan2(-sx, sz) * geo::FACTOR_rad_2_deg;
  console_line(fmt::format("Process_AGM_Correct_Orientation: mounting pitch {} deg", pitch_deg));
  // Overwrites any existing imu_mount_pitch; the samples are rotated only when
  // Process_AGM_MountCorrection runs afterwards.
  meta.set("imu_mount_pitch", pitch_deg);
}

}  // namespace mv::processing
