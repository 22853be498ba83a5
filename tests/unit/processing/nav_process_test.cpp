#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geo/help_math.hpp"
#include "geo/signal.hpp"
#include "gps_test_data.hpp"
#include "processing/gps_dynamics.hpp"
#include "processing/gps_pre.hpp"
#include "processing/nav_ins.hpp"
#include "processing/nav_process.hpp"
#include "unit/data/log_capture.hpp"

namespace mv::processing {
namespace {

using test::trace;

// A car on a 200 m circle, counter-clockwise: 5 s standing, 5 s accelerating at 3 m/s^2,
// then 15 m/s (yaw rate 0.075 rad/s, slow enough for the GPS heading to count as a
// reference). GPS at 10 Hz, calibrated inertial sensors at 100 Hz in SI units, the
// accelerometer tilt as the IMU processing leaves it. No GPS fixes in [gap_from, gap_to).
constexpr double kR = 200.0, kV = 15.0, kStand = 5.0, kAccel = 3.0;

struct Motion {
  double s, v, a;  // distance along the circle, speed, longitudinal acceleration
};
Motion motion_at(double t) {
  const double t_acc = kV / kAccel;
  if (t < kStand) return {0.0, 0.0, 0.0};
  if (t < kStand + t_acc) {
    const double u = t - kStand;
    return {0.5 * kAccel * u * u, kAccel * u, kAccel};
  }
  return {0.5 * kAccel * t_acc * t_acc + kV * (t - kStand - t_acc), kV, 0.0};
}

// The true position relative to the start and the true heading at time t.
struct Truth {
  double north, west, yaw;
};
Truth truth_at(double t) {
  const double a = motion_at(t).s / kR;
  return {kR * std::cos(a) - kR, kR * std::sin(a), a + geo::PI / 2};
}

data::Type_Data circle_log(double duration, double gap_from = -1, double gap_to = -1) {
  test::GpsRun gps;
  for (int k = 0; k * 0.1 <= duration + 1e-9; ++k) {
    const double t = k * 0.1;
    if (t >= gap_from && t < gap_to) continue;
    const Truth tr = truth_at(t);
    const geo::LatLon p = geo::project_plane_2_latlon({tr.north + kR, tr.west}, test::kCentre);
    gps.t.push_back(t);
    gps.lat.push_back(p.lat);
    gps.lon.push_back(p.lon);
    gps.speed_kmh.push_back(motion_at(t).v * 3.6);
    gps.heading_deg.push_back(std::fmod(720.0 - tr.yaw * geo::FACTOR_rad_2_deg, 360.0));
  }
  data::Type_Data d;
  test::add_all(d, gps);
  const auto n = static_cast<std::size_t>(duration * 100) + 1;
  std::vector<double> t(n), zero(n, 0.0), ax(n), ay(n), g(n, 9.81), rate(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = 0.01 * static_cast<double>(i);
    const Motion m = motion_at(t[i]);
    ax[i] = m.a;
    ay[i] = m.v * m.v / kR;
    rate[i] = m.v / kR;
  }
  auto& acc = d["Accelerometer"];
  acc.set("Time", data::Type_Trace(t));
  acc.set("AccelX", data::Type_Trace(ax));
  acc.set("AccelY", data::Type_Trace(ay));
  acc.set("AccelZ", data::Type_Trace(g));
  acc.set("Pitch_Angle", data::Type_Trace(zero));
  acc.set("Roll_Angle", data::Type_Trace(zero));
  auto& gyro = d["Gyroscope"];
  gyro.set("Time", data::Type_Trace(t));
  gyro.set("GyroX", data::Type_Trace(zero));
  gyro.set("GyroY", data::Type_Trace(zero));
  gyro.set("GyroZ", data::Type_Trace(rate));
  return d;
}

store::Type_Meta car_meta() {
  store::Type_Meta meta;
  meta.set("vehicle_type_is_car", Value(true));
  meta.set("imu_mount_set", Value(true));
  meta.set("is_calib_gyro", Value(true));
  return meta;
}

void run_nav(data::Type_Data& d, store::Type_Meta& meta) {
  Process_GPS_Pre(d, meta);
  Process_GPS_Create_Group_Dynamics(d, meta);
  Process_Nav(d, meta);
}

double position_error(const data::Type_Data& d, std::size_t i) {
  const Truth tr = truth_at(trace(d, "INS", "Time")[i]);
  return std::hypot(trace(d, "INS", "Posi_X_nav")[i] - tr.north, trace(d, "INS", "Posi_Y_nav")[i] - tr.west);
}

TEST(ProcessNav, FusedStateFollowsTheTruePath) {
  data::Type_Data d = circle_log(90.0);
  store::Type_Meta meta = car_meta();
  run_nav(d, meta);
  for (const char* g : {"INS", "VDY", "VDY_Ref", "VDY_Ref_IMU_Velx_Head_Posi"}) ASSERT_TRUE(d.contains(g)) << g;

  const auto& t = trace(d, "INS", "Time");
  const auto& yaw = trace(d, "INS", "Orientation_Z_nav");
  double sq_pos = 0, sq_yaw = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(trace(d, "INS", "Vel_Y_hor")[i], 0.0);  // no side slip
    // Standing at the start without a compass, the heading is unknown until the car moves.
    if (t[i] < kStand + 1.0) continue;
    sq_pos += std::pow(position_error(d, i), 2);
    sq_yaw += std::pow(geo::angle_difference(yaw[i], truth_at(t[i]).yaw), 2);
    ++n;
  }
  EXPECT_LT(std::sqrt(sq_pos / n), 1.0);
  EXPECT_LT(std::sqrt(sq_yaw / n), 1.0 * geo::FACTOR_deg_2_rad);
  EXPECT_NEAR(test::interior_mean(trace(d, "INS", "Vel_X_hor")), kV, 0.05);

