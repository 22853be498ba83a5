/*
 * Computes attitude angles and stores them as new traces in the sensor groups. Accelerometer pitch
 * and roll come from ratios of the gravity components. With the GPS longitudinal acceleration
 * interpolated to sensor time, a corrected pitch is also stored. The gyroscope lean angle is
 * worked out two ways: once from the direction of the smoothed Y/Z rate vector, and once by
 * iterating the steady-turn formula with the GPS speed. Both gyroscope functions get their
 * smoothed rates from smoothed_yz, so GyroY and GyroZ stay unsmoothed.
 */
#include "processing/imu_attitude.hpp"

#include <cmath>
#include <limits>

#include "core/syslog.hpp"
#include "data/scratch_name.hpp"
#include "geo/constants.hpp"
#include "geo/interpolation.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/imu_common.hpp"

namespace mv::processing {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the vector by value and scales it in place, so callers hand over a copy such as gps_copy's
// result.
std::vector<double> to_degrees(std::vector<double> v) {
  for (double& x : v) x *= geo::FACTOR_rad_2_deg;
  return v;
}

// GyroY and GyroZ smoothed over 1 s in two passes, as arrays (the group is left unchanged).
std::pair<std::vector<double>, std::vector<double>> smoothed_yz(data::Type_Data& Data) {
  // Precondition: the gyroscope group exists, which both callers check through imu_group first.
  data::Type_Group& g = *Data.find(IMU_GYRO.group);
  const data::ScratchTrace ys(g), zs(g);
  data::store_trace(g, ys, gps_copy(g, "GyroY"));
  data::store_trace(g, zs, gps_copy(g, "GyroZ"));
  data::Trace_Smooth(Data, IMU_GYRO.group, data::NameList{ys.name(), zs.name()}, {}, gps_window_t(1.0, false, 2));
  // Removes both scratch traces from the group and returns their smoothed arrays.
  return {g.erase(ys)->release_f64(), g.erase(zs)->release_f64()};
}

}  // namespace

// Lean of a steady turn from centripetal over gravity acceleration. Example: v = 20, w = 0.3 gives
// 6 / 9.81 = 0.612, atan = 0.549, times 1.115 = 0.612, negated to -0.612 rad (about -35 deg).
double lean_from_turn(double v, double w) {
  // Zero yaw rate would give a lean of exactly 0, so it gives NaN instead to mark the lean as
  // undetermined.
  if (w == 0.0) return kNaN;
  return -std::atan(v * w / geo::FACTOR_g_2_mpss) * IMU_LEAN_FACTOR;
}

void Process_AGM_AccelPitchRoll(data::Type_Data& Data, store::Type_Meta&) {
  data::Type_Group* g = imu_group(Data, IMU_ACCEL);
  if (!g) return;
  const std::span<const double> ax = gps_f64(*g, "AccelX");
  const std::span<const double> ay = gps_f64(*g, "AccelY");
  const std::span<const double> az = gps_f64(*g, "AccelZ");
  std::vector<double> pitch(ax.size()), roll(ax.size());
  for (std::size_t i = 0; i < ax.size(); ++i) {
    // Gravity ratios, e.g. ax = 0.1, az = 1 gives pitch -0.0997 rad. With az = 0 the ratio is
    // infinite (atan ±pi/2) or 0/0 (NaN).
    pitch[i] = -std::atan(ax[i] / az[i]);
    roll[i] = std::atan(ay[i] / az[i]);
  }
  data::store_trace(*g, "Pitch_Angle", std::move(pitch));
  data::store_trace(*g, "Roll_Angle", std::move(roll));
  // Both angles are smoothed over 2 s in place, so the degree copies below come from the smoothed
  // values.
  data::Trace_Smooth(Data, IMU_ACCEL.group, data::NameList{"Pitch_Angle", "Roll_Angle"}, {}, gps_window_t(2.0, true));
  // Trace_Smooth works on Data by group name, so the group is looked up again before further use.
  g = Data.find(IMU_ACCEL.group);
  data::store_trace(*g, "Pitch_Angle_Deg", to_degrees(gps_copy(*g, "Pitch_Angle")));
  data::store_trace(*g, "Roll_Angle_Deg", to_degrees(gps_copy(*g, "Roll_Angle")));

  // Pitch without the vehicle's own longitudinal acceleration.
  data::Type_Group* speed = Data.find("GPS_Speed");
  // Without GPS longitudinal acceleration, only the uncorrected angles are produced.
  if (!gps_has_traces(speed, {"Time", "Accel_longitudinal"})) return;
  const std::vector<double> a_long =
      geo::interp_linear(gps_f64(*speed, "Time"), gps_f64(*speed, "Accel_longitudinal"), gps_f64(*g, "Time"));
  std::vector<double> ax_corr = gps_copy(*g, "AccelX");
  const std::span<const double> az2 = gps_f64(*g, "AccelZ");
  std::vector<double> pitch_corr(ax_corr.size());
  for (std::size_t i = 0; i < ax_corr.size(); ++i) {
    // Removing the vehicle's own acceleration leaves only the gravity part in X, so the pitch
    // reflects the tilt.
    ax_corr[i] -= a_long[i];
    pitch_corr[i] = -std::atan(ax_corr[i] / az2[i]);
  }
  data::store_trace(*g, "AccelX_corrected", std::move(ax_corr));
  data::store_trace(*g, "Pitch_Angle_corrected", std::move(pitch_corr));
  // Only the corrected pitch is smoothed; AccelX_corrected stays unsmoothed.
  data::Trace_Smooth(Data, IMU_ACCEL.group, "Pitch_Angle_corrected", {}, gps_window_t(2.0, true));
}

