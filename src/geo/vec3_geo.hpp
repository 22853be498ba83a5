// qVec3Geo: a geographic position (degrees, metres) with an optional time stamp.
// An absent field is NaN.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "geo/geodesy.hpp"
#include "geo/vec3.hpp"

namespace mv::geo {

class qVec3Geo {
 public:
  double lat = NaN, lon = NaN, alt = NaN;
  std::optional<double> t;

  qVec3Geo() = default;
  qVec3Geo(double lat_, double lon_, double alt_ = NaN, std::optional<double> t_ = std::nullopt)
      : lat(lat_), lon(lon_), alt(alt_), t(t_) {}
  // From (lat, lon) or (lat, lon, alt); a sequence of another length leaves all fields absent.
  explicit qVec3Geo(std::span<const double> v);

  LatLon latlon() const { return {lat, lon}; }
  bool isValid(bool require_alt = false) const;
  double distance2D(const qVec3Geo& p) const;
  double distance3D(const qVec3Geo& p) const;
  // Moves by (north, west, up) metres; alt changes only when it is valid.
  qVec3Geo& move(const qVec3& delta);
  qVec3 toNav(const qVec3Geo& origin) const;
  qVec3Geo fromNav(const qVec3& p_nav) const;
  std::string print(std::string_view tag) const;
};

// Position between p0 and p1 (lat/lon only; altitude absent).
qVec3Geo vec3geo_interpolate(const qVec3Geo& p0, const qVec3Geo& p1, double factor);

}  // namespace mv::geo
