/*
 * Converts between latitude/longitude and a local flat plane, measures distances and bearings, and
 * wraps yaw angles. The projections scale degree offsets by metres per degree taken at the origin,
 * where latitude affects only the longitude scale through its cosine. They are therefore accurate
 * only near that origin, and projecting forth and back with the same origin returns the input.
 * Distance uses one of three formulas picked by an integer, and the ellipsoidal one iterates until
 * it converges.
 */
#include "geo/geodesy.hpp"

#include <algorithm>
#include <cmath>

namespace mv::geo {

namespace {
// 60 * 1.1515 * 1.609344 * 1000 = 111189.57696 m per degree of central angle, the scale for
// variant 1.
constexpr double kDistPerDegVariant1 = 60.0 * 1.1515 * 1.609344 * 1000.0;
constexpr double kRadiusVariant2 = 6372795.0;

// NOLINTBEGIN(readability-identifier-naming): the names follow the formula's notation
double vincenty_wgs84(const LatLon& p1, const LatLon& p2) {
  // These are the WGS-84 semi-major axis a and flattening f; b is the semi-minor axis derived from
  // them.
  constexpr double a = 6378137.0;
  constexpr double f = 1.0 / 298.257223563;
  constexpr double b = a * (1.0 - f);
  const double L = (p2.lon - p1.lon) * FACTOR_deg_2_rad;
  const double U1 = std::atan((1.0 - f) * std::tan(p1.lat * FACTOR_deg_2_rad));
  const double U2 = std::atan((1.0 - f) * std::tan(p2.lat * FACTOR_deg_2_rad));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  double lambda = L, sinSigma = 0, cosSigma = 1, sigma = 0, cos2Alpha = 1, cos2SigmaM = 0;
  // Iterates lambda until it moves less than 1e-12 rad. If 200 steps pass without that, the last
  // values are used as they stand.
  for (int iter = 0; iter < 200; ++iter) {
    const double sinL = std::sin(lambda), cosL = std::cos(lambda);
    sinSigma = std::hypot(cosU2 * sinL, cosU1 * sinU2 - sinU1 * cosU2 * cosL);
    // Returning here also keeps the divisions by sinSigma below from ever seeing zero.
    if (sinSigma == 0.0) return 0.0;  // coincident points
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosL;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinL / sinSigma;
    cos2Alpha = 1.0 - sinAlpha * sinAlpha;
    // cos2Alpha is 0 when both points lie on the equator; the term is then set to 0 instead of
    // dividing by zero.
    cos2SigmaM = cos2Alpha != 0.0 ? cosSigma - 2.0 * sinU1 * sinU2 / cos2Alpha : 0.0;
    const double C = f / 16.0 * cos2Alpha * (4.0 + f * (4.0 - 3.0 * cos2Alpha));
    const double prev = lambda;
    lambda = L + (1.0 - C) * f * sinAlpha *
                     (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
    if (std::fabs(lambda - prev) < 1e-12) break;
  }
  const double u2 = cos2Alpha * (a * a - b * b) / (b * b);
  const double A = 1.0 + u2 / 16384.0 * (4096.0 + u2 * (-768.0 + u2 * (320.0 - 175.0 * u2)));
  const double B = u2 / 1024.0 * (256.0 + u2 * (-128.0 + u2 * (74.0 - 47.0 * u2)));
  const double dSigma = B * sinSigma *
                        (cos2SigmaM + B / 4.0 *
                                          (cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM) -
                                           B / 6.0 * cos2SigmaM * (-3.0 + 4.0 * sinSigma * sinSigma) *
                                               (-3.0 + 4.0 * cos2SigmaM * cos2SigmaM)));
  return b * A * (sigma - dSigma);
}
// NOLINTEND(readability-identifier-naming)
}  // namespace

std::pair<double, double> geo_latlon_dist_per_deg(const LatLon& p, double r) {
  // One degree of latitude is the arc r * PI / 180, about 111102 m for the default radius; a
  // degree of longitude shrinks by cos(latitude) of p.
  const double dlat = r * PI / 180.0;
  return {dlat, dlat * std::cos(p.lat * FACTOR_deg_2_rad)};
}

PlaneXY project_latlon_2_plane(const LatLon& p, const LatLon& origin, double r) {
  const auto [dlat, dlon] = geo_latlon_dist_per_deg(origin, r);
  // Longitude is negated so that y grows to the west; at the equator, 0.001 degree east of the
  // origin gives y of about -111.1 m.
  return {(p.lat - origin.lat) * dlat, -(p.lon - origin.lon) * dlon};
}

std::vector<PlaneXY> project_latlon_2_plane(const std::vector<LatLon>& ps, const LatLon& origin, double r) {
  std::vector<PlaneXY> out;
  out.reserve(ps.size());
  for (const auto& p : ps) out.push_back(project_latlon_2_plane(p, origin, r));
  return out;
}

LatLon project_plane_2_latlon(const PlaneXY& xy, const LatLon& origin, double r) {
  const auto [dlat, dlon] = geo_latlon_dist_per_deg(origin, r);
  return {origin.lat + xy.x / dlat, origin.lon - xy.y / dlon};
}

LatLon update_geo_position_by_nav_posi_delta(const LatLon& p, const PlaneXY& delta, double r) {
  // The position itself serves as origin, so the scale is taken at the start point, not at a fixed
  // reference.
  return project_plane_2_latlon(delta, p, r);
}

double geo_distance(const LatLon& p1, const LatLon& p2, int variant) {
  const double lat1 = p1.lat * FACTOR_deg_2_rad, lat2 = p2.lat * FACTOR_deg_2_rad;
  // The sign of dlon does not matter to the spherical formulas, because cos is even and hypot
  // squares its arguments.
  const double dlon = (p1.lon - p2.lon) * FACTOR_deg_2_rad;
  if (variant == 0) return vincenty_wgs84(p1, p2);
  if (variant == 2) {
    const double y = std::hypot(std::cos(lat2) * std::sin(dlon),
                                std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dlon));
    const double x = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dlon);
    return kRadiusVariant2 * std::atan2(y, x);
  }
  double c = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dlon);
  // Rounding can push the cosine slightly outside [-1, 1], where acos would return NaN.
  c = std::clamp(c, -1.0, 1.0);
  return std::acos(c) * FACTOR_rad_2_deg * kDistPerDegVariant1;
}

