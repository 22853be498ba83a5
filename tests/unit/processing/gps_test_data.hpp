// Synthetic GPS groups for the GPS processing tests: straight runs and circles driven at
// constant speed, built in the local plane and projected to latitude/longitude.
#pragma once

#include <cmath>
#include <vector>

#include "data/type_data.hpp"
#include "geo/constants.hpp"
#include "geo/geodesy.hpp"

namespace mv::processing::test {

inline const geo::LatLon kCentre{48.137, 11.575};

struct GpsRun {
  std::vector<double> t, lat, lon, speed_kmh, heading_deg;
};

// A circle of radius r driven at v m/s, counter-clockwise seen from above (turning left,
// heading growing towards west) or clockwise, sampled every dt for `duration` seconds.
inline GpsRun circle_run(double r, double v, double duration, double dt = 0.1, bool ccw = true) {
  GpsRun run;
  const double w = (ccw ? 1.0 : -1.0) * v / r;
  for (double t = 0.0; t <= duration + 1e-9; t += dt) {
    const double a = w * t;  // angle of the position from north towards west
    const geo::LatLon p = geo::project_plane_2_latlon({r * std::cos(a), r * std::sin(a)}, kCentre);
    const double yaw = a + (ccw ? 1.0 : -1.0) * geo::PI / 2.0;
    double compass = std::fmod(-yaw * geo::FACTOR_rad_2_deg, 360.0);
    if (compass < 0) compass += 360.0;
    run.t.push_back(t);
    run.lat.push_back(p.lat);
    run.lon.push_back(p.lon);
    run.speed_kmh.push_back(v * geo::FACTOR_mps_2_kmh);
    run.heading_deg.push_back(compass);
  }
  return run;
}

// Straight east at v m/s after standing still for `stand` seconds.
inline GpsRun east_run(double v, double stand, double duration, double dt = 0.1) {
  GpsRun run;
  for (double t = 0.0; t <= duration + 1e-9; t += dt) {
    const double x = t < stand ? 0.0 : v * (t - stand);
    const geo::LatLon p = geo::project_plane_2_latlon({0.0, -x}, kCentre);
    run.t.push_back(t);
    run.lat.push_back(p.lat);
    run.lon.push_back(p.lon);
    run.speed_kmh.push_back((t < stand ? 0.0 : v) * geo::FACTOR_mps_2_kmh);
    run.heading_deg.push_back(90.0);
  }
  return run;
}

inline void add_position(data::Type_Data& d, const GpsRun& r) {
  auto& g = d["GPS_Position"];
  g.set("Time", data::Type_Trace(r.t));
  g.set("Lat", data::Type_Trace(r.lat));
  g.set("Lon", data::Type_Trace(r.lon));
}

inline void add_all(data::Type_Data& d, const GpsRun& r, double altitude = 100.0) {
  add_position(d, r);
  d["GPS_Speed"].set("Time", data::Type_Trace(r.t));
  d["GPS_Speed"].set("Velocity", data::Type_Trace(r.speed_kmh));
  d["GPS_Heading"].set("Time", data::Type_Trace(r.t));
  d["GPS_Heading"].set("Heading", data::Type_Trace(r.heading_deg));
  d["GPS_Altitude"].set("Time", data::Type_Trace(r.t));
  d["GPS_Altitude"].set("Altitude", data::Type_Trace(std::vector<double>(r.t.size(), altitude)));
}

inline const std::vector<double>& trace(const data::Type_Data& d, std::string_view g, std::string_view t) {
  return d.find(g)->find(t)->f64();
}

// Mean of the samples between the fractions lo and hi of the trace (skips the ends, where
// the zero-padded smoothing pulls values toward 0).
inline double interior_mean(const std::vector<double>& v, double lo = 0.2, double hi = 0.8) {
  const auto b = static_cast<std::size_t>(lo * static_cast<double>(v.size()));
  const auto e = static_cast<std::size_t>(hi * static_cast<double>(v.size()));
  double s = 0.0;
  for (std::size_t i = b; i < e; ++i) s += v[i];
  return s / static_cast<double>(e - b);
}

}  // namespace mv::processing::test
