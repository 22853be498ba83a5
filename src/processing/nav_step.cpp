/*
 * Single integration steps of the inertial navigation. Body accelerations and rates are rotated by
 * roll and pitch into the horizontal frame and by yaw into the navigation frame, and gravity is
 * removed. Velocity, orientation and position are then advanced by dt. Nav_Step and
 * Nav_Step_SideSlip next pull each component toward its reference through nav_blend, with that
 * component's weight; INS_Step integrates without references. Each call depends only on its
 * arguments, so the caller passes the returned state into the next step.
 */
#include "processing/nav_step.hpp"

#include <cmath>

#include "geo/constants.hpp"
#include "geo/geodesy.hpp"
#include "geo/help_math.hpp"

namespace mv::processing {

namespace {

// Taken off the vertical after rotation, so a level vehicle at rest whose z axis reads kG gets
// zero vertical acceleration.
constexpr double kG = geo::FACTOR_g_2_mpss;

NavVec mul(const geo::Mat3& m, const NavVec& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Rotation about z by angle a of the (x, y) part.
NavVec rot_z(const NavVec& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

// Sensor vectors in the horizontal and navigation frames; gravity removed from the
// accelerations.
struct Frames {
  NavVec a_hor, g_hor, a_nav, g_nav;
};

Frames to_frames(const NavVec& a_bod, const NavVec& g_bod, const NavVec& r) {
  // Yaw is 0 here so the horizontal frame keeps the heading; rot_z adds yaw afterwards for the
  // navigation frame.
  const geo::Mat3 r_bh = geo::getRotMat(r[0], r[1], 0.0);
  Frames f;
  f.a_hor = mul(r_bh, a_bod);
  f.g_hor = mul(r_bh, g_bod);
  f.a_nav = rot_z(f.a_hor, r[2]);
  f.g_nav = rot_z(f.g_hor, r[2]);
  f.a_hor[2] -= kG;
  f.a_nav[2] -= kG;
  return f;
}

// Latitude/longitude moved by (north, west) metres; altitude by up.
NavVec move_geo(const NavVec& p_geo, double north, double west, double up) {
  const geo::LatLon ll = geo::update_geo_position_by_nav_posi_delta({p_geo[0], p_geo[1]}, {north, west});
  return {ll.lat, ll.lon, p_geo[2] + up};
}

void blend_orientation(NavVec& r, const NavVec& r_ref, const NavWeights& w) {
  r[0] = nav_blend(r[0], r_ref[0], w.roll);
  r[1] = nav_blend(r[1], r_ref[1], w.pitch);
  // The yaw is unwrapped first so blending does not average across the wrap: yaw 6.2 against
  // reference 0.1 gives d 6.1 > 1.5π, so 6.2 − 2π ≈ −0.08 is blended.
  if (w.yaw != 0.0 && std::isfinite(r_ref[2])) r[2] = nav_blend(nav_yaw_align(r[2], r_ref[2]), r_ref[2], w.yaw);
}

void blend_position(NavState& n, const NavRefs& ref, const NavWeights& w) {
  n.p_nav[0] = nav_blend(n.p_nav[0], ref.p_nav_ref[0], w.p);
  n.p_nav[1] = nav_blend(n.p_nav[1], ref.p_nav_ref[1], w.p);
  // The vertical components use the altitude weight a, the horizontal ones the position weight p.
  n.p_nav[2] = nav_blend(n.p_nav[2], ref.p_nav_ref[2], w.a);
  n.p_geo[0] = nav_blend(n.p_geo[0], ref.p_geo_ref[0], w.p);
  n.p_geo[1] = nav_blend(n.p_geo[1], ref.p_geo_ref[1], w.p);
  n.p_geo[2] = nav_blend(n.p_geo[2], ref.p_geo_ref[2], w.a);
}

// Positions advanced with the previous navigation velocity; the geographic one also with
// half the navigation acceleration (second-order term).
void advance_position(NavState& n, const NavState& s, const NavVec& a_nav, double dt) {
  // The previous step's v_nav is used, not the one just integrated.
  for (int k = 0; k < 3; ++k) n.p_nav[k] = s.p_nav[k] + s.v_nav[k] * dt;
  const double half_dt2 = 0.5 * dt * dt;
  n.p_geo =
      move_geo(s.p_geo, s.v_nav[0] * dt + a_nav[0] * half_dt2, s.v_nav[1] * dt + a_nav[1] * half_dt2, s.v_nav[2] * dt);
}

NavStepResult result_of(const NavVec& a_bod, const NavVec& g_bod, const Frames& f, const NavState& n) {
  return {a_bod, g_bod, f.a_hor, f.g_hor, f.a_nav, f.g_nav, n};
}

}  // namespace

double nav_blend(double x, double ref, double w) {
  // A NaN reference or zero weight keeps the integrated value, and a NaN state takes the reference
  // so integration can restart. Example: w 0.2, x 10, ref 12 gives 10.4.
  if (w == 0.0 || !std::isfinite(ref)) return x;
  if (!std::isfinite(x)) return ref;
  return w * ref + (1.0 - w) * x;
}

double nav_yaw_align(double yaw, double yaw_ref) {
  const double d = yaw - yaw_ref;
  // Only differences beyond ±1.5π are corrected, by one full turn.
  if (d > 1.5 * geo::PI) return yaw - 2.0 * geo::PI;
  if (d < -1.5 * geo::PI) return yaw + 2.0 * geo::PI;
  return yaw;
}

NavStepResult Nav_Step(double dt, const NavVec& a_bod, const NavVec& g_bod, const NavState& s, const NavRefs& ref,
                       const NavWeights& w) {
  const Frames f = to_frames(a_bod, g_bod, s.r);
  NavState n;

  // Velocity along the heading only; the navigation velocity from the mean over the step.
  n.v_hor = {s.v_hor[0] + f.a_hor[0] * dt, 0.0, s.v_hor[2] + f.a_hor[2] * dt};
  // Trapezoid mean: 10 and 12 m/s give 11. At heading 0 that is v_nav (11, 0, −tan(pitch)·11), so
  // positive pitch gives negative z.
  const double m = 0.5 * (s.v_hor[0] + n.v_hor[0]);
  n.v_nav = {m * std::cos(s.r[2]), m * std::sin(s.r[2]), -std::tan(s.r[1]) * m};

  n.r = {s.r[0] + f.g_hor[0] * dt, s.r[1] + f.g_hor[1] * dt, s.r[2] + f.g_nav[2] * dt};
  advance_position(n, s, f.a_nav, dt);

  // v_hor[1] stays 0 and is never blended.
  n.v_hor[0] = nav_blend(n.v_hor[0], ref.v_hor_ref[0], w.v);
  n.v_hor[2] = nav_blend(n.v_hor[2], ref.v_hor_ref[2], w.v);
  blend_orientation(n.r, ref.r_ref, w);
  blend_position(n, ref, w);
  return result_of(a_bod, g_bod, f, n);
}

NavStepResult Nav_Step_SideSlip(double dt, const NavVec& a_bod, const NavVec& g_bod, const NavState& s,
                                const NavRefs& ref, const NavWeights& w) {
  const Frames f = to_frames(a_bod, g_bod, s.r);
  NavState n;

  // The horizontal frame turns with the vehicle: carry the velocity over into the new frame,
  // then add the accelerations measured in it.
  const NavVec v_turned = rot_z(s.v_hor, -f.g_hor[2] * dt);
  n.v_hor = {v_turned[0] + f.a_hor[0] * dt, v_turned[1] + f.a_hor[1] * dt, v_turned[2] + f.a_hor[2] * dt};
  // Integrated on its own from a_nav, independent of v_hor.
  for (int k = 0; k < 3; ++k) n.v_nav[k] = s.v_nav[k] + f.a_nav[k] * dt;

  n.r = {s.r[0] + f.g_hor[0] * dt, s.r[1] + f.g_hor[1] * dt, s.r[2] + f.g_hor[2] * dt};
  advance_position(n, s, f.a_nav, dt);

  // The horizontal velocity reference comes from the navigation one seen along the heading.
  const NavVec v_ref_hor = rot_z(ref.v_nav_ref, -s.r[2]);
  n.v_hor[0] = nav_blend(n.v_hor[0], v_ref_hor[0], w.v);
  n.v_hor[1] = nav_blend(n.v_hor[1], v_ref_hor[1], w.v);
  n.v_hor[2] = nav_blend(n.v_hor[2], ref.v_hor_ref[2], w.v);
  n.v_nav[0] = nav_blend(n.v_nav[0], ref.v_nav_ref[0], w.v);
  n.v_nav[1] = nav_blend(n.v_nav[1], ref.v_nav_ref[1], w.v);
  // Blended against the vertical reference of the horizontal frame.
  n.v_nav[2] = nav_blend(n.v_nav[2], ref.v_hor_ref[2], w.v);
  blend_orientation(n.r, ref.r_ref, w);
  blend_position(n, ref, w);
  return result_of(a_bod, g_bod, f, n);
}

InsStepResult INS_Step(double dt, const NavVec& a_bod, const NavVec& g_bod, const InsState& s) {
  const Frames f = to_frames(a_bod, g_bod, s.r);
  InsState n;
  // Unlike Nav_Step, the new speed (not the mean) gives v_nav, and positions advance with the new
  // v_nav; pz_hor accumulates the vertical v_hor.
  n.v_hor = {s.v_hor[0] + f.a_hor[0] * dt, 0.0, s.v_hor[2] + f.a_hor[2] * dt};
  n.v_nav = {n.v_hor[0] * std::cos(s.r[2]), n.v_hor[0] * std::sin(s.r[2]), -std::tan(s.r[1]) * n.v_hor[0]};
  n.r = {s.r[0] + f.g_hor[0] * dt, s.r[1] + f.g_hor[1] * dt, s.r[2] + f.g_hor[2] * dt};
  for (int k = 0; k < 3; ++k) n.p_nav[k] = s.p_nav[k] + n.v_nav[k] * dt;
  n.p_geo = move_geo(s.p_geo, n.v_nav[0] * dt, n.v_nav[1] * dt, n.v_nav[2] * dt);
  n.pz_hor = s.pz_hor + n.v_hor[2] * dt;
  return {a_bod, g_bod, f.a_hor, f.g_hor, n};
}

}  // namespace mv::processing
