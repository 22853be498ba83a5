/*
 * Holds small numeric helpers for angles, vectors, rotations, validity tests and 2D segment
 * intersection. Each function works only on its arguments and keeps no state. When span lengths
 * differ, the vector functions use only as many coordinates as the shortest span has.
 */
#include "geo/help_math.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "geo/vec3.hpp"

namespace mv::geo {

double angle_difference(double a1, double a2, bool is_degree) {
  const double full = is_degree ? 360.0 : 2.0 * PI;
  // Only a single wrap step is applied: for 350 and 10 degrees, d is first 340 and then becomes
  // -20.
  double d = a1 - a2;
  if (d > full / 2) d -= full;
  else if (d < -full / 2) d += full;
  return d;
}

double vec_angle_between(std::span<const double> v1, std::span<const double> v2) {
  const std::size_t n = std::min(v1.size(), v2.size());
  double dot = 0.0, l1 = 0.0, l2 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    dot += v1[i] * v2[i];
    l1 += v1[i] * v1[i];
    l2 += v2[i] * v2[i];
  }
  // A zero-length vector turns this into 0/0; that NaN passes through clamp and acos, and the
  // function returns 0 instead.
  const double c = std::clamp(dot / (std::sqrt(l1) * std::sqrt(l2)), -1.0, 1.0);
  const double a = std::acos(c);
  return std::isnan(a) ? 0.0 : a;
}

// Projects p3 onto the unbounded line through p1 and p2, with no clamp to the segment. Example: p1
// (0,0), p2 (2,0) and p3 (1,5) give num 2, den 4, ratio 0.5 and result (1,0).
std::vector<double> closest_point_on_line(std::span<const double> p1, std::span<const double> p2,
                                          std::span<const double> p3) {
  const std::size_t n = std::min({p1.size(), p2.size(), p3.size()});
  double num = 0.0, den = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = p2[i] - p1[i];
    num += (p3[i] - p1[i]) * d;
    den += d * d;
  }
  std::vector<double> out(p1.begin(), p1.begin() + static_cast<std::ptrdiff_t>(n));
  // Coincident p1 and p2 define no line, so p1 itself is returned.
  if (den == 0.0) return out;
  const double ratio = num / den;
  for (std::size_t i = 0; i < n; ++i) out[i] += ratio * (p2[i] - p1[i]);
  return out;
}

double vec2d_dist(Vec2d a, Vec2d b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vec2d vec2_rotate(Vec2d v, double a, bool is_degree) {
  if (is_degree) a = deg2rad(a);
  const double c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

double vec2d_dir(Vec2d v, bool in_deg) {
  const double a = std::atan2(v.y, v.x);
  return in_deg ? rad2deg(a) : a;
}

Mat3 getRotMat(double ax, double ay, double az, bool isdegrees) {
  if (isdegrees) {
    ax = deg2rad(ax);
    ay = deg2rad(ay);
    az = deg2rad(az);
  }
  qMat3x3 m;
  m.setRotation(ax, ay, az);
  // Copies the nine entries of m row by row into the Mat3.
  return {{{m.xx, m.xy, m.xz}, {m.yx, m.yy, m.yz}, {m.zx, m.zy, m.zz}}};
}

std::array<double, 3> RotVec(const std::array<double, 3>& v, const std::array<double, 3>& angles, bool isdegrees) {
  const Mat3 r = getRotMat(angles[0], angles[1], angles[2], isdegrees);
  std::array<double, 3> out{};
  // Multiplies the rotation matrix by v taken as a column vector.
  for (int i = 0; i < 3; ++i) out[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
  return out;
}

// Infinities count here as well as NaN.
bool isNaN(double x) { return !std::isfinite(x); }

// Values that are not doubles never count as NaN.
bool isNaN(const Value& x) { return x.is_double() && !std::isfinite(x.as_double()); }

bool isValidNum(double x) { return std::isfinite(x); }

bool isValidNum(const Value& x) {
  // Integers and booleans are always valid; other non-double kinds are not.
  if (x.is_int() || x.is_bool()) return true;
  return x.is_double() && std::isfinite(x.as_double());
}

// When min > max, the result is max.
double between(double min, double value, double max) { return std::min(std::max(value, min), max); }

double mean(std::span<const double> values) {
  if (values.empty()) return 0.0;
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

namespace {
double cross(Vec2d a, Vec2d b) { return a.x * b.y - a.y * b.x; }
double dot(Vec2d a, Vec2d b) { return a.x * b.x + a.y * b.y; }
// Same tolerance as an is-close test against 0 (absolute 1e-08).
bool nearly_zero(double v) { return std::fabs(v) <= 1e-08; }
}  // namespace

Intersection Line_2_Line_Intersect(const Segment2d& seg1, const Segment2d& seg2,
                                   bool considerCollinearOverlapAsIntersect) {
  const Vec2d r = vec2d_sub(seg1.end, seg1.start);
  const Vec2d s = vec2d_sub(seg2.end, seg2.start);
  const Vec2d v = vec2d_sub(seg2.start, seg1.start);
  const double rxs = cross(r, s);
  const double vxr = cross(v, r);
  // Both cross products near zero means the segments lie on one line; parallel segments that are
  // not collinear fall through to the next test.
  if (nearly_zero(rxs) && nearly_zero(vxr)) {
    if (!considerCollinearOverlapAsIntersect) return {};
    const double vr = dot(v, r), rr = dot(r, r);
    const double vs = -dot(v, s), ss = dot(s, s);
    // Reports overlap when seg2's start projects into seg1's span, or seg1's start projects into
    // seg2's span.
    if ((0.0 <= vr && vr <= rr) || (0.0 <= vs && vs <= ss)) return {Intersection::Kind::Overlap, {}};
    return {};
  }
  if (nearly_zero(rxs)) return {};
  // u is the parameter along seg2 and t the one along seg1, and both in [0,1] means the crossing
  // lies on both segments. Example: seg1 (0,0)-(2,0) and seg2 (1,-1)-(1,1) give rxs 4, vxr 2, u
  // 0.5, t 0.5 and point (1,0).
  const double u = vxr / rxs;
  const double t = cross(v, s) / rxs;
  if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) {
    return {Intersection::Kind::Point, vec2d_add(seg2.start, vec2d_scale(s, u))};
  }
  return {};
}

}  // namespace mv::geo