  // The start values came from the reference; the weights from the logger-type table.
  EXPECT_EQ(meta.find("ins_start_vel")->as_list()[0].as_double(), 0.0);
  EXPECT_EQ(meta.find("ins_start_ori")->as_list()[0].as_double(), 0.0);
  EXPECT_NEAR(meta.find("ins_ref_alpha_v")->as_double(), 0.0450031655878603, 1e-15);

  // "VDY": the same state under the vehicle-dynamics names, heading wrapped.
  const auto& vdy_yaw = trace(d, "VDY", "Yaw_Angle");
  for (double y : vdy_yaw) {
    if (std::isnan(y)) continue;
    ASSERT_LE(std::abs(y), geo::PI + 1e-12);
  }
  EXPECT_NEAR(test::interior_mean(trace(d, "VDY", "Yaw_Rate")), kV / kR, 1e-3);
  EXPECT_NEAR(test::interior_mean(trace(d, "VDY", "Accel_lateral")), kV * kV / kR, 1e-3);
  EXPECT_TRUE(d.find("VDY")->contains("Roll_Angle_Deg"));
  // Analysis traces.
  EXPECT_NEAR(test::interior_mean(trace(d, "INS", "Distance_Error")), 0.0, 1.0);
}

TEST(ProcessNav, GpsOutageIsBridgedByTheInertialSensors) {
  // 10 s without fixes on the curve: the straight line "GPS_Dynamics" draws across the gap
  // lies up to 14 m inside the arc and must not serve as a reference.
  data::Type_Data d = circle_log(60.0, 30.0, 40.0);
  store::Type_Meta meta = car_meta();
  run_nav(d, meta);
  ASSERT_TRUE(d.contains("INS"));
  const auto& t = trace(d, "INS", "Time");
  const auto& ref_x = trace(d, "INS", "Posi_X_nav_ref");
  double worst = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] > 30.2 && t[i] < 39.8) {
      EXPECT_TRUE(std::isnan(ref_x[i])) << t[i];
      worst = std::max(worst, position_error(d, i));
    }
  }
  EXPECT_GT(worst, 0.0);
  EXPECT_LT(worst, 3.0);
}

