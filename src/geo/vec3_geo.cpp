/*
 * Implements qVec3Geo, converting between geographic positions and a local plane (nav frame)
 * around an origin through the geodesy helpers project_latlon_2_plane and project_plane_2_latlon.
 * toNav takes the origin as an argument, while fromNav uses the object itself as the origin, so a
 * point goes to the plane with p.toNav(origin) and comes back with origin.fromNav(...). Altitude
 * is optional throughout and becomes NaN where it is absent.
 */
#include "geo/vec3_geo.hpp"

#include <cmath>

#include <fmt/format.h>

namespace mv::geo {

qVec3Geo::qVec3Geo(std::span<const double> v) {
  if (v.size() == 2 || v.size() == 3) {
    lat = v[0];
    lon = v[1];
    if (v.size() == 3) alt = v[2];
  }
}

bool qVec3Geo::isValid(bool require_alt) const {
  // With require_alt false, a missing altitude does not make the position invalid.
  return std::isfinite(lat) && std::isfinite(lon) && (!require_alt || std::isfinite(alt));
}

double qVec3Geo::distance2D(const qVec3Geo& p) const { return geo_distance(latlon(), p.latlon()); }

// Combines horizontal distance and height difference by Pythagoras; a missing altitude on either
// side gives NaN.
double qVec3Geo::distance3D(const qVec3Geo& p) const {
  const double d2 = distance2D(p);
  const double dz = alt - p.alt;
  return std::sqrt(d2 * d2 + dz * dz);
}

qVec3Geo& qVec3Geo::move(const qVec3& delta) {
  const LatLon moved = update_geo_position_by_nav_posi_delta(latlon(), {delta.x, delta.y});
  lat = moved.lat;
  lon = moved.lon;
  if (std::isfinite(alt)) alt += delta.z;
  return *this;
}

qVec3 qVec3Geo::toNav(const qVec3Geo& origin) const {
  const PlaneXY xy = project_latlon_2_plane(latlon(), origin.latlon());
  // Height is relative to the origin's altitude, and the time stamp is kept.
  return {xy.x, xy.y, std::isfinite(alt) ? alt - origin.alt : NaN, t};
}

qVec3Geo qVec3Geo::fromNav(const qVec3& p_nav) const {
  const LatLon ll = project_plane_2_latlon({p_nav.x, p_nav.y}, latlon());
  // The object is the origin here; its altitude is added back to the relative height z.
  return {ll.lat, ll.lon, p_nav.z + alt, p_nav.t};
}

std::string qVec3Geo::print(std::string_view tag) const {
  return fmt::format("{}: lat={:.10f}, lon={:.10f}, alt={:.2f}", tag, lat, lon, alt);
}

qVec3Geo vec3geo_interpolate(const qVec3Geo& p0, const qVec3Geo& p1, double factor) {
  // Linear in degrees: factor 0.25 between lat 10 and 20 gives 12.5. Factor 0 gives p0, 1 gives
  // p1, and values outside 0 ... 1 extrapolate.
  return {p0.lat + (p1.lat - p0.lat) * factor, p0.lon + (p1.lon - p0.lon) * factor};
}

}  // namespace mv::geo
