// Crossings of a gate by a driven manoeuvre (a pass into and out of the gate's radius, paired
// with the next pass, crossing where the two passes' paths intersect), and the segments of a
// manoeuvre between two gates.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "data/type_data.hpp"
#include "geo/geodesy.hpp"
#include "geo/help_math.hpp"
#include "tracks/lap_finder.hpp"

namespace mv::tracks {

struct GateCrossOptions {
  bool is_start_cross = true;
  std::string_view group = "VDY_Ref";
  double radius = 7.0;            // metres
  double pairing_timeout = 30.0;  // seconds
};

struct GateCrossing {
  double time;
  geo::Vec2d point;  // in the plane at the group's first position
};

// Works on "Posi_lat_geo"/"Posi_lon_geo" of the group; adds "Posi_X_nav", "Posi_Y_nav" and
// "Distance" (plane distance to the gate). A missing group or trace gives no crossings.
std::vector<GateCrossing> Geo_Find_GateCross(data::Type_Data& Data, geo::LatLon gate, const GateCrossOptions& o = {});

// Start times at gate 1, end times at gate 2, paired in order.
TimeSegments getSegments_GPSCrossAB(data::Type_Data& Data, geo::LatLon gate1, geo::LatLon gate2, double radius = 10.0);

}  // namespace mv::tracks
