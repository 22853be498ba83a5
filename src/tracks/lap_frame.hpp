// Laps of one track drawn in one frame: the navigation positions of a lap on the plane that
// touches the earth at the track's gate A.
#pragma once

#include "data/type_data.hpp"
#include "geo/geodesy.hpp"

namespace mv::tracks {

// Writes "p_nav_x" (north) and "p_nav_y" (west) of the lap's "Nav" group from its "p_geo_x"
// (latitude) and "p_geo_y" (longitude) on the plane at gate_a, and shifts "p_nav_z" so that its
// first valid sample is 0. A lap without "Nav" or without those positions is left as it is.
void Lap_Nav_toGateFrame(data::Type_Data& lap, const geo::LatLon& gate_a);

}  // namespace mv::tracks
