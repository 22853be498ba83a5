#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geo/constants.hpp"
#include "geo/geodesy.hpp"
#include "geo/help_math.hpp"
#include "processing/nav_step.hpp"

namespace mv::processing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDt = 0.025;
constexpr double kG = 9.81;
const NavVec kGravity{0.0, 0.0, kG};

NavState start_state(double v, double yaw) {
  NavState s;
  s.v_hor = {v, 0.0, 0.0};
  s.v_nav = {v * std::cos(yaw), v * std::sin(yaw), 0.0};
  s.r = {0.0, 0.0, yaw};
  s.p_geo = {48.137, 11.575, 500.0};
  return s;
}

NavRefs no_refs() {
  NavRefs r;
  for (NavVec* v : {&r.a_hor_ref, &r.v_hor_ref, &r.r_ref, &r.v_nav_ref, &r.p_nav_ref, &r.p_geo_ref})
    *v = {kNaN, kNaN, kNaN};
  return r;
}

TEST(NavStep, DeadReckoningWithZeroWeightsIntegratesTheSensors) {
  // Level car heading west, accelerating at 1 m/s^2 from 10 m/s for 10 s, no references
  // blended in: the state follows the kinematics alone.
  const double a = 1.0, v0 = 10.0, yaw = geo::PI / 2;
  NavState s = start_state(v0, yaw);
  NavRefs ref = no_refs();
  ref.v_hor_ref = {0.0, 0.0, 0.0};  // valid references, but weight 0
  ref.p_nav_ref = {-100.0, 5.0, 0.0};
  const int n = 400;
  for (int i = 0; i < n; ++i) s = Nav_Step(kDt, {a, 0.0, kG}, {0.0, 0.0, 0.0}, s, ref, NavWeights{}).state;
  const double t = n * kDt;
  EXPECT_NEAR(s.v_hor[0], v0 + a * t, 1e-9);
  EXPECT_DOUBLE_EQ(s.v_hor[1], 0.0);
  EXPECT_NEAR(s.v_hor[2], 0.0, 1e-12);
  EXPECT_NEAR(s.r[2], yaw, 1e-12);
  // Positions run one step behind the velocity (the previous step's mean velocity is used).
  const double dist = v0 * t + 0.5 * a * t * t;
  EXPECT_NEAR(s.p_nav[1], dist, a * t * kDt);
  EXPECT_NEAR(s.p_nav[0], 0.0, 1e-9);
  // Due west: latitude kept, longitude decreasing by the same distance.
  const geo::PlaneXY moved = geo::project_latlon_2_plane({s.p_geo[0], s.p_geo[1]}, {48.137, 11.575});
  EXPECT_NEAR(moved.y, dist, 0.01 * dist);
  EXPECT_NEAR(moved.x, 0.0, 1e-3);
  EXPECT_NEAR(s.p_geo[2], 500.0, 1e-9);
}

TEST(NavStep, TiltedVehicleAtRestSeesNoMotion) {
  // Gravity measured in a rolled and pitched body frame rotates back to straight up, so
  // the horizontal and navigation accelerations are zero.
  const double roll = 0.2, pitch = -0.1;
  const geo::Mat3 m = geo::getRotMat(roll, pitch, 0.0);
  // Body reading = transpose(R_bh) x (0, 0, g).
  const NavVec a_bod{m[2][0] * kG, m[2][1] * kG, m[2][2] * kG};
  NavState s = start_state(0.0, 1.0);
  s.r = {roll, pitch, 1.0};
  const NavStepResult r = Nav_Step(kDt, a_bod, {0.0, 0.0, 0.0}, s, no_refs(), NavWeights{});
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(r.a_hor[k], 0.0, 1e-12) << k;
    EXPECT_NEAR(r.a_nav[k], 0.0, 1e-12) << k;
  }
  EXPECT_NEAR(r.state.v_hor[0], 0.0, 1e-12);
  // A yaw rate about the body z axis of a level vehicle turns the yaw by rate x dt.
  s.r = {0.0, 0.0, 1.0};
  EXPECT_NEAR(Nav_Step(kDt, kGravity, {0.0, 0.0, 0.4}, s, no_refs(), NavWeights{}).state.r[2], 1.0 + 0.4 * kDt, 1e-12);
}

TEST(NavStep, WeightOneFollowsEveryValidReference) {
  NavWeights w{1, 1, 1, 1, 1, 1};
  NavRefs ref;
  ref.v_hor_ref = {12.0, 3.0, -0.5};
  ref.v_nav_ref = {kNaN, kNaN, kNaN};
  ref.r_ref = {0.05, -0.02, 2.0};
  ref.p_nav_ref = {7.0, -8.0, 1.5};
  ref.p_geo_ref = {48.2, 11.6, 510.0};
  NavState s = start_state(20.0, 0.5);
  const NavState n = Nav_Step(kDt, {0.3, 0.1, kG}, {0.01, 0.02, 0.1}, s, ref, w).state;
  EXPECT_DOUBLE_EQ(n.v_hor[0], 12.0);
  EXPECT_DOUBLE_EQ(n.v_hor[1], 0.0);  // no lateral velocity without side slip
  EXPECT_DOUBLE_EQ(n.v_hor[2], -0.5);
  EXPECT_DOUBLE_EQ(n.r[0], 0.05);
  EXPECT_DOUBLE_EQ(n.r[1], -0.02);
  EXPECT_DOUBLE_EQ(n.r[2], 2.0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(n.p_nav[k], ref.p_nav_ref[k]) << k;
    EXPECT_DOUBLE_EQ(n.p_geo[k], ref.p_geo_ref[k]) << k;
  }
}

