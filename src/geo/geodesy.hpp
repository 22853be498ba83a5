// Flat-earth projection between latitude/longitude (degrees) and the local north-west
// plane, great-circle distance and bearing, and yaw/heading conversions.
#pragma once

#include <utility>
#include <vector>

#include "geo/constants.hpp"

namespace mv::geo {

struct LatLon {
  double lat = 0.0;
  double lon = 0.0;
};

// Plane coordinates: x north, y west, metres.
struct PlaneXY {
  double x = 0.0;
  double y = 0.0;
};

// (metres per degree of latitude, metres per degree of longitude) at the position.
std::pair<double, double> geo_latlon_dist_per_deg(const LatLon& p, double r = PARAM_EARTH_RADIUS);

PlaneXY project_latlon_2_plane(const LatLon& p, const LatLon& origin, double r = PARAM_EARTH_RADIUS);
std::vector<PlaneXY> project_latlon_2_plane(const std::vector<LatLon>& ps, const LatLon& origin,
                                            double r = PARAM_EARTH_RADIUS);
LatLon project_plane_2_latlon(const PlaneXY& xy, const LatLon& origin, double r = PARAM_EARTH_RADIUS);
// Moves the position by (north, west) metres, scale taken at the position itself.
LatLon update_geo_position_by_nav_posi_delta(const LatLon& p, const PlaneXY& delta, double r = PARAM_EARTH_RADIUS);

// Distance in metres. Variant 1 (default): spherical law of cosines, 111189.57696 m per
// degree of central angle. Variant 2: haversine/atan2 form with radius 6372795 m.
// Variant 0: geodesic distance on the WGS-84 ellipsoid (Vincenty's inverse formula).
double geo_distance(const LatLon& p1, const LatLon& p2, int variant = 1);
// Initial great-circle bearing, degrees 0 ... < 360 clockwise from north.
double geo_bearing(const LatLon& p0, const LatLon& p1);

// Compass degrees (clockwise) to yaw (radians, positive towards west) and back.
double heading_2_yaw(double degrees);
double yaw_2_heading(double yaw);
// One wrap step into -half..+half circle (zero_centered) or 0..full circle. NaN passes through.
double correct_yaw(double angle, bool is_degree = false, bool zero_centered = true);

}  // namespace mv::geo
