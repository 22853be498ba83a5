/*
 * Rotates pairs or triples of traces of a group sample by sample, and converts latitude/longitude
 * traces to plane coordinates and back. The 2D rotations share rotate_pair, which takes per-sample
 * radian angles from a callable, so an angle trace and a constant angle follow the same path. The
 * 3D rotation builds a rotation matrix from three angles, each of which may be a trace or a
 * constant. Inputs are read over the group length before any result is stored, and rotation
 * results default to overwriting their inputs.
 */
#include "data/trace_rotate.hpp"

#include <cmath>

#include <fmt/format.h>

#include "data/data_queries.hpp"
#include "data/trace_access.hpp"
#include "geo/help_math.hpp"
#include "geo/vec3.hpp"

namespace mv::data {

namespace {

std::string_view res_or(std::string_view res, std::string_view in) { return res.empty() ? in : res; }

// Rotation of the pair by per-sample angles (radians) from `angle_at`.
template <typename AngleAt>
void rotate_pair(Type_Data& Data, std::string_view GROUP, std::string_view TX, std::string_view TY, std::string_view RX,
                 std::string_view RY, AngleAt angle_at, std::string_view op) {
  Type_Group& g = group_or_throw(Data, GROUP, op);
  const std::size_t n = Group_Length(g);
  std::vector<double> sx, sy;
  const auto x = trace_numbers(trace_or_throw(g, GROUP, TX, op), sx, n);
  const auto y = trace_numbers(trace_or_throw(g, GROUP, TY, op), sy, n);
  std::vector<double> ox(n), oy(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = angle_at(i), c = std::cos(a), s = std::sin(a);
    // Counter-clockwise rotation: angle pi/2 turns (1, 0) into (0, 1).
    ox[i] = x[i] * c - y[i] * s;
    oy[i] = x[i] * s + y[i] * c;
  }
  // Both inputs are read before either result is stored, so an in-place X result does not affect
  // the Y values.
  store_trace(g, res_or(RX, TX), std::move(ox));
  store_trace(g, res_or(RY, TY), std::move(oy));
}

}  // namespace

void Trace_Rotate2D(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_X, std::string_view TRACE_Y,
                    std::string_view TRACE_ANGLE, std::string_view TRACE_X_RES, std::string_view TRACE_Y_RES,
                    bool in_degree) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Trace_Rotate2D");
  std::vector<double> a = trace_vector(trace_or_throw(g, GROUP, TRACE_ANGLE, "Trace_Rotate2D"), Group_Length(g));
  // Degrees are converted here because rotate_pair expects radians.
  if (in_degree)
    for (double& v : a) v = geo::deg2rad(v);
  rotate_pair(
      Data, GROUP, TRACE_X, TRACE_Y, TRACE_X_RES, TRACE_Y_RES, [&](std::size_t i) { return a[i]; }, "Trace_Rotate2D");
}

void Trace_rotateVector_ByTrace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_VECX,
                                std::string_view TRACE_VECY, std::string_view TRACE_ANLGE, std::string_view TRACE_X_RES,
                                std::string_view TRACE_Y_RES) {
  // Passes in_degree false, so the angle trace must hold radians.
  Trace_Rotate2D(Data, GROUP, TRACE_VECX, TRACE_VECY, TRACE_ANLGE, TRACE_X_RES, TRACE_Y_RES, false);
}

void Trace_rotateVector_ByConstant(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_VECX,
                                   std::string_view TRACE_VECY, double Angle, std::string_view TRACE_X_RES,
                                   std::string_view TRACE_Y_RES) {
  // Angle is in radians and is used for every sample.
  rotate_pair(
      Data, GROUP, TRACE_VECX, TRACE_VECY, TRACE_X_RES, TRACE_Y_RES, [Angle](std::size_t) { return Angle; },
      "Trace_rotateVector_ByConstant");
}

