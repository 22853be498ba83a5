// Small numeric helpers: angle differences, 2-D vector tuples, Euler rotations,
// validity tests and segment intersection.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/value.hpp"
#include "geo/constants.hpp"

namespace mv::geo {

// a1 - a2 brought into -half ... +half circle by one wrap step.
double angle_difference(double a1, double a2, bool is_degree = false);
// Angle in radians between two vectors of equal dimension; 0 when undefined (zero vector).
double vec_angle_between(std::span<const double> v1, std::span<const double> v2);
// Foot of the perpendicular from p3 onto the line through p1 and p2 (p1 when p1 == p2).
std::vector<double> closest_point_on_line(std::span<const double> p1, std::span<const double> p2,
                                          std::span<const double> p3);

struct Vec2d {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Vec2d&) const = default;
};
inline Vec2d vec2d(double x, double y) { return {x, y}; }
inline Vec2d vec2d_sub(Vec2d a, Vec2d b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2d vec2d_add(Vec2d a, Vec2d b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2d vec2d_scale(Vec2d a, double f) { return {a.x * f, a.y * f}; }
double vec2d_dist(Vec2d a, Vec2d b);
inline Vec2d vec2d_interpolate(Vec2d p0, Vec2d p1, double factor) {
  return {p0.x + (p1.x - p0.x) * factor, p0.y + (p1.y - p0.y) * factor};
}
Vec2d vec2_rotate(Vec2d v, double a, bool is_degree = false);
double vec2d_dir(Vec2d v, bool in_deg = false);

using Mat3 = std::array<std::array<double, 3>, 3>;
// Rotation of extrinsic x-y-z Euler angles: R = Rz(az) Ry(ay) Rx(ax).
Mat3 getRotMat(double ax, double ay, double az, bool isdegrees = false);
std::array<double, 3> RotVec(const std::array<double, 3>& v, const std::array<double, 3>& angles,
                             bool isdegrees = false);

inline double deg2rad(double d) { return d * FACTOR_deg_2_rad; }
inline double rad2deg(double r) { return r * FACTOR_rad_2_deg; }
// True for NaN and +-infinity.
bool isNaN(double x);
// For values: true only for a NaN or infinite float; false for null and non-numbers.
bool isNaN(const Value& x);
bool isValidNum(double x);
// A finite number (int, float or bool); null, text and containers are not.
bool isValidNum(const Value& x);
double between(double min, double value, double max);
double mean(std::span<const double> values);

// Result of Line_2_Line_Intersect: nothing, "collinear overlap" (true), or a crossing point.
struct Intersection {
  enum class Kind { None, Overlap, Point };
  Kind kind = Kind::None;
  Vec2d point;
  explicit operator bool() const { return kind != Kind::None; }
};
struct Segment2d {
  Vec2d start;
  Vec2d end;
};
Intersection Line_2_Line_Intersect(const Segment2d& seg1, const Segment2d& seg2,
                                   bool considerCollinearOverlapAsIntersect = false);

}  // namespace mv::geo
