// qVec3 (a 3-vector with an optional time stamp) and the 3x3 rotation matrix.
// A missing component is NaN.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

namespace mv::geo {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class qVec3 {
 public:
  double x = 0.0, y = 0.0, z = 0.0;
  std::optional<double> t;  // time stamp in seconds

  qVec3() = default;
  qVec3(double x_, double y_, double z_, std::optional<double> t_ = std::nullopt) : x(x_), y(y_), z(z_), t(t_) {}
  // From a sequence of exactly three numbers; other lengths leave all components NaN.
  explicit qVec3(std::span<const double> v);

  qVec3& scale(double factor, double offset = 0.0);
  qVec3& mul(const qVec3& v);
  qVec3& add(const qVec3& v);
  qVec3& zero();
  qVec3& abs();
  qVec3& max(const qVec3& v);
  qVec3& min(const qVec3& v);
  qVec3& invert();
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  qVec3& normalize();
  // Replaces the vector by qMat3x3_Rot(roll, pitch, yaw) applied to it.
  qVec3& rotate(double roll, double pitch, double yaw);
  qVec3& set_invalid_to(double value);
  // First-order low-pass of each component towards v_new (see lowpass_step).
  qVec3& lowpass_update(const qVec3& v_new, double dt, double f_cutoff);
  qVec3& lowpass_update_rad(const qVec3& v_new, double dt, double f_cutoff) {
    return lowpass_update(v_new, dt, f_cutoff);
  }
  std::array<double, 3> as_array() const { return {x, y, z}; }
};

// One step of the first-order low-pass: y + a (x - y), a = dt / (RC + dt), RC = 1 / (2 pi f).
// Unchanged when f_cutoff or dt is 0; x itself when y is NaN.
double lowpass_step(double y, double x, double dt, double f_cutoff);

class qMat3x3 {
 public:
  double xx = 1, xy = 0, xz = 0;
  double yx = 0, yy = 1, yz = 0;
  double zx = 0, zy = 0, zz = 1;

  // R = Rz(yaw) * Ry(pitch) * Rx(roll).
  void setRotation(double roll, double pitch, double yaw);
  qVec3 mul(const qVec3& v) const;
};

class qMat3x3_Rot : public qMat3x3 {
 public:
  double roll = 0, pitch = 0, yaw = 0;
  qMat3x3_Rot(double roll_, double pitch_, double yaw_) : roll(roll_), pitch(pitch_), yaw(yaw_) {
    setRotation(roll_, pitch_, yaw_);
  }
  qVec3 apply(const qVec3& v) const { return mul(v); }
};

}  // namespace mv::geo
