/*
 * Tests the heading helpers: unwrapping headings into a continuous trace, folding it back into one
 * circle, removing the start offset, converting compass degrees to the yaw convention, smoothing
 * across north, bearings from positions, and distance to a point. Most tests compare whole traces
 * with expect_same, with a tolerance wherever results come from floating-point arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "expect_arrays.hpp"
#include "geo/constants.hpp"
#include "processing/gps_geo_ops.hpp"
#include "processing/gps_heading.hpp"

namespace mv::processing {
namespace {

using mv::test::expect_same;
using mv::test::kNan;
constexpr double kPi = geo::PI;

// One unwrapping case: the input, the expected continuous output, and whether values are in
// degrees (circle 360) or radians (circle 2π).
struct ContinuousCase {
  const char* what;
  std::vector<double> in, want;
  bool is_degree;
};

TEST(GpsHeading, ToContinuousUnwrapsOnlyStepsBeyondThreeQuarterCircle) {
  // A step beyond three quarters of a circle counts as a wrap and is offset by a full circle:
  // 355→5 is -350, so 360 is added, while 0→260 stays a turn; in the two-wrap case each raw step
  // of +300 becomes -60.
  const std::vector<ContinuousCase> cases = {
      {"over north clockwise", {350, 355, 5, 10}, {350, 355, 365, 370}, true},
      {"over north counter-clockwise", {10, 350}, {10, -10}, true},
      {"invalid samples stay invalid and are bridged", {350, kNan, 5, kNan, 350}, {350, kNan, 365, kNan, 350}, true},
      {"leading invalid; a step of -340 wraps upwards", {kNan, 170, -170}, {kNan, 170, 190}, true},
      {"a step of 260 is a turn, not a wrap", {0, 260}, {0, 260}, true},
      {"radians over +-pi", {3.0, -3.0, -2.9}, {3.0, 2 * kPi - 3.0, 2 * kPi - 2.9}, false},
      {"two wraps", {0, 300, 240, 180, 120, 60, 0, 300}, {0, -60, -120, -180, -240, -300, -360, -420}, true},
  };
  for (const auto& c : cases) expect_same(heading_to_continuous(c.in, c.is_degree), c.want, c.what);
}

TEST(GpsHeading, RevertAndStartOffsetWrapIntoOneCircle) {
  // Zero-centred radians fold into ±π: 1.5π becomes -0.5π and 3π becomes -π, while 0.25 is already
  // inside.
  expect_same(heading_revert_continuous(std::vector<double>{1.5 * kPi, -1.5 * kPi, 3 * kPi, 0.25}, false, true),
              {-0.5 * kPi, 0.5 * kPi, -kPi, 0.25}, "zero-centred radians", 1e-12);
  // Degrees fold into 0 to 360: -10 becomes 350, 370 becomes 10, 720 becomes 0, and NaN stays NaN.
  expect_same(heading_revert_continuous(std::vector<double>{-10, 370, 720, kNan}, true, false), {350, 10, 0, kNan},
              "degrees 0..360");

  data::Type_Data d;
  d["G"].set("Time", data::Type_Trace(std::vector<double>{0, 1, 2}));
  d["G"].set("H", data::Type_Trace(std::vector<double>{366, 380, 720}));
  d["G"].set("Z", data::Type_Trace(std::vector<double>{350, 360, 10}));
  d["G"].set("N", data::Type_Trace(std::vector<double>{kNan, 400, 10}));
  // H starts at 366, which folds to 6, so 360 is subtracted from every sample: 380 becomes 20 and
  // 720 becomes 360.
  Trace_HeadingContinuous_RemoveStartOffset(d, "G", "H", "H0");
  // With the zero-centred option the start value 350 folds to -10, so the whole trace shifts by
  // -360 and 10 becomes -350.
  Trace_HeadingContinuous_RemoveStartOffset(d, "G", "Z", "Z0", true, true);
  // A NaN first sample gives no offset; without an output name, N is rewritten in place with its
  // values unchanged.
  Trace_HeadingContinuous_RemoveStartOffset(d, "G", "N");
  expect_same(d.find("G")->find("H0")->f64(), {6, 20, 360}, "366 starts at 6");
  expect_same(d.find("G")->find("Z0")->f64(), {-10, 0, -350}, "zero-centred start -10");
  expect_same(d.find("G")->find("N")->f64(), {kNan, 400, 10}, "invalid start: no shift");
}

TEST(GpsHeading, CompassToSystemConvention) {
  // North 0, east -pi/2 (clockwise is negative), south +pi, west +pi/2.
  expect_same(heading_compass_to_yaw(std::vector<double>{0, 90, 180, 270, 359}),
              {0, -kPi / 2, kPi, kPi / 2, 1 * geo::FACTOR_deg_2_rad}, "compass to yaw", 1e-12);
}

TEST(GpsHeading, SmoothAcrossNorthStaysNearNorth) {
  // A plain average of 350 and 10 would give 180; the continuous form keeps it at 0 / 360.
  data::Type_Data d;
  std::vector<double> t, h;
  for (int i = 0; i < 40; ++i) {
    t.push_back(0.1 * i);
    h.push_back(i % 2 ? 350.0 : 10.0);
  }
  d["G"].set("Time", data::Type_Trace(t));
  d["G"].set("Heading", data::Type_Trace(h));
  Trace_Heading_Smooth(d, "G", "Heading", 0.5, "Heading_smooth");
  const auto& s = d.find("G")->find("Heading_smooth")->f64();
  // Leaving five samples at each end aside, every smoothed value must lie within 10.5 degrees of
  // north.
  for (std::size_t i = 5; i + 5 < s.size(); ++i) EXPECT_TRUE(s[i] < 10.5 || s[i] > 349.5) << i << ": " << s[i];
  // No helper trace named _Heading may be left in the group.
  EXPECT_FALSE(d.find("G")->contains("_Heading"));
}

TEST(GpsHeading, BearingFromPositionsRepeatsHeadingForEqualPositions) {
  // East, the same position again, then north.
  const std::vector<double> lat = {48.0, 48.0, 48.0, 48.001};
  const std::vector<double> lon = {11.0, 11.001, 11.001, 11.001};
  const auto h = geo_heading_from_positions(lat, lon);
  ASSERT_EQ(h.size(), 4u);
  EXPECT_NEAR(h[0], 90.0, 0.01);  // first sample takes the second's heading
  EXPECT_NEAR(h[1], 90.0, 0.01);
  EXPECT_NEAR(h[2], 90.0, 0.01);  // not 0 from a zero-length bearing
  EXPECT_NEAR(h[3], 0.0, 1e-9);
}

TEST(GpsHeading, DistanceToPoint) {
  data::Type_Data d;
  d["G"].set("X", data::Type_Trace(std::vector<double>{3, 0}));
  d["G"].set("Y", data::Type_Trace(std::vector<double>{4, 0}));
  d["G"].set("Lat", data::Type_Trace(std::vector<double>{48.001, 48.0}));
  d["G"].set("Lon", data::Type_Trace(std::vector<double>{11.0, 11.0}));
  Trace_Create_Dist_to_Point(d, "G", "X", "Y");
  // X = 3 and Y = 4 lie 5 from the default reference point (0, 0) in the plane.
  expect_same(d.find("G")->find("Distance")->f64(), {5, 0}, "plane");
  // With the geodesic option the pair is read as latitude and longitude: 0.001 degrees of latitude
  // is about 111.19 m from the reference point.
  Trace_Create_Dist_to_Point(d, "G", "Lat", "Lon", {48.0, 11.0}, "D_geo", true);
  expect_same(d.find("G")->find("D_geo")->f64(), {111.18957696, 0}, "geodesic", 1e-3);
}

}  // namespace
}  // namespace mv::processing