void Trace_Rotate3D(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_X, std::string_view TRACE_Y,
                    std::string_view TRACE_Z, const Rotate3DAngles& angles, std::string_view TRACE_X_RES,
                    std::string_view TRACE_Y_RES, std::string_view TRACE_Z_RES) {
  constexpr std::string_view op = "Trace_Rotate3D";
  Type_Group& g = group_or_throw(Data, GROUP, op);
  const std::size_t n = Group_Length(g);
  // One conversion factor for all three angles, applied to constants and traces alike.
  const double f = angles.angle_in_degree ? geo::deg2rad(1.0) : 1.0;
  // Each angle as a per-sample array (a constant repeated).
  auto angle_values = [&](const TraceOrConst& a) {
    if (const double* c = std::get_if<double>(&a)) return std::vector<double>(n, *c * f);
    std::vector<double> v = trace_vector(trace_or_throw(g, GROUP, std::get<std::string>(a), op), n);
    for (double& x : v) x *= f;
    return v;
  };
  const std::vector<double> ax = angle_values(angles.TRACE_ANGLE_X), ay = angle_values(angles.TRACE_ANGLE_Y),
                            az = angle_values(angles.TRACE_ANGLE_Z);
  const std::vector<double> x = trace_vector(trace_or_throw(g, GROUP, TRACE_X, op), n),
                            y = trace_vector(trace_or_throw(g, GROUP, TRACE_Y, op), n),
                            z = trace_vector(trace_or_throw(g, GROUP, TRACE_Z, op), n);
  std::vector<double> ox(n), oy(n), oz(n);
  geo::qMat3x3 m;
  for (std::size_t i = 0; i < n; ++i) {
    // The matrix is rebuilt only when some angle differs from the previous sample, so constant
    // angles need a single setRotation.
    if (i == 0 || ax[i] != ax[i - 1] || ay[i] != ay[i - 1] || az[i] != az[i - 1]) m.setRotation(ax[i], ay[i], az[i]);
    const geo::qVec3 r = m.mul(geo::qVec3(x[i], y[i], z[i]));
    ox[i] = r.x, oy[i] = r.y, oz[i] = r.z;
  }
  store_trace(g, res_or(TRACE_X_RES, TRACE_X), std::move(ox));
  store_trace(g, res_or(TRACE_Y_RES, TRACE_Y), std::move(oy));
  store_trace(g, res_or(TRACE_Z_RES, TRACE_Z), std::move(oz));
}

geo::LatLon Group_GeoLocation_to_Plane(Type_Data& Data, std::string_view GROUP_GEO_LOC,
                                       std::optional<geo::LatLon> p_geo_origin, const GeoPlaneTraces& names) {
  constexpr std::string_view op = "Group_GeoLocation_to_Plane";
  Type_Group& g = group_or_throw(Data, GROUP_GEO_LOC, op);
  const std::size_t n = Group_Length(g);
  const std::vector<double> lat = trace_vector(trace_or_throw(g, GROUP_GEO_LOC, names.LAT_TRACE, op), n),
                            lon = trace_vector(trace_or_throw(g, GROUP_GEO_LOC, names.LON_TRACE, op), n);
  if (!p_geo_origin) {
    if (n == 0) throw DataError(fmt::format("{}: {} is empty", op, GROUP_GEO_LOC));
    // Without an origin the first sample becomes the origin; it is returned so it can be passed to
    // Group_Plane_to_GeoLocation later.
    p_geo_origin = geo::LatLon{lat[0], lon[0]};
  }
  std::vector<double> px(n), py(n);
  for (std::size_t i = 0; i < n; ++i) {
    const geo::PlaneXY p = geo::project_latlon_2_plane({lat[i], lon[i]}, *p_geo_origin);
    px[i] = p.x, py[i] = p.y;
  }
  // Written under the position names from names, not over the latitude and longitude traces.
  store_trace(g, names.POSI_X_TRACE, std::move(px));
  store_trace(g, names.POSI_Y_TRACE, std::move(py));
  return *p_geo_origin;
}

void Group_Plane_to_GeoLocation(Type_Data& Data, std::string_view GROUP, const geo::LatLon& p_geo_origin,
                                const GeoPlaneTraces& names) {
  constexpr std::string_view op = "Group_Plane_to_GeoLocation";
  Type_Group& g = group_or_throw(Data, GROUP, op);
  const std::size_t n = Group_Length(g);
  const std::vector<double> x = trace_vector(trace_or_throw(g, GROUP, names.POSI_X_TRACE, op), n),
                            y = trace_vector(trace_or_throw(g, GROUP, names.POSI_Y_TRACE, op), n);
  std::vector<double> lat(n), lon(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Each position is projected back around the same origin that is passed in for every sample.
    const geo::LatLon p = geo::project_plane_2_latlon({x[i], y[i]}, p_geo_origin);
    lat[i] = p.lat, lon[i] = p.lon;
  }
  store_trace(g, names.LAT_TRACE, std::move(lat));
  store_trace(g, names.LON_TRACE, std::move(lon));
}

}  // namespace mv::data
