// The inertial operations no configuration runs: they still have to give sound results when a
// caller lists them.
#include <gtest/gtest.h>

#include <cmath>

#include "processing/imu_calib.hpp"
#include "processing/imu_extra.hpp"
#include "processing/imu_pre.hpp"
#include "unit/processing/process_fixture.hpp"

namespace mv::processing {
namespace {

using test::make_group;
using test::ramp;

// Returns the trace as doubles, or throws naming the group and trace, so a missing output fails
// with a readable message instead of dereferencing null.
const std::vector<double>& tr(const Type_Data& d, const char* g, const char* t) {
  const auto* grp = d.find(g);
  if (!grp || !grp->find(t)) throw std::runtime_error(std::string("missing ") + g + "." + t);
  return grp->find(t)->f64();
}

// n samples spaced dt apart, with constant X, Y and Z traces named after the prefix p.
Type_Group constant(const std::string& p, std::size_t n, double dt, double x, double y, double z) {
  return make_group({{"Time", ramp(n, dt)},
                     {p + "X", std::vector<double>(n, x)},
                     {p + "Y", std::vector<double>(n, y)},
                     {p + "Z", std::vector<double>(n, z)}});
}

// Gravity seen by a logger pitched by tilt is x = -9.81 sin(tilt), z = 9.81 cos(tilt);
// Process_AGM_Correct_Orientation keeps it, and Process_AGM_MountCorrection, with no mounting
// angles in meta, brings sample 100 to x = 0, z = 9.81.
TEST(ImuExtra, LevellingPitchMakesTheStandingAccelerometerLevel) {
  const double tilt = 0.2;  // logger pitched nose down by 0.2 rad
  Type_Data d;
  d.set("Accelerometer", constant("Accel", 200, 0.01, -9.81 * std::sin(tilt), 0, 9.81 * std::cos(tilt)));
  Type_Meta meta;
  Process_AGM_Correct_Orientation(d, meta);
  EXPECT_EQ(tr(d, "Accelerometer", "AccelX")[0], -9.81 * std::sin(tilt)) << "the data are left unchanged";
  Process_AGM_MountCorrection(d, meta);
  EXPECT_NEAR(tr(d, "Accelerometer", "AccelX")[100], 0.0, 1e-9);
  EXPECT_NEAR(tr(d, "Accelerometer", "AccelZ")[100], 9.81, 1e-9);
}

TEST(ImuExtra, RoadSlopeRemovesGravityAndFusedSpeedFollowsTheDrive) {
  // Driving uphill at 5 % while speeding up at 1 m/s^2 from 10 m/s; GPS agrees.
  const double climb = std::atan(0.05), a = 1.0, g = 9.81;
  const std::size_t n = 1000;
  Type_Data d;
  d.set("Accelerometer", constant("Accel", n, 0.01, a + g * std::sin(climb), 0, g * std::cos(climb)));
  std::vector<double> v = ramp(101, 0.1, 10.0);
  d.set("GPS_Speed", make_group({{"Time", ramp(101, 0.1)}, {"Velocity", v}}));
  d.set("GPS_Dynamics", make_group({{"Time", ramp(11, 1.0)}, {"Pitch_Angle", std::vector<double>(11, -climb)}}));
  Type_Meta meta;
  // GPS speed ramps from 10 to 20 m/s over 10 s, matching a = 1 m/s^2. With the slope taken from
  // Pitch_Angle, longitudinal comes out as a cos(climb) and vertical as g + a sin(climb); the
  // fused speed reaches 10 + 9.99 a at the last sample, at 9.99 s.
  Process_AGM_FuseIntegrade_AccelSpeed(d, meta);
  EXPECT_NEAR(tr(d, "Accelerometer", "Accel_longitudinal_slope")[500], a * std::cos(climb), 1e-9);
  EXPECT_NEAR(tr(d, "Accelerometer", "Accel_vertical_slope")[500], g + a * std::sin(climb), 1e-9);
  EXPECT_NEAR(tr(d, "Accelerometer", "Velocity_fused").back(), 10.0 + 9.99 * a, 0.1);
}

TEST(ImuExtra, AxisSwapSmoothingAndRedoFromRawCopies) {
  Type_Data d;
  d.set("Accelerometer", constant("Accel", 100, 0.01, 1, 2, 3));
  d.set("Gyroscope", constant("Gyro", 100, 0.01, 4, 5, 6));
  Type_Meta meta;
  // The manual axis correction maps the accelerometer (x, y) to (-y, x) and swaps the gyroscope x
  // and y axes; z stays.
  Process_AGM_Correct_Axis_Manual(d, meta);
  EXPECT_EQ(tr(d, "Accelerometer", "AccelX")[0], -2);
  EXPECT_EQ(tr(d, "Accelerometer", "AccelY")[0], 1);
  EXPECT_EQ(tr(d, "Gyroscope", "GyroX")[0], 5);
  EXPECT_EQ(tr(d, "Gyroscope", "GyroY")[0], 4);
  Process_AGM_Smooth(d, meta);
  EXPECT_NEAR(tr(d, "Gyroscope", "GyroZ_smooth")[50], 6, 1e-12);
  EXPECT_NEAR(tr(d, "Accelerometer", "AccelZ_smooth")[50], 3, 1e-12);

  // Redoing from the raw copies with a changed mounting does not stack corrections.
  meta.set("datestring", "2024-06-01");
  // Process_AGM_Pre scales the swapped accelerometer from g to m/s^2 (AccelX -2 becomes -2*9.81)
  // and keeps _raw copies; Process_AGM_Re rebuilds from those copies, so calling it twice with a
  // 90 degree yaw still turns raw x into y only once.
  Process_AGM_Pre(d, meta);
  meta.set("imu_mount_yaw", 90.0);
  Process_AGM_Re(d, meta);
  Process_AGM_Re(d, meta);
  EXPECT_NEAR(tr(d, "Accelerometer", "AccelY")[0], -2 * 9.81, 1e-9) << "raw x turned into y once";
  EXPECT_TRUE(d.find("Accelerometer")->contains("Pitch_Angle"));
}

}  // namespace
}  // namespace mv::processing
