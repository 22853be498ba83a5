/*
 * Implements the in-place operations of qVec3 and the rotation matrix they use. Each qVec3 mutator
 * works component by component and returns *this, so calls chain, as in v.abs().scale(2.0). rotate
 * builds a qMat3x3_Rot from the three angles and copies back only x, y and z, so the time stamp t
 * survives; qMat3x3::mul also carries t through. lowpass_update runs the free function
 * lowpass_step on each component independently.
 */
#include "geo/vec3.hpp"

#include <algorithm>

#include "geo/constants.hpp"

namespace mv::geo {

// Components start as NaN, so any length other than three leaves the vector marked missing.
qVec3::qVec3(std::span<const double> v) : x(NaN), y(NaN), z(NaN) {
  if (v.size() == 3) {
    x = v[0];
    y = v[1];
    z = v[2];
  }
}

// The offset is added after scaling, per component: (1, 2, 3).scale(2, 1) gives (3, 5, 7).
qVec3& qVec3::scale(double factor, double offset) {
  x = x * factor + offset;
  y = y * factor + offset;
  z = z * factor + offset;
  return *this;
}

qVec3& qVec3::mul(const qVec3& v) {
  x *= v.x;
  y *= v.y;
  z *= v.z;
  return *this;
}

qVec3& qVec3::add(const qVec3& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

qVec3& qVec3::zero() {
  x = y = z = 0.0;
  return *this;
}

qVec3& qVec3::abs() {
  x = std::fabs(x);
  y = std::fabs(y);
  z = std::fabs(z);
  return *this;
}

qVec3& qVec3::max(const qVec3& v) {
  x = std::max(x, v.x);
  y = std::max(y, v.y);
  z = std::max(z, v.z);
  return *this;
}

qVec3& qVec3::min(const qVec3& v) {
  x = std::min(x, v.x);
  y = std::min(y, v.y);
  z = std::min(z, v.z);
  return *this;
}

qVec3& qVec3::invert() {
  x = 1.0 / x;
  y = 1.0 / y;
  z = 1.0 / z;
  return *this;
}

qVec3& qVec3::normalize() {
  const double l = length();
  x /= l;
  y /= l;
  z /= l;
  return *this;
}

qVec3& qVec3::rotate(double roll, double pitch, double yaw) {
  const qVec3 r = qMat3x3_Rot(roll, pitch, yaw).apply(*this);
  x = r.x;
  y = r.y;
  z = r.z;
  return *this;
}

// Replaces missing components only; finite ones are kept.
qVec3& qVec3::set_invalid_to(double value) {
  if (std::isnan(x)) x = value;
  if (std::isnan(y)) y = value;
  if (std::isnan(z)) z = value;
  return *this;
}

double lowpass_step(double y, double x, double dt, double f_cutoff) {
  // A zero cutoff or step means no filtering, so the old value is returned unchanged.
  if (f_cutoff == 0.0 || dt == 0.0) return y;
  // A NaN state takes the first sample directly, seeding the filter.
  if (std::isnan(y)) return x;
  const double rc = 1.0 / (2.0 * PI * f_cutoff);
  // Example: f_cutoff 1 Hz and dt 0.1 s give RC ≈ 0.159 and a ≈ 0.386, so y = 0 moving towards x =
  // 10 becomes about 3.86.
  const double a = dt / (rc + dt);
  return y + a * (x - y);
}

qVec3& qVec3::lowpass_update(const qVec3& v_new, double dt, double f_cutoff) {
  x = lowpass_step(x, v_new.x, dt, f_cutoff);
  y = lowpass_step(y, v_new.y, dt, f_cutoff);
  z = lowpass_step(z, v_new.z, dt, f_cutoff);
  return *this;
}

void qMat3x3::setRotation(double roll, double pitch, double yaw) {
  // a stands for yaw, b for pitch and c for roll. With all three at zero every sine is 0 and every
  // cosine 1, giving the identity matrix.
  const double ca = std::cos(yaw), sa = std::sin(yaw);
  const double cb = std::cos(pitch), sb = std::sin(pitch);
  const double cc = std::cos(roll), sc = std::sin(roll);
  xx = ca * cb;
  xy = ca * sb * sc - sa * cc;
  xz = ca * sb * cc + sa * sc;
  yx = sa * cb;
  yy = sa * sb * sc + ca * cc;
  yz = sa * sb * cc - ca * sc;
  zx = -sb;
  zy = cb * sc;
  zz = cb * cc;
}

qVec3 qMat3x3::mul(const qVec3& v) const {
  // The time stamp of v is passed through unchanged.
  return {xx * v.x + xy * v.y + xz * v.z, yx * v.x + yy * v.y + yz * v.z, zx * v.x + zy * v.y + zz * v.z, v.t};
}

}  // namespace mv::geo
