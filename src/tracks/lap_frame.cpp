/*
 * Moves a lap's navigation positions onto the plane at gate A and zeroes its height at the first
 * valid sample.
 */
#include "tracks/lap_frame.hpp"

#include <cmath>
#include <vector>

#include "data/trace_rotate.hpp"

namespace mv::tracks {

void Lap_Nav_toGateFrame(data::Type_Data& lap, const geo::LatLon& gate_a) {
  data::Type_Group* g = lap.find("Nav");
  if (!g || !g->contains("p_geo_x") || !g->contains("p_geo_y")) return;
  data::Group_GeoLocation_to_Plane(lap, "Nav", gate_a, {"p_geo_x", "p_geo_y", "p_nav_x", "p_nav_y"});
  data::Type_Trace* z = lap.find("Nav")->find("p_nav_z");
  if (!z) return;
  std::vector<double> v = z->to_doubles();
  // Subtracts the first finite value from every sample, then stops; NaN samples stay NaN, and a
  // trace with no finite value is kept unchanged.
  for (double first : v) {
    if (!std::isfinite(first)) continue;
    for (double& x : v) x -= first;
    break;
  }
  *z = data::Type_Trace(std::move(v));
}

}  // namespace mv::tracks
