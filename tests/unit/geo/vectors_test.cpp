/*
 * Checks the 3D vector, rotation and geographic position types. In-place qVec3 operations return
 * the vector itself, which is what allows chaining. The rotation matrix must agree with the RotVec
 * helper, and qVec3Geo must convert to and from a local frame whose x points north, y west and z
 * up. It also covers invalid inputs, printing, interpolation and the unit conversion constants.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/constants.hpp"
#include "geo/help_math.hpp"
#include "geo/vec3.hpp"
#include "geo/vec3_geo.hpp"

using namespace mv::geo;

TEST(qVec3, InPlaceOperationsChain) {
  qVec3 v(1, -2, 4);
  // scale(2, 1) maps (1, -2, 4) to (3, -3, 9), and abs then gives (3, 3, 9).
  v.scale(2, 1).abs();
  EXPECT_EQ(v.as_array(), (std::array<double, 3>{3, 3, 9}));
  // max gives (4, 3, 9) and min gives (4, 3, 5); invert then takes reciprocals, giving 0.25, 1/3
  // and 0.2.
  v.max({4, 0, 0}).min({10, 10, 5}).invert();
  EXPECT_DOUBLE_EQ(v.x, 0.25);
  EXPECT_DOUBLE_EQ(v.z, 0.2);
  qVec3 w(3, 4, 0);
  EXPECT_DOUBLE_EQ(w.length(), 5.0);
  w.normalize();
  EXPECT_DOUBLE_EQ(w.length(), 1.0);
  EXPECT_TRUE(std::isnan(qVec3(std::vector<double>{1, 2}).x)) << "only three numbers make a vector";
}

TEST(qVec3, SetInvalidAndLowpass) {
  qVec3 v(NaN, 2, NaN);
  // Only NaN components are replaced.
  v.set_invalid_to(7);
  EXPECT_EQ(v.as_array(), (std::array<double, 3>{7, 2, 7}));

  qVec3 y(NaN, 0, 0);
  // The arguments are target, dt and cutoff.
  y.lowpass_update({10, 10, 10}, 0.01, 0);  // cutoff 0: unchanged
  EXPECT_TRUE(std::isnan(y.x));
  y.lowpass_update({10, 10, 10}, 0.01, 1.0);
  const double a = 0.01 / (1.0 / (2 * PI) + 0.01);
  // A NaN component jumps to the target, while components that are numbers blend by the
  // coefficient a.
  EXPECT_DOUBLE_EQ(y.x, 10.0) << "a NaN state takes the new value";
  EXPECT_DOUBLE_EQ(y.y, a * 10.0);
}

TEST(qMat3x3, RotationMatchesEulerHelperAndIsOrthonormal) {
  const double roll = 0.3, pitch = -0.7, yaw = 2.1;
  qVec3 v(1.5, -0.5, 2.0);
  // The matrix result must match RotVec and keep the vector's length.
  const qVec3 r = qMat3x3_Rot(roll, pitch, yaw).apply(v);
  const auto h = RotVec({1.5, -0.5, 2.0}, {roll, pitch, yaw});
  EXPECT_NEAR(r.x, h[0], 1e-12);
  EXPECT_NEAR(r.y, h[1], 1e-12);
  EXPECT_NEAR(r.z, h[2], 1e-12);
  EXPECT_NEAR(r.length(), v.length(), 1e-12);
  // Yaw of +90 degrees turns north (x) into west (y).
  qVec3 north(1, 0, 0);
  north.rotate(0, 0, PI / 2);
  EXPECT_NEAR(north.x, 0, 1e-15);
  EXPECT_NEAR(north.y, 1, 1e-15);
  // With true, RotVec reads the angles in degrees.
  const auto d = RotVec({1, 0, 0}, {0, 0, 90}, true);
  EXPECT_NEAR(d[1], 1, 1e-15);
}

TEST(qVec3Geo, NavRoundTripAndMove) {
  const qVec3Geo origin(48.1, 11.5, 500.0);
  const qVec3Geo p(48.1012, 11.4987, 512.5);
  // toNav gives the offset from the origin: north as +x, west as +y, and altitude difference as z.
  const qVec3 nav = p.toNav(origin);
  EXPECT_GT(nav.x, 0);  // north of the origin
  EXPECT_GT(nav.y, 0);  // west of the origin
  EXPECT_DOUBLE_EQ(nav.z, 12.5);
  const qVec3Geo back = origin.fromNav(nav);
  EXPECT_DOUBLE_EQ(back.lat, p.lat);
  EXPECT_DOUBLE_EQ(back.lon, p.lon);
  EXPECT_DOUBLE_EQ(back.alt, p.alt);

  qVec3Geo q(48.1, 11.5);
  // 111.1021449415 north is 0.001 degrees of latitude, the same scale as the projection test.
  q.move({111.1021449415, 0, 3});
  EXPECT_NEAR(q.lat, 48.101, 1e-12);
  EXPECT_TRUE(std::isnan(q.alt)) << "an absent altitude stays absent";
  EXPECT_TRUE(std::isnan(qVec3Geo(48.1, 11.5).toNav(origin).z));
  // Four numbers do not make a valid position, and isValid(true) also requires an altitude.
  EXPECT_FALSE(qVec3Geo(std::vector<double>{1, 2, 3, 4}).isValid());
  EXPECT_FALSE(qVec3Geo(48.1, 11.5).isValid(true));
  // Latitude and longitude are printed with 10 decimals and altitude with 2.
  EXPECT_EQ(origin.print("O"), "O: lat=48.1000000000, lon=11.5000000000, alt=500.00");
  const qVec3Geo mid = vec3geo_interpolate(origin, p, 0.5);
  EXPECT_DOUBLE_EQ(mid.lat, 48.1006);
  // The midpoint altitude is NaN even though both ends have one.
  EXPECT_TRUE(std::isnan(mid.alt));
}

TEST(ConversionFactors, InversesAndValues) {
  // Paired factors must be exact inverses. A month is 2628000 s (a year of 365 days divided by
  // 12), and a gigabyte is 2^30 bytes.
  EXPECT_DOUBLE_EQ(FACTOR_ms_2_s * FACTOR_s_2_ms, 1.0);
  EXPECT_DOUBLE_EQ(FACTOR_mps_2_kmh * FACTOR_kmh_2_mps, 1.0);
  EXPECT_DOUBLE_EQ(FACTOR_deg_2_rad * FACTOR_rad_2_deg, 1.0);
  EXPECT_EQ(FACTOR_month_2_s, 2628000.0);
  EXPECT_EQ(FACTOR_years_2_s, 31536000.0);
  EXPECT_EQ(FACTOR_mAh_2_As, 3.6);
  EXPECT_EQ(FACTOR_GB_2_B, 1073741824.0);
}
