#include "circuit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mv::samplegen {

namespace {
constexpr double kPi = std::numbers::pi;

// Curvature at arc length u within one lap [0, L): straight, corner, straight, corner.
double curvature_at(double u) {
  const double half = Circuit::kStraight + Circuit::kCorner;
  u = std::fmod(u, half);
  if (u < Circuit::kStraight) return 0.0;
  const double x = (u - Circuit::kStraight) / Circuit::kCorner;
  return kPi / Circuit::kCorner * (1.0 - std::cos(2 * kPi * x));  // integrates to pi per corner
}
}  // namespace

Circuit::Circuit(const VehicleLimits& lim) {
  const std::size_t n = static_cast<std::size_t>(std::lround(kLength / kStep));
  north_.resize(n + 1);
  west_.resize(n + 1);
  heading_.resize(n + 1);
  curvature_.resize(n + 1);
  // Heading and position by midpoint integration of the curvature.
  double psi = 0, x = 0, y = 0;
  for (std::size_t i = 0; i <= n; ++i) {
    const double s = static_cast<double>(i) * kStep;
    north_[i] = x;
    west_[i] = y;
    heading_[i] = psi;
    curvature_[i] = curvature_at(s);
    const double k_mid = curvature_at(s + kStep / 2);
    const double psi_mid = psi + k_mid * kStep / 2;
    x += std::cos(psi_mid) * kStep;
    y += std::sin(psi_mid) * kStep;
    psi += (curvature_at(s) + 4 * k_mid + curvature_at(s + kStep)) / 6 * kStep;
  }
  // Speed profile: grip limit, then traction forward and braking backward, over three laps so
  // the periodic profile settles, keeping the middle lap.
  std::vector<double> v(3 * n);
  for (std::size_t i = 0; i < 3 * n; ++i) {
    const double k = std::fabs(curvature_[i % n]);
    v[i] = k > 1e-9 ? std::min(lim.v_max, std::sqrt(lim.a_lat_max / k)) : lim.v_max;
  }
  for (std::size_t i = 1; i < v.size(); ++i)
    v[i] = std::min(v[i], std::sqrt(v[i - 1] * v[i - 1] + 2 * lim.a_accel * kStep));
  for (std::size_t i = v.size() - 1; i-- > 0;)
    v[i] = std::min(v[i], std::sqrt(v[i + 1] * v[i + 1] + 2 * lim.a_brake * kStep));
  v_.assign(v.begin() + static_cast<std::ptrdiff_t>(n), v.begin() + static_cast<std::ptrdiff_t>(2 * n) + 1);
}

TrackPoint Circuit::at(double s) const {
  double u = std::fmod(s, kLength);
  if (u < 0) u += kLength;
  const double f = u / kStep;
  const std::size_t i = std::min(static_cast<std::size_t>(f), north_.size() - 2);
  const double w = f - static_cast<double>(i);
  auto lerp = [&](const std::vector<double>& a) { return a[i] + (a[i + 1] - a[i]) * w; };
  TrackPoint p;
  p.north = lerp(north_);
  p.west = lerp(west_);
  p.heading = lerp(heading_);
  p.curvature = curvature_at(u);
  p.v_profile = lerp(v_);
  const double phase = 2 * kPi * u / kLength;
  p.altitude = kHill * std::sin(phase);
  p.slope = kHill * 2 * kPi / kLength * std::cos(phase);
  return p;
}

}  // namespace mv::samplegen