TEST(NavStep, BlendRules) {
  struct Case {
    double x, ref, w, expected;
  };
  const Case cases[] = {
      {1.0, 3.0, 0.25, 1.5},    // weighted mean
      {1.0, 3.0, 0.0, 1.0},     // weight 0 keeps the state
      {1.0, kNaN, 0.5, 1.0},    // an invalid reference is not blended in
      {kNaN, 3.0, 0.1, 3.0},    // an invalid state is replaced by a valid reference
      {kNaN, kNaN, 0.1, kNaN},  // ... and stays invalid without one
  };
  for (const Case& c : cases) {
    const double got = nav_blend(c.x, c.ref, c.w);
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(got));
    else EXPECT_DOUBLE_EQ(got, c.expected) << c.x << " " << c.ref << " " << c.w;
  }
}

TEST(NavStep, YawIsBroughtNextToItsReferenceBeforeBlending) {
  // 3.2 rad against -3.0 rad: 3.2 - 2 pi = -3.083 lies next to the reference.
  NavState s = start_state(0.0, 3.2);
  NavRefs ref = no_refs();
  ref.r_ref = {kNaN, kNaN, -3.0};
  NavWeights w;
  w.yaw = 0.5;
  const double yaw = Nav_Step(kDt, kGravity, {0.0, 0.0, 0.0}, s, ref, w).state.r[2];
  EXPECT_NEAR(yaw, 0.5 * (3.2 - 2 * geo::PI) + 0.5 * -3.0, 1e-12);
  // Within 1.5 pi nothing is moved, in either direction.
  EXPECT_DOUBLE_EQ(nav_yaw_align(4.0, 0.0), 4.0);
  EXPECT_DOUBLE_EQ(nav_yaw_align(-4.0, 0.0), -4.0);
  EXPECT_NEAR(nav_yaw_align(-3.2, 3.0), -3.2 + 2 * geo::PI, 1e-12);
}

TEST(NavStep, SideSlipCarriesLateralVelocityThroughATurn) {
  // Steady left turn at 15 m/s, radius 50 m: the body measures the centripetal acceleration
  // and the yaw rate. Integrated without references, the velocity stays along x with no
  // lateral part, and the navigation velocity turns with the heading.
  const double v = 15.0, rate = v / 50.0;
  NavState s = start_state(v, 0.0);
  const int n = 200;  // 5 s
  for (int i = 0; i < n; ++i)
    s = Nav_Step_SideSlip(kDt, {0.0, v * rate, kG}, {0.0, 0.0, rate}, s, no_refs(), NavWeights{}).state;
  const double yaw = rate * n * kDt;
  EXPECT_NEAR(s.r[2], yaw, 1e-9);
  EXPECT_NEAR(s.v_hor[0], v, 0.1);  // first-order integration loses a little
  EXPECT_NEAR(s.v_hor[1], 0.0, 0.2);
  EXPECT_NEAR(std::hypot(s.v_nav[0], s.v_nav[1]), v, 0.1);
  EXPECT_NEAR(std::atan2(s.v_nav[1], s.v_nav[0]), yaw, 0.02);

  // A pure lateral drift reported by the navigation reference appears as lateral velocity.
  NavRefs ref = no_refs();
  ref.v_nav_ref = {0.0, 2.0, kNaN};  // 2 m/s towards west while heading north
  NavWeights w;
  w.v = 1.0;
  const NavState d = Nav_Step_SideSlip(kDt, kGravity, {0.0, 0.0, 0.0}, start_state(0.0, 0.0), ref, w).state;
  EXPECT_DOUBLE_EQ(d.v_hor[1], 2.0);
  EXPECT_DOUBLE_EQ(d.v_nav[1], 2.0);
  // Without side slip the same reference leaves the lateral velocity at 0.
  EXPECT_DOUBLE_EQ(Nav_Step(kDt, kGravity, {0.0, 0.0, 0.0}, start_state(0.0, 0.0), ref, w).state.v_hor[1], 0.0);
}

TEST(NavStep, InsStepAdvancesWithTheNewVelocity) {
  InsState s;
  s.v_hor = {10.0, 0.0, 0.0};
  s.r = {0.0, 0.0, geo::PI};  // heading south
  s.p_geo = {48.137, 11.575, 500.0};
  const InsState n = INS_Step(0.1, {2.0, 0.0, kG + 1.0}, {0.0, 0.0, 0.0}, s).state;
  EXPECT_NEAR(n.v_hor[0], 10.2, 1e-12);
  EXPECT_NEAR(n.v_hor[2], 0.1, 1e-12);
  EXPECT_NEAR(n.pz_hor, 0.01, 1e-12);
  EXPECT_NEAR(n.v_nav[0], -10.2, 1e-12);
  EXPECT_NEAR(n.p_nav[0], -1.02, 1e-12);
  EXPECT_LT(n.p_geo[0], 48.137);
}

}  // namespace
}  // namespace mv::processing
