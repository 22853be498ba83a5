// Manoeuvre segments: gate crossings of two passes whose paths intersect, the split by the
// manoeuvre parameters, and the timed signal with its linked derivative and integral.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geo/geodesy.hpp"
#include "tracks/gate_cross.hpp"
#include "tracks/maneuver_split.hpp"
#include "tracks/timed_signal.hpp"

namespace mv::tracks {
namespace {

const geo::LatLon kGate{48.3, 11.6};

data::Type_Group group_of(const std::vector<geo::PlaneXY>& pts, double dt, const char* lat, const char* lon) {
  std::vector<double> t, la, lo;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const geo::LatLon p = geo::project_plane_2_latlon(pts[i], kGate);
    t.push_back(10.0 + dt * static_cast<double>(i));
    la.push_back(p.lat);
    lo.push_back(p.lon);
  }
  data::Type_Group g;
  g.set("Time", data::Type_Trace(t));
  g.set(lat, data::Type_Trace(la));
  g.set(lon, data::Type_Trace(lo));
  return g;
}

// Straight lines between corners, one point per metre.
std::vector<geo::PlaneXY> polyline(const std::vector<geo::PlaneXY>& corners) {
  std::vector<geo::PlaneXY> out;
  for (std::size_t k = 1; k < corners.size(); ++k) {
    const geo::PlaneXY a = corners[k - 1], b = corners[k];
    const int n = static_cast<int>(std::lround(std::hypot(b.x - a.x, b.y - a.y)));
    for (int i = 0; i < n; ++i) out.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
  }
  out.push_back(corners.back());
  return out;
}

TEST(GateCross, TwoPassesCrossWhereTheirPathsIntersect) {
  // Through the gate to the north-west, round, and back through it to the north-east, at
  // 10 m/s; the second pass reaches the gate 60 + 60 + 42.4 m after the start.
  const auto pts = polyline({{-30, -30}, {30, 30}, {-30, 30}, {30, -30}});
  data::Type_Data d;
  d.set("VDY_Ref", group_of(pts, 0.1, "Posi_lat_geo", "Posi_lon_geo"));
  const auto at_start = Geo_Find_GateCross(d, kGate);
  ASSERT_EQ(at_start.size(), 1u);
  const double second_pass = 10.0 + 0.1 * (85 + 60 + 42.43);
  EXPECT_NEAR(at_start[0].time, second_pass, 0.02);
  EXPECT_NEAR(at_start[0].point.x, 30.0, 0.05);  // the gate, in the plane at the first position
  EXPECT_NEAR(at_start[0].point.y, 30.0, 0.05);
  const auto at_end = Geo_Find_GateCross(d, kGate, {.is_start_cross = false});
  ASSERT_EQ(at_end.size(), 1u);
  EXPECT_NEAR(at_end[0].time, 10.0 + 0.1 * 42.43, 0.02);  // on the first pass
  EXPECT_TRUE(d.find("VDY_Ref")->contains("Distance"));

  data::Type_Data far;  // the second pass comes 40 s later: no pair
  far.set("VDY_Ref", group_of(pts, 0.3, "Posi_lat_geo", "Posi_lon_geo"));
  EXPECT_TRUE(Geo_Find_GateCross(far, kGate).empty());
}

TEST(ManeuverSplit, SegmentsByTypeEachStartingAtZero) {
  // Four laps of a 240 m rectangle through the gate at 10 m/s (one point per 0.1 s).
  std::vector<geo::PlaneXY> corners{{0, 0}};
  for (int lap = 0; lap < 4; ++lap)
    for (geo::PlaneXY c : {geo::PlaneXY{30, 0}, {30, 60}, {-30, 60}, {-30, 0}, {0, 0}}) corners.push_back(c);
  corners.push_back({20, 0});  // on past the gate once more
  data::Type_Data d;
  d.set("GPS_Position", group_of(polyline(corners), 0.1, "Lat", "Lon"));
  const List gate{kGate.lat, kGate.lon};

  EXPECT_TRUE(Maneuver_splitData(d, Dict{}).empty());
  EXPECT_TRUE(Maneuver_splitData(d, Dict{{"maneuver_type", "course"}, {"maneuver_gate_a", gate}}).empty());

  const auto laps = Maneuver_splitData(d, Dict{{"maneuver_type", "roundcourse"}, {"maneuver_gate_a", gate}});
  ASSERT_EQ(laps.size(), 3u);  // the start at the gate is no crossing
  for (const auto& lap : laps) {
    const auto& t = lap.find("GPS_Position")->find("Time")->f64();
    EXPECT_EQ(t.front(), 0.0);
    EXPECT_NEAR(t.back(), 24.0, 0.15);
  }
  const auto span = Maneuver_splitData(
      d, Dict{{"maneuver_type", "time_segment"}, {"maneuver_t_start", 20.0}, {"maneuver_t_end", 50.0}});
  ASSERT_EQ(span.size(), 1u);
  EXPECT_NEAR(span[0].find("GPS_Position")->find("Time")->f64().back(), 20.0, 0.15);  // 30 .. 50 s
}

TEST(TimedSignal, UpdatesDriveTheLinkedDerivativeAndIntegral) {
  qSignal s("speed", "m/s");
  s.differential = std::make_shared<qSignal>("accel");
  s.integral = std::make_shared<qSignal>("dist");
  s.update(1000, 10.0);
  s.update(1500, 12.0);
  s.update(2500, 12.0);
  EXPECT_DOUBLE_EQ(s.differential->get_value(), 0.0);
  EXPECT_DOUBLE_EQ(s.differential->get_max(), 4.0);
  EXPECT_DOUBLE_EQ(s.integral->get_value(), 12.0 * 0.5 + 12.0 * 1.0);
  EXPECT_EQ(s.print(), "speed: c=1, t=2500, v=12.000");
  qSignalBase prev;
  prev.set(1000, 10.0);
  EXPECT_DOUBLE_EQ(s.derivative(prev), 2.0 / 1.5);
  s.reset();
  EXPECT_EQ(s.print(), "speed: c=0");
  EXPECT_FALSE(s.integral->is_valid());
}

}  // namespace
}  // namespace mv::tracks
