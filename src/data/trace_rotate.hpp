// Rotations of trace pairs and triples, and conversion of positions between latitude /
// longitude and the local north-west plane.
#pragma once

#include <optional>
#include <string_view>

#include "data/trace_arith.hpp"
#include "data/type_data.hpp"
#include "geo/geodesy.hpp"

namespace mv::data {

// (x cos a - y sin a, x sin a + y cos a) per sample with the angle trace's value; results
// default to the input names.
void Trace_Rotate2D(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_X, std::string_view TRACE_Y,
                    std::string_view TRACE_ANGLE, std::string_view TRACE_X_RES = {}, std::string_view TRACE_Y_RES = {},
                    bool in_degree = false);
void Trace_rotateVector_ByTrace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_VECX,
                                std::string_view TRACE_VECY, std::string_view TRACE_ANLGE,
                                std::string_view TRACE_X_RES = {}, std::string_view TRACE_Y_RES = {});
void Trace_rotateVector_ByConstant(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_VECX,
                                   std::string_view TRACE_VECY, double Angle, std::string_view TRACE_X_RES = {},
                                   std::string_view TRACE_Y_RES = {});

struct Rotate3DAngles {
  TraceOrConst TRACE_ANGLE_X = 0.0, TRACE_ANGLE_Y = 0.0, TRACE_ANGLE_Z = 0.0;
  bool angle_in_degree = false;
};
// Rotates (x, y, z) about the fixed x, then y, then z axis (Rz Ry Rx); each angle is a
// constant or a trace name.
void Trace_Rotate3D(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_X, std::string_view TRACE_Y,
                    std::string_view TRACE_Z, const Rotate3DAngles& angles, std::string_view TRACE_X_RES = {},
                    std::string_view TRACE_Y_RES = {}, std::string_view TRACE_Z_RES = {});

struct GeoPlaneTraces {
  std::string_view LAT_TRACE = "Posi_lat";
  std::string_view LON_TRACE = "Posi_lon";
  std::string_view POSI_X_TRACE = "Posi_X";
  std::string_view POSI_Y_TRACE = "Posi_Y";
};
// Projects every (lat, lon) onto the plane at the origin (default: the first sample),
// writing X (north) and Y (west) in metres. Returns the origin used.
geo::LatLon Group_GeoLocation_to_Plane(Type_Data& Data, std::string_view GROUP_GEO_LOC = "GPS_Position",
                                       std::optional<geo::LatLon> p_geo_origin = std::nullopt,
                                       const GeoPlaneTraces& names = {});
// The inverse projection, writing latitude and longitude.
void Group_Plane_to_GeoLocation(Type_Data& Data, std::string_view GROUP, const geo::LatLon& p_geo_origin,
                                const GeoPlaneTraces& names = {});

}  // namespace mv::data
