/*
 * Checks the geodesy helpers against fixed numbers and round trips: plane projection around an
 * origin, distance between two latitude/longitude points under the model selected by an optional
 * third argument, compass bearing, and the yaw wrap and heading conversions. Each expectation pins
 * a sign convention or a scale, so a changed axis or constant fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geo/geodesy.hpp"

using namespace mv::geo;

TEST(Projection, OriginNorthEastAndRoundTrip) {
  const LatLon origin{0.0, 0.0};
  const PlaneXY o = project_latlon_2_plane(origin, origin);
  EXPECT_EQ(o.x, 0.0);
  EXPECT_EQ(o.y, 0.0);
  // The exact figure to 1e-9 pins the projection scale: 0.001 degrees of latitude maps to about
  // 111.10 along +x, so north is +x.
  EXPECT_NEAR(project_latlon_2_plane({0.001, 0.0}, origin).x, 111.1021449415, 1e-9);
  EXPECT_LT(project_latlon_2_plane({0.0, 0.001}, origin).y, 0.0) << "east is negative y";

  const LatLon o2{47.3769, 8.5417};
  // The origin itself is one of the round-trip points, so a projection that leaves a residue at
  // zero offset is caught too.
  for (const LatLon p : {LatLon{47.38, 8.55}, LatLon{47.0, 9.0}, LatLon{47.3769, 8.5417}}) {
    const LatLon back = project_plane_2_latlon(project_latlon_2_plane(p, o2), o2);
    EXPECT_DOUBLE_EQ(back.lat, p.lat);
    EXPECT_DOUBLE_EQ(back.lon, p.lon);
  }
  // The list form projects each pair.
  const auto many = project_latlon_2_plane({{0.001, 0.0}, {0.0, 0.0}}, origin);
  ASSERT_EQ(many.size(), 2u);
  EXPECT_EQ(many[1].x, 0.0);
}

TEST(Distance, IdenticalPointsAndKnownLengths) {
  const LatLon p{48.123456789, 11.987654321};
  EXPECT_EQ(geo_distance(p, p), 0.0);
  // A point compared with itself must give a number, not NaN.
  EXPECT_FALSE(std::isnan(geo_distance({0.1, 0.1}, {0.1, 0.1})));
  // One degree of central angle along the equator.
  EXPECT_NEAR(geo_distance({0, 0}, {0, 1}), 111189.57696, 1e-6);
  // Mode 2 uses a sphere of radius 6372795, so one degree is that radius times PI/180; the default
  // mode gives a different figure, 111189.57696.
  EXPECT_NEAR(geo_distance({0, 0}, {0, 1}, 2), 6372795.0 * PI / 180, 1e-6);
  // WGS-84: one degree of longitude at the equator is a * pi / 180.
  EXPECT_NEAR(geo_distance({0, 0}, {0, 1}, 0), 111319.4908, 1e-3);
  EXPECT_EQ(geo_distance(p, p, 0), 0.0);
}

TEST(Bearing, Cases) {
  struct Case {
    LatLon to;
    double deg;
  } cases[] = {{{0, 1}, 90}, {{0, -1}, 270}, {{1, 0}, 0}, {{-1, 0}, 180}};
  // Bearings are degrees clockwise from north within 0 to 360: due west must give 270, not -90.
  for (const auto& c : cases) EXPECT_NEAR(geo_bearing({0, 0}, c.to), c.deg, 1e-12);
  // A target slightly north and west must fall in the last quadrant, between 270 and 360.
  const double b = geo_bearing({48, 11}, {48.001, 10.999});
  EXPECT_GT(b, 270);
  EXPECT_LT(b, 360);
}

TEST(Yaw, CorrectYawIsOneWrapStep) {
  struct Case {
    double in;
    bool deg, centered;
    double out;
  } cases[] = {
      {1.5 * PI, false, true, -0.5 * PI},
      {3 * PI, false, true, PI},
      {-1.5 * PI, false, true, 0.5 * PI},
      {PI, false, true, PI},
      {190, true, true, -170},
      {-10, true, false, 350},
      {370, true, false, 10},
      {725, true, false, 365},
      {360, true, false, 360},
  };
  // The arguments are the angle, a degrees flag and a centered flag. Only one wrap step is
  // applied: 3*PI centered gives PI and 725 uncentered gives 365, not 5. The upper end is kept: PI
  // centered stays PI, and 360 uncentered stays 360.
  for (const auto& c : cases) EXPECT_NEAR(correct_yaw(c.in, c.deg, c.centered), c.out, 1e-12) << c.in;
  EXPECT_TRUE(std::isnan(correct_yaw(std::numeric_limits<double>::quiet_NaN())));
  // A heading of 90 degrees east is a yaw of -PI/2, so yaw turns the other way in radians.
  EXPECT_DOUBLE_EQ(heading_2_yaw(90), -PI / 2);
  EXPECT_DOUBLE_EQ(yaw_2_heading(heading_2_yaw(123.0)), 123.0);
}