double geo_bearing(const LatLon& p0, const LatLon& p1) {
  const double lat1 = p0.lat * FACTOR_deg_2_rad, lat2 = p1.lat * FACTOR_deg_2_rad;
  const double dlon = (p1.lon - p0.lon) * FACTOR_deg_2_rad;
  const double b = std::atan2(std::sin(dlon) * std::cos(lat2),
                              std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dlon));
  const double deg = b * FACTOR_rad_2_deg + 360.0;
  // Adding 360 and then removing whole turns maps atan2's -180..180 into 0 ... < 360; for example,
  // -90 becomes 270.
  return deg - 360.0 * std::floor(deg / 360.0);
}

double heading_2_yaw(double degrees) { return -degrees * PI / 180.0; }
double yaw_2_heading(double yaw) { return -yaw * 180.0 / PI; }

double correct_yaw(double angle, bool is_degree, bool zero_centered) {
  const double full = is_degree ? 360.0 : 2.0 * PI;
  const double half = full / 2.0;
  if (!std::isfinite(angle)) return angle;
  if (zero_centered) {
    // Only one wrap is applied: 540 degrees gives 180, but 900 gives 540.
    if (angle > half) return angle - full;
    if (angle < -half) return angle + full;
    return angle;
  }
  // An angle exactly equal to full stays full and is not mapped to 0.
  if (angle > full) return angle - full;
  if (angle < 0.0) return angle + full;
  return angle;
}

}  // namespace mv::geo
