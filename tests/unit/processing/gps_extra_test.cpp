/*
 * Tests the GPS helper steps: a Nelder–Mead minimiser, the barometric altitude correction and its
 * optimiser, removal of position outliers, padding of GPS group lengths, resampling of slow logs,
 * the per-logger time shift, and the split of speed into north and west parts. Each test builds
 * small Type_Data groups by hand, calls one step and compares the traces it writes back into the
 * same data. Steps that refuse their input are checked through their return value and, where they
 * log a message, through captured output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "expect_arrays.hpp"
#include "gps_test_data.hpp"
#include "processing/gps_cleanup.hpp"
#include "processing/gps_extra.hpp"
#include "processing/gps_nelder_mead.hpp"
#include "unit/data/log_capture.hpp"

namespace mv::processing {
namespace {

using mv::test::expect_same;
using test::trace;

TEST(GpsNelderMead, FindsTheMinimumOfACurvedValley) {
  // Rosenbrock's function has its minimum of 0 at (1, 1) inside a narrow curved valley; (-1.2, 1)
  // is its usual starting point.
  auto rosenbrock = [](std::span<const double> p) {
    return 100.0 * std::pow(p[1] - p[0] * p[0], 2) + std::pow(1.0 - p[0], 2);
  };
  const NelderMeadResult r = nelder_mead(rosenbrock, {-1.2, 1.0});
  EXPECT_TRUE(r.converged);
  EXPECT_NEAR(r.x[0], 1.0, 1e-4);
  EXPECT_NEAR(r.x[1], 1.0, 1e-4);
  // NaN regions are avoided rather than taken as minima.
  auto guarded = [](std::span<const double> p) { return p[0] < 0 ? std::nan("") : (p[0] - 2) * (p[0] - 2); };
  EXPECT_NEAR(nelder_mead(guarded, {0.0}).x[0], 2.0, 1e-3);
}

TEST(GpsBaroCorrection, OptimiserRecoversOffsetAndSpeedFactor) {
  // GPS altitude is the terrain; the barometer reads it shifted and with a speed-dependent
  // dynamic-pressure error.
  const double offset = 110.056409, k = 0.0117085739;
  data::Type_Data d;
  std::vector<double> t, gps, baro, v;
  for (int i = 0; i <= 6000; ++i) {
    const double ti = 0.1 * i;
    // Speed swings between 5 and 35 m/s, so the speed term k·v changes enough to be told apart
    // from the constant offset.
    const double vi = 20.0 + 15.0 * std::sin(ti / 37.0);
    const double terrain = 400.0 + 30.0 * std::sin(ti / 90.0);
    t.push_back(ti);
    v.push_back(vi);
    gps.push_back(terrain);
    // Because baro = terrain - offset + k·v, adding the offset and subtracting k·v gives back the
    // GPS altitude exactly.
    baro.push_back(terrain - offset + k * vi);
  }
  baro[10] = 1e6;  // outside the evaluated middle 80 %
  auto& g = d["Altitude"];
  g.set("Time", data::Type_Trace(t));
  g.set("Altitude_GPS", data::Type_Trace(gps));
  g.set("Altitude_BARO", data::Type_Trace(baro));
  g.set("Velocity", data::Type_Trace(v));

  // With the true parameters the error is 0 despite the spike at index 10; shifting the offset by
  // 1 m leaves every evaluated sample off by 1 m, so the error is exactly 1.
  EXPECT_NEAR(*Process_BaroCorrection_Evaluate(d, offset, k), 0.0, 1e-12);
  EXPECT_NEAR(*Process_BaroCorrection_Evaluate(d, offset + 1.0, k), 1.0, 1e-9);
  // The optimiser returns the fitted (offset, factor) pair and writes Altitude_BARO_corrected into
  // the Altitude group.
  const auto best = Process_BaroCorrection_Optimizer(d);
  ASSERT_TRUE(best);
  EXPECT_NEAR(best->first, offset, 1e-3);
  EXPECT_NEAR(best->second, k, 1e-4);
  const auto& corrected = trace(d, "Altitude", "Altitude_BARO_corrected");
  EXPECT_NEAR(corrected[3000], gps[3000], 1e-3);

  data::Type_Data empty;
  // Without an Altitude group there is nothing to fit, and an empty result comes back.
  EXPECT_FALSE(Process_BaroCorrection_Optimizer(empty));
}

// Builds a 10 Hz track that wobbles about 1e-4 degrees around one point, with speed equal to the
// row index so that removed rows can be identified; each listed row gets latitude 49, about a
// degree away.
data::Type_Data noisy_track(std::size_t n, std::initializer_list<std::size_t> outliers) {
  data::Type_Data d;
  std::vector<double> t, lat, lon, vel;
  for (std::size_t i = 0; i < n; ++i) {
    t.push_back(0.1 * static_cast<double>(i));
    lat.push_back(48.0 + 1e-4 * std::sin(static_cast<double>(i)));
    lon.push_back(11.0 + 1e-4 * std::cos(static_cast<double>(i)));
    vel.push_back(static_cast<double>(i));
  }
  for (std::size_t i : outliers) lat[i] = 49.0;
  d["GPS_Position"].set("Time", data::Type_Trace(t));
  d["GPS_Position"].set("Lat", data::Type_Trace(lat));
  d["GPS_Position"].set("Lon", data::Type_Trace(lon));
  d["GPS_Speed"].set("Time", data::Type_Trace(t));
  d["GPS_Speed"].set("Velocity", data::Type_Trace(vel));
  return d;
}

TEST(GpsCleanup, OutlierFixesAreRemovedFromPositionAndSpeed) {
  data::Type_Data d = noisy_track(200, {57});
  // Row 57 is removed from both groups, so index 57 now holds the old row 58: speed 58 and time
  // 5.8 s.
  EXPECT_EQ(Process_GPS_FixGPSPosiChannel(d), 1u);
  EXPECT_EQ(trace(d, "GPS_Position", "Lat").size(), 199u);
  EXPECT_EQ(trace(d, "GPS_Speed", "Velocity").size(), 199u);
  EXPECT_EQ(trace(d, "GPS_Speed", "Velocity")[57], 58.0);
  EXPECT_NEAR(trace(d, "GPS_Position", "Time")[57], 5.8, 1e-12);

  // Three outliers in 200 rows are more than 1 %: reported, nothing removed.
  data::Type_Data many = noisy_track(200, {5, 50, 150});
  // Captures log and standard output so that the warning can be searched for.
  OutputCapture cap;
  EXPECT_EQ(Process_GPS_FixGPSPosiChannel(many), 0u);
  cap.finish();
  EXPECT_NE((cap.log + cap.out).find("FixGPSPosiChannel: to many Ausreisser gefunden."), std::string::npos);
  EXPECT_EQ(trace(many, "GPS_Position", "Lat").size(), 200u);
}

TEST(GpsCleanup, GroupLengthsArePaddedWithTheLastRow) {
  data::Type_Data d = noisy_track(20, {});
  const std::size_t speed_tail[] = {17, 18, 19};
  d.find("GPS_Speed")->erase_samples(speed_tail);
  // Removing the last three speed rows leaves 17 speed rows against 20 positions; the short group
  // is padded back to 20 by repeating its last row, value 16.
  ASSERT_TRUE(CheckGPS_GroupLength(d));
  expect_same(trace(d, "GPS_Speed", "Velocity"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16, 16, 16},
              "padded");
  EXPECT_EQ(trace(d, "GPS_Speed", "Time").size(), 20u);

  data::Type_Data far = noisy_track(30, {});
  std::vector<std::size_t> position_tail(11);
  // Removes rows 19 to 29, leaving 19 positions against 30 speed rows; a gap of 11 is too large to
  // pad, so the check fails and the groups keep their lengths.
  std::iota(position_tail.begin(), position_tail.end(), std::size_t{19});
  far.find("GPS_Position")->erase_samples(position_tail);
  OutputCapture cap;
  EXPECT_FALSE(CheckGPS_GroupLength(far));
  cap.finish();
  EXPECT_NE((cap.log + cap.out)
                .find("CheckGPS_GroupLength: length of Group GPS Posi and GPS Speed are to different: 19 vs 30 = 11"),
            std::string::npos);
  EXPECT_EQ(trace(far, "GPS_Position", "Lat").size(), 19u);
}

TEST(GpsExtra, MultisampleOnlySlowLogs) {
  data::Type_Data slow;
  slow["GPS_Position"].set("Time", data::Type_Trace(std::vector<double>{0, 1, 2}));
  slow["GPS_Position"].set("Lat", data::Type_Trace(std::vector<double>{48, 48.1, 48.2}));
  slow["GPS_Position"].set("Lon", data::Type_Trace(std::vector<double>{11, 11, 11}));
  slow["GPS_Position"].set("Extra", data::Type_Trace(std::vector<double>{1, 2, 3}));
  slow["GPS_Speed"].set("Time", data::Type_Trace(std::vector<double>{0, 2}));
  slow["GPS_Speed"].set("Velocity", data::Type_Trace(std::vector<double>{0, 90}));
  ASSERT_TRUE(multisampleGPS(slow));
  const auto& t = trace(slow, "GPS_Position", "Time");
  // Positions at 1 s spacing over 0 to 2 s become 15 samples, so sample 7 falls on t = 1 s and
  // keeps the original latitude 48.1.
  ASSERT_EQ(t.size(), 15u);
  EXPECT_NEAR(t[7], 1.0, 1e-12);
  EXPECT_NEAR(trace(slow, "GPS_Position", "Lat")[7], 48.1, 1e-12);
  // Traces other than Time, Lat and Lon, such as Extra, do not survive the resampling, while the
  // speed is spread linearly into ten values from 0 to 90.
  EXPECT_FALSE(slow.find("GPS_Position")->contains("Extra"));
  expect_same(trace(slow, "GPS_Speed", "Velocity"), {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, "speed");

  data::Type_Data fast = noisy_track(50, {});
  // A 10 Hz track does not count as slow, so the call returns false and leaves it at 50 rows.
  EXPECT_FALSE(multisampleGPS(fast));
  EXPECT_EQ(trace(fast, "GPS_Position", "Time").size(), 50u);
}

TEST(GpsExtra, TimeShiftPerLoggerType) {
  // Each logger type maps to a fixed GPS time shift in seconds; the Smartphone type gets none.
  EXPECT_EQ(gps_time_shift_of_logger("VandrelSIM7000"), -1.25);
  EXPECT_EQ(gps_time_shift_of_logger("VandrelGen1"), -0.75);
  EXPECT_EQ(gps_time_shift_of_logger("Vandrel2"), -0.325);
  EXPECT_EQ(gps_time_shift_of_logger("VandrelPro"), -0.1);
  EXPECT_EQ(gps_time_shift_of_logger("Smartphone"), 0.0);

  data::Type_Data d = noisy_track(3, {});
  d["IMU"].set("Time", data::Type_Trace(std::vector<double>{0, 1}));
  store::Type_Meta meta;
  meta.set("logger_type", Value("Vandrel3"));
  // For Vandrel3 the test expects a shift of -0.1 s that moves only the GPS_Position and GPS_Speed
  // times; the IMU group keeps its times.
  Process_GPS_ShiftTime(d, meta);
  expect_same(trace(d, "GPS_Position", "Time"), {-0.1, 0.0, 0.1}, "position", 1e-12);
  expect_same(trace(d, "GPS_Speed", "Time"), {-0.1, 0.0, 0.1}, "speed", 1e-12);
  expect_same(trace(d, "IMU", "Time"), {0, 1}, "other groups stay");
}

TEST(GpsExtra, SplitSpeedIntoNorthAndWest) {
  data::Type_Data d;
  d["GPS_Speed"].set("Time", data::Type_Trace(std::vector<double>{0, 1, 2}));
  d["GPS_Speed"].set("Velocity", data::Type_Trace(std::vector<double>{10, 10, 10}));
  d["GPS_Heading"].set("Time", data::Type_Trace(std::vector<double>{0, 2}));
  // Heading runs from 0 to π over 2 s, so at t = 1 it is π/2: 10 m/s is all north at 0, all west
  // at π/2 and all south at π.
  d["GPS_Heading"].set("Heading_Continuous", data::Type_Trace(std::vector<double>{0, geo::PI}));
  ASSERT_TRUE(Process_GPS_Split_Speed(d));
  expect_same(trace(d, "GPS_Speed", "Velocity_North"), {10, 0, -10}, "north", 1e-9);
  expect_same(trace(d, "GPS_Speed", "Velocity_West"), {0, 10, 0}, "west", 1e-9);
  // Posi_Y integrates north speed with trapezoids: (10+0)/2·1 = 5 m over the first second, then -5
  // m back to 0.
  expect_same(trace(d, "GPS_Speed", "Posi_Y"), {0, 5, 0}, "north distance", 1e-9);
  // AccelX is the change of west speed per second, +10 then -10, with 0 at the first sample.
  expect_same(trace(d, "GPS_Speed", "AccelX"), {0, 10, -10}, "west acceleration", 1e-9);
}

}  // namespace
}  // namespace mv::processing