TEST(ProcessNav, PositionHeldOnTheReferenceBeforeTheManeuverStart) {
  data::Type_Data d = circle_log(40.0);
  store::Type_Meta meta = car_meta();
  meta.set("maneuver_t_start", Value(20.0));
  meta.set("ins_ref_alpha_p", Value(0.0));  // afterwards pure integration
  run_nav(d, meta);
  const auto& t = trace(d, "INS", "Time");
  const auto& x = trace(d, "INS", "Posi_X_nav");
  const auto& x_ref = trace(d, "INS", "Posi_X_nav_ref");
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i] < 20.0) {
      ASSERT_DOUBLE_EQ(x[i], x_ref[i]) << t[i];
    } else if (t[i] > 30.0) {
      ASSERT_NE(x[i], x_ref[i]) << t[i];
    }
  }
}

TEST(ProcessNav, SkipsWithoutVehicleMountOrGyroCalibration) {
  struct Case {
    const char* unset;
    const char* message;
  };
  for (const Case& c : {Case{"vehicle_type_is_car", "Process_Nav Skipped - No Vehicle Set"},
                        Case{"imu_mount_set", "Process_Nav Skipped - Mount not calibrated"},
                        Case{"is_calib_gyro", "Process_Nav Skipped - Gyro not calibrated"}}) {
    data::Type_Data d = circle_log(10.0);
    store::Type_Meta meta = car_meta();
    Process_GPS_Pre(d, meta);
    Process_GPS_Create_Group_Dynamics(d, meta);
    meta.set(c.unset, Value(false));
    OutputCapture cap;
    Process_Nav(d, meta);
    cap.finish();
    EXPECT_FALSE(d.contains("INS")) << c.unset;
    EXPECT_NE((cap.log + cap.out).find(c.message), std::string::npos) << c.unset;
  }
  // A damaged time stamp (a gyroscope sample weeks after the start) asks for no grid.
  {
    data::Type_Data d = circle_log(10.0);
    const std::span<double> gt = d.find("Gyroscope")->find("Time")->f64_inplace();
    gt.back() = 4.0e6;
    store::Type_Meta meta = car_meta();
    run_nav(d, meta);
    EXPECT_FALSE(d.contains("INS"));
  }
  // Without the inertial groups it skips silently.
  data::Type_Data d = circle_log(10.0);
  d.erase("Gyroscope");
  store::Type_Meta meta = car_meta();
  run_nav(d, meta);
  EXPECT_FALSE(d.contains("INS"));
  EXPECT_FALSE(d.contains("VDY"));
}

TEST(ProcessNav, ReferenceWeightsByLoggerType) {
  struct Case {
    const char* logger;
    double yaw, v;
  };
  for (const Case& c : {Case{"Vandrel2", 0.0062439533909747, 0.0450031655878603},
                        Case{"VandrelSIM7000", 0.0031317539583613544, geo::get_lowpass_coeff(0.025, 0.1)},
                        Case{"Unknown", 0.0062439533909747, 0.0450031655878603}}) {
    data::Type_Data d;
    store::Type_Meta meta;
    meta.set("logger_type", Value(c.logger));
    Process_Nav_Setup_RefAlpha(d, meta);
    EXPECT_NEAR(meta.find("ins_ref_alpha_yaw")->as_double(), c.yaw, 1e-15) << c.logger;
    EXPECT_NEAR(meta.find("ins_ref_alpha_v")->as_double(), c.v, 1e-15) << c.logger;
  }
  store::Type_Meta meta;
  meta.set("logger_type", Value("Smartphone"));
  meta.set("ins_ref_alpha_yaw", Value(0.5));
  data::Type_Data d;
  Process_Nav_Setup_RefAlpha(d, meta);
  EXPECT_EQ(meta.find("ins_ref_alpha_yaw")->as_double(), 0.5);
  EXPECT_NEAR(meta.find("ins_ref_alpha_roll")->as_double(), geo::get_lowpass_coeff(0.025, 0.1), 1e-15);
}

}  // namespace
}  // namespace mv::processing
