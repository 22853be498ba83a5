// Offline crossings and laps: strict minima below the threshold, lap rejection by the median,
// A-to-B pairing, the minimum lap duration, and laps of a sampled circle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "data/type_data.hpp"
#include "geo/geodesy.hpp"
#include "tracks/lap_finder.hpp"

namespace mv::tracks {
namespace {

TEST(LapFinder, CrossingIndexesAreStrictMinimaBelowTheThreshold) {
  struct Case {
    const char* name;
    std::vector<double> dist;
    std::vector<std::size_t> expected;
  };
  const Case cases[] = {
      {"one dip", {50, 30, 10, 30, 50}, {2}},
      {"dip above the threshold", {50, 40, 30, 40, 50}, {}},
      {"plateau counts once, at its first sample", {50, 10, 5, 5, 5, 20}, {2}},
      {"first and last samples never count", {1, 20, 30, 20, 1}, {}},
      {"two passes", {40, 3, 40, 60, 40, 8, 40}, {1, 5}},
      {"NaN neighbours are no minimum", {40, NAN, 3, NAN, 40}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(location_crossing_indexes(c.dist, 25.0), c.expected) << c.name;
}

TEST(LapFinder, LapsFarFromTheMedianAreRejected) {
  auto laps_of = [](std::vector<double> durations) {
    TimeSegments laps;
    double t = 100;
    for (double d : durations) {
      laps.emplace_back(t, t + d);
      t += d;
    }
    return laps;
  };
  struct Case {
    std::vector<double> durations;
    std::vector<double> kept;
  };
  const Case cases[] = {
      {{60, 62, 61, 150}, {60, 62, 61}},  // low median 61: 150 s is too long
      {{60, 20, 61, 62}, {60, 61, 62}},   // low median 60: 20 s is too short
      {{60, 30, 120}, {60, 30, 120}},     // exactly half and twice the median stay
      {{}, {}},
  };
  for (const Case& c : cases) {
    const TimeSegments kept = reject_outlier_laps(laps_of(c.durations));
    std::vector<double> d;
    for (const auto& [a, b] : kept) d.push_back(b - a);
    EXPECT_EQ(d, c.kept);
  }
}

TEST(LapFinder, CourseSegmentsRunFromTheLastACrossingToB) {
  EXPECT_EQ(pair_course_crossings({10, 20}, {30}), (TimeSegments{{20, 30}}));
  EXPECT_EQ(pair_course_crossings({10, 50}, {30, 40, 70}), (TimeSegments{{10, 30}, {50, 70}}));
  EXPECT_TRUE(pair_course_crossings({10}, {}).empty());
  EXPECT_TRUE(pair_course_crossings({30}, {10}).empty());
}

// Positions at 10 Hz around a circle beside gate A (sample 0 sits a quarter lap before A).
data::Type_Data circle_drive(double lap_seconds, int laps, geo::LatLon a) {
  const double radius = 40.0;
  std::vector<double> t, lat, lon;
  const int n = static_cast<int>((laps + 0.5) * lap_seconds * 10);
  for (int i = 0; i < n; ++i) {
    const double time = 20.0 + 0.1 * i;
    const double phi = 2 * std::numbers::pi * (0.1 * i / lap_seconds) - std::numbers::pi / 2;
    // The circle passes 1 m west of A at phi = 0.
    const geo::LatLon p =
        geo::project_plane_2_latlon({radius * std::sin(phi), 1.0 + radius - radius * std::cos(phi)}, a);
    t.push_back(time);
    lat.push_back(p.lat);
    lon.push_back(p.lon);
  }
  data::Type_Data d;
  data::Type_Group g;
  g.set("Time", data::Type_Trace(t));
  g.set("Lat", data::Type_Trace(lat));
  g.set("Lon", data::Type_Trace(lon));
  d.set("GPS_Position", std::move(g));
  return d;
}

TEST(LapFinder, LapsOfACircleAndTheMinimumDuration) {
  const geo::LatLon a{48.3, 11.6};
  {
    data::Type_Data d = circle_drive(23.37, 3, a);
    const TimeSegments laps = FindLaps(d, a);
    ASSERT_EQ(laps.size(), 3u);
    for (std::size_t k = 0; k < laps.size(); ++k) {
      // A is reached a quarter lap after the start, then once per lap.
      EXPECT_NEAR(laps[k].first, 20.0 + 23.37 * (0.25 + static_cast<double>(k)), 0.02);
      EXPECT_NEAR(laps[k].second - laps[k].first, 23.37, 0.02);
    }
    EXPECT_TRUE(d.find("GPS_Position")->contains("RelDistance"));
  }
  {
    data::Type_Data d = circle_drive(8.0, 3, a);  // crossings 8 s apart: no lap
    EXPECT_TRUE(FindLaps(d, a).empty());
  }
}

TEST(LapFinder, AGpsGapAroundACrossingKeepsTheSampleTime) {
  // The sample after the crossing comes a day later: no 1 ms grid across the gap.
  const geo::LatLon a{48.3, 11.6};
  data::Type_Data d;
  data::Type_Group g;
  std::vector<double> lat, lon;
  for (double north : {-40.0, -3.0, 40.0}) {
    const geo::LatLon p = geo::project_plane_2_latlon({north, 0.0}, a);
    lat.push_back(p.lat);
    lon.push_back(p.lon);
  }
  g.set("Time", data::Type_Trace(std::vector<double>{0.0, 1.0, 86400.0}));
  g.set("Lat", data::Type_Trace(lat));
  g.set("Lon", data::Type_Trace(lon));
  d.set("GPS_Position", std::move(g));
  EXPECT_EQ(find_refined_crossings(d, a, {}, "RelDistance"), std::vector<double>{1.0});
}

}  // namespace
}  // namespace mv::tracks
