/*
 * Derives distance, speed and heading from latitude and longitude traces, and the distance of each
 * sample to a fixed point. The two array helpers do the maths over spans and ignore the extra
 * samples of the longer input. The Trace_ and Group_ wrappers look up the group, check its input
 * traces through group_with_traces (which throws), read them with gps_f64 and write the result
 * back with store_trace. The two Group_GPS_* functions instead return false when an input is
 * missing, then assemble the "GPS_Speed" or "GPS_Heading" group from the position group.
 */
#include "processing/gps_geo_ops.hpp"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/trace_access.hpp"
#include "data/trace_smooth.hpp"
#include "geo/constants.hpp"
#include "geo/signal.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/gps_heading.hpp"

namespace mv::processing {

using data::Type_Data;
using data::Type_Group;

namespace {

// The group, after checking it holds every listed trace (DataError naming op otherwise).
Type_Group& group_with_traces(Type_Data& Data, std::string_view GROUP, std::initializer_list<std::string_view> traces,
                              std::string_view op) {
  Type_Group& g = data::group_or_throw(Data, GROUP, op);
  for (std::string_view name : traces) data::trace_or_throw(g, GROUP, name, op);
  return g;
}

}  // namespace

std::vector<double> geo_cumulative_distance(std::span<const double> lat, std::span<const double> lon) {
  // Only the common length is used, so a longer latitude or longitude trace loses its tail.
  const std::size_t n = std::min(lat.size(), lon.size());
  std::vector<double> out(n, 0.0);
  double acc = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double d = geo::geo_distance({lat[i - 1], lon[i - 1]}, {lat[i], lon[i]});
    // A non-finite step distance is skipped but the running total is still written, so the trace
    // stays flat over that step instead of turning NaN for every later sample.
    if (std::isfinite(d)) acc += d;
    out[i] = acc;
  }
  return out;
}

std::vector<double> geo_heading_from_positions(std::span<const double> lat, std::span<const double> lon) {
  const std::size_t n = std::min(lat.size(), lon.size());
  // NaN is the default, so a single sample stays NaN and an empty input gives an empty result.
  std::vector<double> out(n, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t i = 1; i < n; ++i) {
    // Exact equality: a repeated fix keeps the previous bearing. Leading repeats inherit NaN; for
    // positions A, A, B, out[1] = out[0] = NaN, out[2] = bearing(A, B), and then out[0] = out[1] =
    // NaN.
    const bool same = lat[i] == lat[i - 1] && lon[i] == lon[i - 1];
    out[i] = same ? out[i - 1] : geo::geo_bearing({lat[i - 1], lon[i - 1]}, {lat[i], lon[i]});
  }
  if (n > 1) out[0] = out[1];
  return out;
}

void Trace_CreateDistanceFromGeoPosi(Type_Data& Data, std::string_view GROUP, std::string_view LAT,
                                     std::string_view LON, std::string_view DISTANCE) {
  Type_Group& g = group_with_traces(Data, GROUP, {LAT, LON}, "Trace_CreateDistanceFromGeoPosi");
  std::vector<double> d = geo_cumulative_distance(gps_f64(g, LAT), gps_f64(g, LON));
  data::store_trace(g, DISTANCE, std::move(d));
}

void Group_GeoLocation_CreateSpeedTrace(Type_Data& Data, std::string_view GROUP, std::string_view LAT,
                                        std::string_view LON, std::string_view VELOCITY, std::string_view TIME) {
  Type_Group& g = group_with_traces(Data, GROUP, {LAT, LON, TIME}, "Group_GeoLocation_CreateSpeedTrace");
  const std::vector<double> dist = geo_cumulative_distance(gps_f64(g, LAT), gps_f64(g, LON));
  // Speed is the time derivative of the cumulative distance, so a skipped invalid step shows as
  // zero speed rather than a gap.
  std::vector<double> v = geo::derivative(gps_f64(g, TIME), dist);
  // The derivative's first value has no earlier sample behind it, so it is replaced by the second;
  // with 2 or fewer samples the derivative is kept as returned.
  if (v.size() > 2) v[0] = v[1];
  data::store_trace(g, VELOCITY, std::move(v));
}

