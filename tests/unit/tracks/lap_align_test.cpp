// Laps compared by distance: a lap that loses a known time over a known stretch shows that loss
// there and at the line, a zoomed window starts from zero, standing still and noise do not
// move time backwards, and the path length of positions.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "geo/geodesy.hpp"
#include "tracks/lap_align.hpp"

namespace mv::tracks {
namespace {

constexpr double kLength = 1000.0;

LapDeltaRequest request(std::optional<std::size_t> ref, double step = 1.0, std::optional<double> d0 = std::nullopt,
                        std::optional<double> d1 = std::nullopt) {
  LapDeltaRequest r;
  r.reference = ref;
  r.step = step;
  r.d_start = d0;
  r.d_end = d1;
  return r;
}

// A lap at 20 m/s sampled every 0.1 s, `loss` seconds slower spread over [300, 400] m, its
// driven length stretched by `stretch` (a wider line).
LapPath make_lap(double loss, double stretch = 1.0) {
  LapPath lap;
  const double v_slow = 100.0 / (100.0 / 20.0 + loss);
  double d = 0.0, t = 0.0;
  while (d < kLength) {
    lap.time.push_back(t);
    lap.distance.push_back(d * stretch);
    const double v = d >= 300.0 && d < 400.0 ? v_slow : 20.0;
    d += v * 0.1;
    t += 0.1;
  }
  // The last sample exactly at the line.
  const double over = d - kLength, v_last = (d - lap.distance.back() / stretch) / 0.1;
  lap.time.push_back(t - over / v_last);
  lap.distance.push_back(kLength * stretch);
  return lap;
}

TEST(LapAlign, KnownLossAppearsWhereItHappensAndAtTheLine) {
  const std::vector<LapPath> laps{make_lap(1.5, 1.02), make_lap(0.0)};
  const LapDelta r = lap_delta(laps, request(std::nullopt));
  ASSERT_EQ(r.reference, 1u);  // the faster lap
  EXPECT_NEAR(r.length, kLength, 1e-9);
  EXPECT_NEAR(r.scale[0], 1.0 / 1.02, 1e-12);
  ASSERT_EQ(r.distance.size(), 1001u);
  const auto& d = r.delta[0];
  EXPECT_NEAR(d.back(), 1.5, 1e-6);
  EXPECT_NEAR(d[300], 0.0, 0.01);   // before the stretch
  EXPECT_NEAR(d[350], 0.75, 0.01);  // half of it
  EXPECT_NEAR(d[400], 1.5, 0.01);
  for (double x : r.delta[1]) EXPECT_EQ(x, 0.0);

  // A window inside the stretch starts at zero and gains what is lost inside it.
  const LapDelta w = lap_delta(laps, request(std::nullopt, 10.0, 350.0, 500.0));
  EXPECT_EQ(w.distance.front(), 350.0);
  EXPECT_EQ(w.distance.back(), 500.0);
  EXPECT_EQ(w.delta[0].front(), 0.0);
  EXPECT_NEAR(w.delta[0].back(), 0.75, 0.01);

  // A step far too fine for the lap is widened to the largest grid.
  const LapDelta fine = lap_delta(laps, request(std::nullopt, 1e-9));
  EXPECT_LE(fine.distance.size(), kMaxGridPoints + 1);
  EXPECT_NEAR(fine.delta[0].back(), 1.5, 1e-6);

  // A chosen reference: the fast lap is then ahead.
  const LapDelta ref0 = lap_delta(laps, request(0));
  EXPECT_NEAR(ref0.delta[1].back(), -1.5, 1e-6);
}

TEST(LapAlign, StandstillNoiseAndUnusableLaps) {
  // Stands at 50 m from 2 s to 7 s; a noisy fix falls back by a metre.
  const LapPath lap{{0, 1, 2, 7, 8, 9, 10}, {0, 25, 50, 50, 75, 74, 100}};
  const std::vector<double> grid{0, 25, 50, 60, 74.5, 100, 120};
  const std::vector<double> t = time_at_distance(lap, grid);
  EXPECT_EQ(t[0], 0.0);
  EXPECT_EQ(t[1], 1.0);
  EXPECT_EQ(t[2], 2.0);
  EXPECT_NEAR(t[3], 7.4, 1e-12);                // leaves after the stop
  EXPECT_NEAR(t[4], 7.0 + 24.5 / 25.0, 1e-12);  // first reached before the fall-back
  EXPECT_EQ(t[5], 10.0);
  EXPECT_TRUE(std::isnan(t[6]));
  for (std::size_t i = 1; i < t.size() - 1; ++i) EXPECT_GE(t[i], t[i - 1]);

  const std::vector<LapPath> laps{LapPath{}, make_lap(0.0), LapPath{{0}, {0}}};
  const LapDelta r = lap_delta(laps);
  EXPECT_EQ(r.reference, 1u);
  EXPECT_TRUE(std::isnan(r.delta[0].front()));
  EXPECT_TRUE(std::isnan(r.delta[2].back()));
  EXPECT_TRUE(lap_delta({LapPath{}}).distance.empty());
  EXPECT_TRUE(lap_delta(laps, request(7)).distance.empty());
}

TEST(LapAlign, PathDistanceAndSpan) {
  const geo::LatLon o{48.3, 11.6};
  const auto [m_lat, m_lon] = geo::geo_latlon_dist_per_deg(o);
  const std::vector<double> lat{o.lat, o.lat + 100.0 / m_lat, NAN, o.lat + 100.0 / m_lat};
  const std::vector<double> lon{o.lon, o.lon, o.lon, o.lon + 50.0 / m_lon};
  const std::vector<double> d = path_distance(lat, lon);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_NEAR(d[1], 100.0, 1e-6);
  EXPECT_NEAR(d[2], 100.0, 1e-6);  // an invalid fix adds nothing
  EXPECT_NEAR(d[3], 150.0, 0.01);

  LapPath lap{{0.05, 0.15, 0.95}, {0, 2, 18}};
  extend_to_span(lap, 0.0, 1.0);
  EXPECT_EQ(lap.time, (std::vector<double>{0.0, 0.05, 0.15, 0.95, 1.0}));
  EXPECT_NEAR(lap.distance[0], 0.0, 1e-12);
  EXPECT_NEAR(lap.distance[1], 1.0, 1e-12);
  EXPECT_NEAR(lap.distance.back(), 20.0, 1e-12);
}

// Buffers kept between requests: a request after a larger or different one answers exactly what
// a fresh computation answers (no lap, grid point or reference time of the earlier one stays).
TEST(LapAlign, ReusedBuffersGiveFreshResults) {
  LapDelta kept;
  lap_delta({make_lap(1.5, 1.02), make_lap(0.0), make_lap(0.4)}, request(std::nullopt, 0.5), kept);
  ASSERT_EQ(kept.delta.size(), 3u);
  const std::vector<LapPath> laps{make_lap(0.0), make_lap(0.7)};
  for (const LapDeltaRequest& rq : {request(1, 10.0, 350.0, 500.0), request(std::nullopt, 2.0), request(9)}) {
    lap_delta(laps, rq, kept);
    const LapDelta fresh = lap_delta(laps, rq);
    EXPECT_EQ(kept.reference, fresh.reference);
    EXPECT_EQ(kept.length, fresh.length);
    EXPECT_EQ(kept.distance, fresh.distance);
    EXPECT_EQ(kept.ref_time, fresh.ref_time);
    EXPECT_EQ(kept.scale, fresh.scale);
    EXPECT_EQ(kept.delta.size(), fresh.delta.size());
    for (std::size_t k = 0; k < fresh.delta.size() && k < kept.delta.size(); ++k)
      EXPECT_EQ(kept.delta[k], fresh.delta[k]);
  }
  std::vector<double> d{1, 2, 3, 4, 5, 6};
  path_distance(std::vector<double>{48.3, 48.3001}, std::vector<double>{11.6, 11.6}, d);
  EXPECT_EQ(d, path_distance(std::vector<double>{48.3, 48.3001}, std::vector<double>{11.6, 11.6}));
}

}  // namespace
}  // namespace mv::tracks
