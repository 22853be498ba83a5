// One sample of the strapdown navigation: sensor vectors rotated from the body frame to the
// horizontal and navigation frames, velocity, orientation and position integrated over dt,
// and (in the fusion variants) each state quantity pulled towards its reference by a
// first-order weight. Pure functions over plain triples; the per-log loop lives in nav_ins.
//
// Frames: body (x forward, y left, z up), horizontal (body rotated back by roll and pitch),
// navigation (x north, y west, z up). r = (roll, pitch, yaw), yaw continuous.
#pragma once

#include <array>

namespace mv::processing {

using NavVec = std::array<double, 3>;

// Reference weights 0 ... 1 per sample: velocity, roll, pitch, yaw, position, altitude.
struct NavWeights {
  double v = 0.0, roll = 0.0, pitch = 0.0, yaw = 0.0, p = 0.0, a = 0.0;
};

// The integrated state carried from sample to sample.
struct NavState {
  NavVec v_hor{}, v_nav{}, r{}, p_nav{}, p_geo{};  // p_geo = (lat, lon, alt)
};

// References of one sample; NaN components are not blended in.
struct NavRefs {
  NavVec a_hor_ref{}, v_hor_ref{}, r_ref{}, v_nav_ref{}, p_nav_ref{}, p_geo_ref{};
};

// Sensor vectors in every frame and the new state.
struct NavStepResult {
  NavVec a_bod, g_bod, a_hor, g_hor, a_nav, g_nav;
  NavState state;
};

// Lateral velocity held at 0 (no side slip); yaw from the navigation yaw rate.
NavStepResult Nav_Step(double dt, const NavVec& a_bod, const NavVec& g_bod, const NavState& s, const NavRefs& ref,
                       const NavWeights& w);
// Lateral velocity integrated in the turning horizontal frame and blended with the navigation
// velocity reference turned into that frame.
NavStepResult Nav_Step_SideSlip(double dt, const NavVec& a_bod, const NavVec& g_bod, const NavState& s,
                                const NavRefs& ref, const NavWeights& w);

// Reference-free integration, with the vertical position in the horizontal frame as an
// extra state (pz_hor).
struct InsState {
  NavVec v_hor{}, v_nav{}, r{}, p_nav{}, p_geo{};
  double pz_hor = 0.0;
};
struct InsStepResult {
  NavVec a_bod, g_bod, a_hor, g_hor;
  InsState state;
};
InsStepResult INS_Step(double dt, const NavVec& a_bod, const NavVec& g_bod, const InsState& s);

// x pulled towards ref with weight w: unchanged for w = 0 or an invalid ref, ref itself when
// x is invalid.
double nav_blend(double x, double ref, double w);
// The yaw state moved by a full turn when it lies more than 1.5 pi from the reference, so
// that blending never pulls it across a whole circle.
double nav_yaw_align(double yaw, double yaw_ref);

}  // namespace mv::processing