bool Group_GPS_Speed_Create_fromGPSPosi(Type_Data& Data, std::string_view GROUP, std::string_view LAT,
                                        std::string_view LON) {
  // Checked here so that missing inputs give false instead of the exception the called function
  // would throw.
  if (!gps_has_traces(Data.find(GROUP), {LAT, LON, data::TRACE_TIME})) return false;
  Group_GeoLocation_CreateSpeedTrace(Data, GROUP, LAT, LON, data::TRACE_VELOCITY, data::TRACE_TIME);
  // The velocity trace was just stored in the position group. Time is copied from there, while
  // Velocity is removed from the position group and moved into the new speed group.
  Type_Group& pos = *Data.find(GROUP);
  Type_Group speed;
  speed.set(data::TRACE_TIME, *pos.find(data::TRACE_TIME));
  speed.set(data::TRACE_VELOCITY, std::move(*pos.erase(data::TRACE_VELOCITY)));
  Data.set(data::GROUP_GPS_SPEED, std::move(speed));
  // The 3-sample median runs on m/s and the scaling to km/h follows; a median commutes with
  // multiplying by a positive factor, so the order does not change the values.
  data::Trace_Smooth_Median(Data, data::GROUP_GPS_SPEED, data::TRACE_VELOCITY, {}, gps_window_i(3, false));
  for (double& v : gps_f64(*Data.find(data::GROUP_GPS_SPEED), data::TRACE_VELOCITY)) v *= geo::FACTOR_mps_2_kmh;
  return true;
}

void Trace_Heading_Create_fromLatLon(Type_Data& Data, std::string_view GROUP, std::string_view HEADING,
                                     std::string_view LAT, std::string_view LON) {
  Type_Group& g = group_with_traces(Data, GROUP, {LAT, LON}, "Trace_Heading_Create_fromLatLon");
  std::vector<double> h = geo_heading_from_positions(gps_f64(g, LAT), gps_f64(g, LON));
  data::store_trace(g, HEADING, std::move(h));
}

bool Group_GPS_Heading_Create_fromGPSPosi(Type_Data& Data, std::string_view GROUP, std::string_view LAT,
                                          std::string_view LON) {
  const Type_Group* p = Data.find(GROUP);
  if (!gps_has_traces(p, {LAT, LON, data::TRACE_TIME})) return false;
  Type_Group heading;
  heading.set(data::TRACE_TIME, *p->find(data::TRACE_TIME));
  // Lat and Lon are copied in under the standard names so that the heading helper can run on this
  // group; they are erased again once Heading exists.
  heading.set(data::TRACE_LAT, *p->find(LAT));
  heading.set(data::TRACE_LON, *p->find(LON));
  Data.set(data::GROUP_GPS_HEADING, std::move(heading));
  const std::string_view G = data::GROUP_GPS_HEADING;
  Trace_Heading_Create_fromLatLon(Data, G, data::TRACE_HEADING, data::TRACE_LAT, data::TRACE_LON);
  Data.find(G)->erase(data::TRACE_LAT);
  Data.find(G)->erase(data::TRACE_LON);
  // Unwrap in degrees into Heading_Continuous, smooth that trace in place over 0.25 s, then wrap
  // it back into Heading as 0 ... 360 degrees. The stored Heading is therefore the smoothed one,
  // not the raw bearing.
  Trace_Heading_toContinuous(Data, G, data::TRACE_HEADING, data::TRACE_HEADING_CONTINUOUS, true);
  data::Trace_Smooth(Data, G, data::TRACE_HEADING_CONTINUOUS, {}, gps_window_t(0.25, false));
  Trace_Heading_RevertContinuous(Data, G, data::TRACE_HEADING_CONTINUOUS, data::TRACE_HEADING, true, false);
  return true;
}

void Trace_Create_Dist_to_Point(Type_Data& Data, std::string_view GROUP, std::string_view X, std::string_view Y,
                                geo::PlaneXY point, std::string_view TRACE_RES, bool isGeoLocation) {
  Type_Group& g = group_with_traces(Data, GROUP, {X, Y}, "Trace_Create_Dist_to_Point");
  const auto& x = gps_f64(g, X);
  const auto& y = gps_f64(g, Y);
  std::vector<double> d(std::min(x.size(), y.size()));
  // With isGeoLocation, x and point.x are latitudes and y and point.y are longitudes; otherwise a
  // Euclidean distance in the units of X and Y.
  for (std::size_t i = 0; i < d.size(); ++i)
    d[i] = isGeoLocation ? geo::geo_distance({x[i], y[i]}, {point.x, point.y})
                         : std::hypot(x[i] - point.x, y[i] - point.y);
  data::store_trace(g, TRACE_RES, std::move(d));
}

}  // namespace mv::processing
