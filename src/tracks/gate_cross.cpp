/*
 * Finds gate crossings from a group's latitude and longitude, projected into a plane centred on
 * the group's first position. Each stay inside the gate's radius becomes a pass when the bearing
 * of the position seen from the gate changes by more than 50 degrees between entering and leaving.
 * Passes are taken in consecutive pairs, and the crossing is where the path segments of the two
 * passes intersect, timed by linear interpolation. getSegments_GPSCrossAB runs the search once at
 * each gate and pairs start crossings with end crossings by index. The projected coordinates and
 * the distance to the gate are also stored back into the group.
 */
#include "tracks/gate_cross.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/trace_access.hpp"

namespace mv::tracks {

namespace {

// i_start is the last sample before the radius was entered, and i_end is the sample after the
// first one found outside it.
struct Pass {
  std::size_t i_start, i_end;
  double direction;  // degrees, from i_start to i_end
};

}  // namespace

std::vector<GateCrossing> Geo_Find_GateCross(data::Type_Data& Data, geo::LatLon gate, const GateCrossOptions& o) {
  data::Type_Group* g = Data.find(o.group);
  if (!g || !g->contains("Posi_lat_geo") || !g->contains("Posi_lon_geo") || !g->contains("Time")) return {};
  // Traces of unequal length are cut to the shortest one, so all three vectors index the same
  // samples.
  const std::size_t n =
      std::min({g->find("Posi_lat_geo")->size(), g->find("Posi_lon_geo")->size(), g->find("Time")->size()});
  if (n == 0) return {};
  const std::vector<double> lat = data::trace_vector(*g->find("Posi_lat_geo"), n);
  const std::vector<double> lon = data::trace_vector(*g->find("Posi_lon_geo"), n);
  const std::vector<double> time = data::trace_vector(*g->find("Time"), n);

  // Projecting around the first sample gives positions in metres in a local plane, where the gate
  // G and all the samples are compared.
  const geo::LatLon origin{lat[0], lon[0]};
  std::vector<geo::Vec2d> p(n);
  std::vector<double> px(n), py(n);
  for (std::size_t i = 0; i < n; ++i) {
    const geo::PlaneXY xy = geo::project_latlon_2_plane({lat[i], lon[i]}, origin);
    p[i] = {xy.x, xy.y};
    px[i] = xy.x;
    py[i] = xy.y;
  }
  const geo::PlaneXY gxy = geo::project_latlon_2_plane(gate, origin);
  const geo::Vec2d G{gxy.x, gxy.y};

  std::vector<Pass> passes;
  std::optional<double> t_last;
  bool inside = false;
  std::size_t i_start = 0;
  // The loop leaves out the first and the last sample so that i - 1 and i + 1 always exist. A stay
  // that lasts until the end of the data never closes into a pass.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const bool now = geo::vec2d_dist(p[i], G) < o.radius;
    if (now && !inside) i_start = i - 1;
    if (!now && inside) {
      const std::size_t i_end = i + 1;
      // The angle is the change in the bearing of the position seen from the gate, from just
      // before entering to just after leaving. Only a pass whose absolute difference exceeds 50
      // degrees is kept.
      const double angle =
          geo::vec2d_dir(geo::vec2d_sub(p[i_end], G), true) - geo::vec2d_dir(geo::vec2d_sub(p[i_start], G), true);
      const double t = time[i_end];
      // An unpaired pass whose partner did not come within the time-out is dropped.
      if (passes.size() % 2 == 1 && (!t_last || t - *t_last > o.pairing_timeout)) passes.pop_back();
      if (std::fabs(angle) > 50.0) {
        passes.push_back({i_start, i_end, geo::vec2d_dir(geo::vec2d_sub(p[i_end], p[i_start]), true)});
        t_last = t;
      }
    }
    inside = now;
  }

  std::vector<GateCrossing> out;
  // Passes are paired as 0-1, 2-3 and so on, and a single pass left over at the end gives no
  // crossing. Only the first pair of intersecting segments between the two passes is used.
  for (std::size_t k = 0; k + 1 < passes.size(); k += 2) {
    const Pass& first = passes[k];
    const Pass& second = passes[k + 1];
    bool found = false;
    // Segments run from i_start up to the one that ends at i_end - 1.
    for (std::size_t a = first.i_start; !found && a + 2 <= first.i_end; ++a) {
      for (std::size_t b = second.i_start; !found && b + 2 <= second.i_end; ++b) {
        const geo::Intersection x = geo::Line_2_Line_Intersect({p[a], p[a + 1]}, {p[b], p[b + 1]});
        if (x.kind != geo::Intersection::Kind::Point) continue;
        found = true;
        // For a start gate the time is taken on the second pass's segment, otherwise on the first
        // pass's segment. For example, an intersection 2 m into a 5 m segment between samples at
        // 10.0 s and 10.5 s gives a crossing at 10.2 s.
        const std::size_t s = o.is_start_cross ? b : a;
        const double len = geo::vec2d_dist(p[s], p[s + 1]);
        const double ratio = len > 0 ? geo::vec2d_dist(x.point, p[s]) / len : 0.0;
        const double t = time[s] + ratio * (time[s + 1] - time[s]);
        out.push_back({t, x.point});
        console_line(fmt::format("Found intersection: {}", t));
        const geo::LatLon ll = geo::project_plane_2_latlon({x.point.x, x.point.y}, origin);
        console_line(fmt::format("pos_geo_crossing: [{}, {}]", ll.lat, ll.lon));
      }
    }
  }

  // These traces are stored after the search, so a group without any crossing still receives all
  // three.
  std::vector<double> dist(n);
  for (std::size_t i = 0; i < n; ++i) dist[i] = geo::vec2d_dist(p[i], G);
  data::store_trace(*g, "Posi_X_nav", std::move(px));
  data::store_trace(*g, "Posi_Y_nav", std::move(py));
  data::store_trace(*g, "Distance", std::move(dist));
  return out;
}

TimeSegments getSegments_GPSCrossAB(data::Type_Data& Data, geo::LatLon gate1, geo::LatLon gate2, double radius) {
  // The ADMA reference group is used when the data set has it; otherwise the GNSS group is used.
  const std::string_view group = Data.contains("VDY_Ref_ADMA") ? "VDY_Ref_ADMA" : "VDY_Ref_GNSS";
  const auto starts = Geo_Find_GateCross(Data, gate1, {true, group, radius});
  const auto ends = Geo_Find_GateCross(Data, gate2, {false, group, radius});
  TimeSegments out;
  // The k-th start is paired with the k-th end, and surplus crossings at either gate are dropped.
  for (std::size_t k = 0; k < std::min(starts.size(), ends.size()); ++k) out.emplace_back(starts[k].time, ends[k].time);
  return out;
}

}  // namespace mv::tracks
