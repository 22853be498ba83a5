// Trace-level geo operations on position groups: distance and speed from positions, the
// bearing heading, the "GPS_Speed" and "GPS_Heading" groups built from positions, and the
// distance of each sample to a point.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "data/type_data.hpp"
#include "geo/geodesy.hpp"

namespace mv::processing {

// Running sum of the distances between consecutive positions (metres; 0 first). A step
// from or to an invalid position adds nothing, so one bad fix cannot spoil the rest.
std::vector<double> geo_cumulative_distance(std::span<const double> lat, std::span<const double> lon);
// Bearing from the previous position (degrees 0 ... 360 clockwise); the previous heading
// where two positions are equal; sample 0 takes the heading of sample 1.
std::vector<double> geo_heading_from_positions(std::span<const double> lat, std::span<const double> lon);

void Trace_CreateDistanceFromGeoPosi(data::Type_Data& Data, std::string_view GROUP, std::string_view LAT = "Lat",
                                     std::string_view LON = "Lon", std::string_view DISTANCE = "Distance");
// Speed in m/s from positions into VELOCITY; with more than 2 samples the first speed
// repeats the second.
void Group_GeoLocation_CreateSpeedTrace(data::Type_Data& Data, std::string_view GROUP, std::string_view LAT = "Lat",
                                        std::string_view LON = "Lon", std::string_view VELOCITY = "Velocity",
                                        std::string_view TIME = "Time");
// "GPS_Speed" (Time, Velocity in km/h, median over 3 samples) from the positions.
bool Group_GPS_Speed_Create_fromGPSPosi(data::Type_Data& Data, std::string_view GROUP = "GPS_Position",
                                        std::string_view LAT = "Lat", std::string_view LON = "Lon");
// "GPS_Heading" (Time, Heading in degrees 0 ... 360, Heading_Continuous in degrees smoothed
// over 0.25 s) from the positions.
bool Group_GPS_Heading_Create_fromGPSPosi(data::Type_Data& Data, std::string_view GROUP = "GPS_Position",
                                          std::string_view LAT = "Lat", std::string_view LON = "Lon");
void Trace_Heading_Create_fromLatLon(data::Type_Data& Data, std::string_view GROUP,
                                     std::string_view HEADING = "Heading", std::string_view LAT = "Lat",
                                     std::string_view LON = "Lon");
// Distance of (X, Y) to the point: geodesic in metres when isGeoLocation ((X, Y) = (lat,
// lon)), else in the plane.
void Trace_Create_Dist_to_Point(data::Type_Data& Data, std::string_view GROUP, std::string_view X, std::string_view Y,
                                geo::PlaneXY point = {}, std::string_view TRACE_RES = "Distance",
                                bool isGeoLocation = false);

}  // namespace mv::processing