void Process_AGM_GyroRollAngle(data::Type_Data& Data, store::Type_Meta&) {
  if (!imu_group(Data, IMU_GYRO)) return;
  auto [gy_s, gz_s] = smoothed_yz(Data);
  data::Type_Group& g = *Data.find(IMU_GYRO.group);
  const std::span<const double> gy = gps_f64(g, "GyroY");
  const std::span<const double> gz = gps_f64(g, "GyroZ");
  const std::size_t n = gy.size();
  std::vector<double> roll(n), pitch_rate(n), yaw_rate(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The lean is taken only above 0.2 rad/s of smoothed yaw; e.g. gy_s = 0.1, gz_s = 0.25 gives
    // atan(0.4) = 0.380 rad, while gz_s = 0.1 gives NaN.
    const double a = std::abs(gz_s[i]) > IMU_GYRO_ROLL_THRESHOLD ? std::atan(gy_s[i] / gz_s[i]) : kNaN;
    roll[i] = a;
    const double c = std::cos(a), s = std::sin(a);
    // Rotates the unsmoothed rates about X by the lean angle into pitch and yaw rate of the leaned
    // frame; a NaN angle makes both NaN.
    pitch_rate[i] = c * gy[i] - s * gz[i];
    yaw_rate[i] = s * gy[i] + c * gz[i];
  }
  data::store_trace(g, "GyroY_smooth", std::move(gy_s));
  data::store_trace(g, "GyroZ_smooth", std::move(gz_s));
  data::store_trace(g, "Roll_Angle_highdyn", std::move(roll));
  data::store_trace(g, "Pitch_Rate", std::move(pitch_rate));
  data::store_trace(g, "Yaw_Rate", std::move(yaw_rate));
}

void Process_AGM_GyroRollAngle2(data::Type_Data& Data, store::Type_Meta&) {
  if (!imu_group(Data, IMU_GYRO)) return;
  data::Type_Group* dyn = Data.find("GPS_Dynamics");
  if (!gps_has_traces(dyn, {"Time", "Velocity"})) return;
  const std::vector<double> v =
      geo::interp_linear(gps_f64(*dyn, "Time"), gps_f64(*dyn, "Velocity"), gps_f64(*Data.find(IMU_GYRO.group), "Time"));
  auto [gy_s, gz_s] = smoothed_yz(Data);
  const std::size_t n = v.size();
  // w starts as the smoothed yaw rate and is refined per sample.
  std::vector<double> roll(n), w(gz_s);
  for (std::size_t i = 0; i < n; ++i) {
    // Three fixed-point passes: lean from speed and yaw rate, then the yaw rate again as the
    // smoothed Y/Z rate projected onto the leaned vertical. A NaN lean keeps w NaN for the
    // remaining passes.
    for (int k = 0; k < 3; ++k) {
      const double r = lean_from_turn(v[i], w[i]);
      w[i] = std::sin(r) * gy_s[i] + std::cos(r) * gz_s[i];
    }
    roll[i] = lean_from_turn(v[i], w[i]);
  }
  data::Type_Group& g = *Data.find(IMU_GYRO.group);
  data::store_trace(g, "Roll_Angle_lowdyn", std::move(roll));
  // Stores the yaw rate of the last pass, which also gave the stored lean.
  data::store_trace(g, "Yaw_Rate_lowdyn", std::move(w));
}

}  // namespace mv::processing
