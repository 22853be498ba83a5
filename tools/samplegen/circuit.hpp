// The closed circuit the synthetic vehicle drives: a stadium of two straights and two
// smoothly curved ends (curvature rises and falls as 1 - cos, so lateral acceleration has no
// steps), a gentle hill, and a speed profile limited by top speed, lateral grip, traction and
// braking. Everything is sampled on a fine grid along the arc length s.
#pragma once

#include <cstddef>
#include <vector>

namespace mv::samplegen {

struct VehicleLimits {
  double v_max;      // m/s
  double a_lat_max;  // m/s^2
  double a_accel;    // m/s^2
  double a_brake;    // m/s^2 (positive)
};

// Pose of the circuit at arc length s (metres along the lap, any real s).
struct TrackPoint {
  double north, west;  // metres from the start line
  double heading;      // rad, 0 north, positive toward west
  double curvature;    // 1/m, positive for a left turn
  double altitude;     // metres above the start line
  double slope;        // d altitude / ds
  double v_profile;    // the fastest speed the limits allow here, m/s
};

class Circuit {
 public:
  static constexpr double kStraight = 400.0;
  static constexpr double kCorner = 200.0;
  static constexpr double kLength = 2 * (kStraight + kCorner);  // 1200 m
  static constexpr double kHill = 4.0;                          // metres amplitude

  explicit Circuit(const VehicleLimits& limits);
  TrackPoint at(double s) const;
  double length() const { return kLength; }

 private:
  static constexpr double kStep = 0.25;  // grid step in metres
  std::vector<double> north_, west_, heading_, curvature_, v_;
};

}  // namespace mv::samplegen
