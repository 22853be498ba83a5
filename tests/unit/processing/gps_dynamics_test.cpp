/*
 * Tests that the GPS dynamics step, run after the GPS pre-processing step on synthetic circular
 * runs, builds a "GPS_Dynamics" group whose traces agree with circular-motion physics. Each test
 * builds metadata that names a vehicle type, fills the data with a test run's GPS groups, then
 * calls Process_GPS_Pre before Process_GPS_Create_Group_Dynamics. The timestamp test shows the
 * group is not built when the pre step is skipped. The vehicle type decides whether the group
 * exists and whether it has roll traces. Malformed inputs must pass both steps without throwing
 * and leave equal-length traces.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "expect_arrays.hpp"
#include "gps_test_data.hpp"
#include "processing/gps_dynamics.hpp"
#include "processing/gps_pre.hpp"

namespace mv::processing {
namespace {

using test::interior_mean;
using test::trace;

// Builds metadata with a single boolean flag set to true; the tests pass vehicle-type keys, so
// each call selects one vehicle type.
store::Type_Meta vehicle(std::string_view key) {
  store::Type_Meta meta;
  meta.set(key, Value(true));
  return meta;
}

// Runs the two steps in the order the dynamics step needs: the pre step first, then group
// creation, both on the same meta.
data::Type_Data processed(const test::GpsRun& run, store::Type_Meta& meta) {
  data::Type_Data d;
  test::add_all(d, run);
  Process_GPS_Pre(d, meta);
  Process_GPS_Create_Group_Dynamics(d, meta);
  return d;
}

TEST(GpsDynamics, CircleAtConstantSpeedMatchesPhysics) {
  // Two laps of a 50 m circle at 15 m/s, counter-clockwise (left turn), GPS at 10 Hz.
  const double r = 50.0, v = 15.0, lap = 2 * geo::PI * r / v;
  store::Type_Meta meta = vehicle("vehicle_type_is_motorcycle");
  // The local frame origin is the circle's centre at altitude 100, so the north/west positions
  // checked below are offsets from the centre.
  meta.set("nav_frame_origin", Value(List{Value(test::kCentre.lat), Value(test::kCentre.lon), Value(100.0)}));
  const data::Type_Data d = processed(test::circle_run(r, v, 2 * lap), meta);
  ASSERT_TRUE(d.contains("GPS_Dynamics"));

  const auto& t = trace(d, "GPS_Dynamics", "Time");
  // The dynamics group is expected on a 0.025 s grid, four times finer than the 0.1 s GPS spacing.
  EXPECT_NEAR(t[1] - t[0], 0.025, 1e-3);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Velocity")), v, 1e-9);
  // For v = 15 m/s and r = 50 m the expected yaw rate is v/r = 0.3 rad/s, the curvature 1/r = 0.02
  // 1/m and the centrifugal acceleration v²/r = 4.5 m/s².
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Yaw_Rate")), v / r, 0.005);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Course_Curvature")), 1 / r, 1e-4);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Course_Radius")), r, 0.5);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Accel_Centrifugal")), v * v / r, 0.05);
  // Leaning into a left turn is a negative roll (x forward, y left, z up).
  const double roll = -std::atan(v * v / r / 9.81) * 1.115;
  // With v²/r = 4.5 m/s² the expected roll is -atan(4.5/9.81)·1.115 ≈ -0.430·1.115 ≈ -0.480 rad.
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Roll_Angle")), roll, 0.005);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Roll_Angle_Deg")), roll * geo::FACTOR_rad_2_deg, 0.3);
  // Two laps cover 2·2π·50 ≈ 628.3 m; the tolerance is 0.5 % of that, about 3.1 m.
  EXPECT_NEAR(trace(d, "GPS_Dynamics", "Distance").back(), 2 * 2 * geo::PI * r, 0.005 * 4 * geo::PI * r);

  // Flat road: no climb, no pitch.
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Pitch_Angle")), 0.0, 1e-9);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Velocity_Altitude")), 0.0, 1e-9);

  // Origin at the centre: every position lies r away; speed in the plane is v.
  const auto& n = trace(d, "GPS_Dynamics", "Posi_North");
  const auto& w = trace(d, "GPS_Dynamics", "Posi_West");
  const auto& vn = trace(d, "GPS_Dynamics", "Velocity_North");
  const auto& vw = trace(d, "GPS_Dynamics", "Velocity_West");
  // Checks every 97th sample in the middle three fifths of the run, away from both ends.
  for (std::size_t i = n.size() / 5; i < 4 * n.size() / 5; i += 97) {
    EXPECT_NEAR(std::hypot(n[i], w[i]), r, 0.05) << i;
    EXPECT_NEAR(std::hypot(vn[i], vw[i]), v, 1e-9) << i;
    // Heading along the tangent, counter-clockwise: velocity perpendicular to the radius.
    EXPECT_NEAR((n[i] * vn[i] + w[i] * vw[i]) / (r * v), 0.0, 0.03) << i;
    // In the north/west plane the cross product of position and velocity is positive for
    // counter-clockwise motion about the origin, which fixes the direction of travel and not only
    // the perpendicularity checked above.
    EXPECT_GT(n[i] * vw[i] - w[i] * vn[i], 0.0) << i;
  }
  const auto& up = trace(d, "GPS_Dynamics", "Posi_Up");
  // The up coordinate at mid-run is expected to be exactly zero, not merely close to it.
  EXPECT_EQ(up[up.size() / 2], 0.0);
}

TEST(GpsDynamics, ClockwiseMotorcycleLeansRight) {
  store::Type_Meta meta = vehicle("vehicle_type_is_motorcycle");
  const data::Type_Data d = processed(test::circle_run(40.0, 12.0, 30.0, 0.1, false), meta);
  // Clockwise turning gives a negative yaw rate, -12/40 = -0.3 rad/s, and a positive roll above
  // 0.3 rad, the mirror of the first test.
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Dynamics", "Yaw_Rate")), -12.0 / 40.0, 0.005);
  EXPECT_GT(interior_mean(trace(d, "GPS_Dynamics", "Roll_Angle")), 0.3);
  // Origin defaults to the first position.
  EXPECT_NEAR(trace(d, "GPS_Dynamics", "Posi_North").front(), 0.0, 1e-9);
  EXPECT_NEAR(trace(d, "GPS_Dynamics", "Posi_West").front(), 0.0, 1e-9);
}

TEST(GpsDynamics, VehicleTypeDecidesGroupAndRollTraces) {
  const test::GpsRun run = test::circle_run(40.0, 12.0, 20.0);
  store::Type_Meta none;
  // With no vehicle-type flag, and with the free type, the dynamics step adds no group at all.
  EXPECT_FALSE(processed(run, none).contains("GPS_Dynamics"));
  store::Type_Meta free_type = vehicle("vehicle_type_is_free");
  EXPECT_FALSE(processed(run, free_type).contains("GPS_Dynamics"));

  store::Type_Meta car = vehicle("vehicle_type_is_car");
  const data::Type_Data d = processed(run, car);
  ASSERT_TRUE(d.contains("GPS_Dynamics"));
  const data::Type_Group& g = *d.find("GPS_Dynamics");
  // A car gets no roll traces; the motorcycle tests above are where Roll_Angle is checked.
  for (const char* name : {"Roll_Angle", "Roll_Angle_Deg", "Roll_Rate"}) EXPECT_FALSE(g.contains(name)) << name;
  for (const char* name : {"Time",
                           "Posi_lat",
                           "Posi_lon",
                           "Velocity",
                           "Heading_Continuous",
                           "Altitude",
                           "Heading",
                           "Accel_longitudinal",
                           "Distance",
                           "Heading_Continuous_smooth",
                           "Yaw_Rate",
                           "Velocity_smooth",
                           "Course_Curvature",
                           "Course_Radius",
                           "Accel_Centrifugal",
                           "Altitude_smooth",
                           "Velocity_Altitude",
                           "Accel_Altitude",
                           "Pitch_Angle",
                           "Pitch_Angle_Deg",
                           "Posi_North",
                           "Posi_West",
                           "Posi_Up",
                           "Velocity_North",
                           "Velocity_West",
                           "Accel_North",
                           "Accel_West"})
    EXPECT_TRUE(g.contains(name)) << name;
  // No leftover trace named tmp may remain in the finished group.
  EXPECT_FALSE(g.contains("tmp"));
  const std::size_t len = g.find("Time")->size();
  // Every trace must share the length of Time, so a single sample index addresses all of them.
  for (const auto& [name, tr] : g) EXPECT_EQ(tr.size(), len) << name;
}

TEST(GpsDynamics, SlowDrivingHasZeroCurvatureAndRadius) {
  store::Type_Meta meta = vehicle("vehicle_type_is_car");
  // At 4 m/s on a 10 m circle the test expects every sample to have curvature and radius of
  // exactly 0, and NaN for centrifugal acceleration and pitch.
  const data::Type_Data d = processed(test::circle_run(10.0, 4.0, 20.0), meta);
  const auto& k = trace(d, "GPS_Dynamics", "Course_Curvature");
  const auto& radius = trace(d, "GPS_Dynamics", "Course_Radius");
  const auto& ac = trace(d, "GPS_Dynamics", "Accel_Centrifugal");
  const auto& pitch = trace(d, "GPS_Dynamics", "Pitch_Angle");
  for (std::size_t i = 0; i < k.size(); ++i) {
    ASSERT_EQ(k[i], 0.0) << i;
    ASSERT_EQ(radius[i], 0.0) << i;
    ASSERT_TRUE(std::isnan(ac[i])) << i;
    ASSERT_TRUE(std::isnan(pitch[i])) << i;
  }
}

TEST(GpsDynamics, TimestampIsResampledAndTemporaryGroupRemoved) {
  store::Type_Meta meta = vehicle("vehicle_type_is_car");
  data::Type_Data d;
  const test::GpsRun run = test::circle_run(40.0, 12.0, 10.0);
  test::add_all(d, run);
  std::vector<double> hhmmss;
  for (double t : run.t) hhmmss.push_back(120000.0 + t);  // 12:00:00.0 .. 12:00:10.0
  // GPS_Time and GPS_Date provide the clock and date from which the UNIX timestamp checked at the
  // end is built.
  d["GPS_Time"].set("Time", data::Type_Trace(run.t));
  d["GPS_Time"].set("HHMMSS", data::Type_Trace(hhmmss));
  d["GPS_Date"].set("Time", data::Type_Trace(std::vector<double>{0.0}));
  d["GPS_Date"].set("DDMMYY", data::Type_Trace(std::vector<double>{141226}));
  // No Hour/Minutes/Seconds: "DaySeconds" cannot be built, so neither can "TimeStamp" here.
  Process_GPS_Create_Group_Dynamics(d, meta);
  EXPECT_FALSE(d.contains("GPS_Dynamics"));  // Process_GPS_Pre has not run: no position heading

  // Adding Hour, Minutes and Seconds lets the pre step build the time of day that the first call
  // lacked.
  d["GPS_Time"].set("Hour", data::Type_Trace(std::vector<double>(run.t.size(), 12)));
  d["GPS_Time"].set("Minutes", data::Type_Trace(std::vector<double>(run.t.size(), 0)));
  d["GPS_Time"].set("Seconds", data::Type_Trace(run.t));
  Process_GPS_Pre(d, meta);
  // Removing TimeStamp before the dynamics step lets the check below show that the step leaves no
  // such group behind.
  d.erase("TimeStamp");
  Process_GPS_Create_Group_Dynamics(d, meta);
  EXPECT_FALSE(d.contains("TimeStamp"));
  const auto& u = trace(d, "GPS_Dynamics", "UNIX_Timestamp");
  const auto& t = trace(d, "GPS_Dynamics", "Time");
  const std::size_t mid = u.size() / 2;
  // The constant is the expected UNIX time at Time zero, so mid-run the timestamp must equal it
  // plus the elapsed Time, within 1 ms.
  EXPECT_NEAR(u[mid], 1797249600.0 + t[mid], 1e-3);
}

}  // namespace
}  // namespace mv::processing

namespace mv::processing {
namespace {

// Each case feeds empty, short, invalid or mismatched GPS groups through both steps with
// motorcycle meta; neither step may throw.
TEST(GpsSteps, MalformedGpsGroupsAreSkippedOrToleratedWithoutFailure) {
  const std::vector<double> nan3(3, std::nan(""));
  struct Case {
    const char* what;
    std::vector<double> t, lat, lon, kmh;
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}, {}, {}},
      {"one sample", {0}, {48}, {11}, {10}},
      {"two samples", {0, 0.1}, {48, 48.0001}, {11, 11}, {10, 10}},
      {"invalid positions", {0, 0.1, 0.2}, nan3, nan3, nan3},
      {"repeated times", {0, 0, 0}, {48, 48, 48}, {11, 11, 11}, {0, 0, 0}},
      {"speed shorter than positions", {0, 0.1, 0.2}, {48, 48.0001, 48.0002}, {11, 11, 11}, {10}},
  };
  for (const auto& c : cases) {
    data::Type_Data d;
    d["GPS_Position"].set("Time", data::Type_Trace(c.t));
    d["GPS_Position"].set("Lat", data::Type_Trace(c.lat));
    d["GPS_Position"].set("Lon", data::Type_Trace(c.lon));
    d["GPS_Speed"].set(
        "Time", data::Type_Trace(std::vector<double>(c.t.begin(), c.t.begin() + static_cast<long>(c.kmh.size()))));
    d["GPS_Speed"].set("Velocity", data::Type_Trace(c.kmh));
    d["GPS_Heading"].set("Time", data::Type_Trace(c.t));
    // Every case uses a constant heading of 400 and an altitude of 1, so only the position, time
    // and speed inputs differ between cases.
    d["GPS_Heading"].set("Heading", data::Type_Trace(std::vector<double>(c.t.size(), 400.0)));
    d["GPS_Altitude"].set("Time", data::Type_Trace(c.t));
    d["GPS_Altitude"].set("Altitude", data::Type_Trace(std::vector<double>(c.t.size(), 1.0)));
    store::Type_Meta meta = vehicle("vehicle_type_is_motorcycle");
    EXPECT_NO_THROW(Process_GPS_Pre(d, meta)) << c.what;
    EXPECT_NO_THROW(Process_GPS_Create_Group_Dynamics(d, meta)) << c.what;
    // Building the group is optional for these inputs; when it exists, its traces must all have
    // the length of its Time.
    if (const data::Type_Group* g = d.find("GPS_Dynamics")) {
      const std::size_t n = g->find("Time")->size();
      for (const auto& [name, tr] : *g) EXPECT_EQ(tr.size(), n) << c.what << " " << name;
    }
  }
}

}  // namespace
}  // namespace mv::processing
