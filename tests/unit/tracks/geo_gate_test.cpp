// The live gate detector: one crossing per pass (GPS jitter, a stop near the line and a turn
// back included), the heading and altitude rules, and the interpolated crossing time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geo/geodesy.hpp"
#include "tracks/geo_gate.hpp"

namespace mv::tracks {
namespace {

const geo::LatLon kGate{48.30, 11.60};
constexpr double kSpeed = 20.0;  // m/s, one sample every 100 ms

struct Drive {
  double start = -60.0, end = 60.0;  // metres north of the gate
  double offset = 3.0;               // metres west of the gate
  double jitter = 0.0;               // alternating +-jitter metres across, +-0.4 jitter along
  double rover_head = 0.0;           // yaw of the rover
  double rover_alt = geo::NaN;
  std::optional<double> stop_at = std::nullopt;  // stand 3 s at this point
  std::optional<double> turn_at = std::nullopt;  // drive back south from this point
};

std::vector<qStateVec> rover_states(const Drive& d) {
  std::vector<qStateVec> out;
  std::int64_t t = 1000;
  int k = 0;
  auto add = [&](double north, double head) {
    const double j = (k++ % 2 ? 1 : -1) * d.jitter;
    const geo::LatLon p = geo::project_plane_2_latlon({north + 0.4 * j, d.offset - j}, kGate);
    out.emplace_back(t, p.lat, p.lon, d.rover_alt, head);
    t += 100;
  };
  const double step = kSpeed * 0.1;
  double y = d.start;
  for (; y <= (d.turn_at ? *d.turn_at : d.end) + 1e-9; y += step) {
    add(y, d.rover_head);
    if (d.stop_at && std::fabs(y - *d.stop_at) < step / 2)
      for (int i = 0; i < 30; ++i) add(y, d.rover_head);
  }
  if (d.turn_at)
    for (y -= 2 * step; y >= d.start; y -= step) add(y, d.rover_head + std::numbers::pi);
  return out;
}

int count_crossings(qGeoGate& gate, const std::vector<qStateVec>& states) {
  int n = 0;
  for (const auto& s : states) n += gate.update(s) ? 1 : 0;
  return n;
}

TEST(GeoGate, CrossingsPerDriveAndGate) {
  struct Case {
    const char* name;
    Drive drive;
    std::optional<double> gate_head;
    double gate_alt;
    int crossings;
  };
  const double nan = geo::NaN;
  const Case cases[] = {
      {"straight pass 3 m beside the gate", {}, std::nullopt, nan, 1},
      {"GPS jitter of 1.5 m near the line", {.jitter = 1.5}, std::nullopt, nan, 1},
      {"pass outside the radius", {.offset = 12.0}, std::nullopt, nan, 0},
      {"stop 4 m before the gate, then on", {.stop_at = -4.0}, std::nullopt, nan, 1},
      {"stop 4 m after the gate", {.stop_at = 4.0}, std::nullopt, nan, 1},
      {"turn back 4 m before the gate", {.turn_at = -4.0}, std::nullopt, nan, 1},
      {"gate at the first sample", {.start = 0.0, .offset = 0.0}, std::nullopt, nan, 0},
      {"heading within tolerance", {.rover_head = 0.3}, 0.0, nan, 1},
      {"wrong heading (35 degrees off)", {.rover_head = 35.0 * std::numbers::pi / 180}, 0.0, nan, 0},
      {"opposite heading", {}, std::numbers::pi, nan, 0},
      {"gate heading, rover without heading", {.rover_head = nan}, 0.0, nan, 0},
      {"gate without heading or altitude: any rover", {.rover_head = 2.0, .rover_alt = 900.0}, std::nullopt, nan, 1},
      {"gate altitude, rover within 5 m", {.rover_alt = 523.0}, std::nullopt, 520.0, 1},
      {"gate altitude, rover 6 m off", {.rover_alt = 526.0}, std::nullopt, 520.0, 0},
      {"gate altitude, rover without altitude", {}, std::nullopt, 520.0, 0},
  };
  for (const Case& c : cases) {
    qGeoGate gate(kGate.lat, kGate.lon, c.gate_alt);
    gate.head = c.gate_head;
    EXPECT_EQ(count_crossings(gate, rover_states(c.drive)), c.crossings) << c.name;
    EXPECT_EQ(gate.get_last_crossing_number(), c.crossings - 1) << c.name;
  }
}

TEST(GeoGate, CrossingTimeAndPositionAreInterpolatedAtTheClosestApproach) {
  // Starts 61 m south at 20 m/s, 3 m beside the gate: level with it 3.05 s after the start,
  // halfway between two samples.
  Drive d;
  d.start = -61.0;
  qGeoGate gate(kGate.lat, kGate.lon);
  const auto states = rover_states(d);
  ASSERT_EQ(count_crossings(gate, states), 1);
  EXPECT_NEAR(gate.get_last_crossing_timestamp(), 1000.0 + 61.0 / kSpeed * 1000.0, 1.0);
  const geo::PlaneXY at = geo::project_latlon_2_plane(gate.get_last_crossing_position().latlon(), kGate);
  EXPECT_NEAR(at.x, 0.0, 0.05);
  EXPECT_NEAR(at.y, 3.0, 0.05);
}

TEST(GeoGate, InvalidOrRepeatedRoverStatesAreIgnored) {
  qGeoGate gate(kGate.lat, kGate.lon);
  const auto states = rover_states({});
  ASSERT_TRUE(states.size() > 40);
  int n = 0;
  for (const auto& s : states) {
    n += gate.update(s) ? 1 : 0;
    qStateVec again = s;  // the same time again, elsewhere
    again.lat += 0.001;
    EXPECT_FALSE(gate.update(again));
    EXPECT_FALSE(gate.update(qStateVec(s.t_ms + 50, geo::NaN, s.lon)));
  }
  EXPECT_EQ(n, 1);
  qGeoGate no_position;
  EXPECT_FALSE(no_position.update(states.front()));
}

}  // namespace
}  // namespace mv::tracks
