#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "expect_arrays.hpp"
#include "gps_test_data.hpp"
#include "processing/gps_pre.hpp"
#include "processing/process_step.hpp"

namespace mv::processing {
namespace {

using test::interior_mean;
using test::trace;

TEST(GpsPre, PositionsOnlyLogGetsSpeedAndHeadingInLoggedUnits) {
  // Standing for 2 s, then 10 s east at 20 m/s.
  data::Type_Data d;
  test::add_position(d, test::east_run(20.0, 2.0, 12.0));
  store::Type_Meta meta;
  Process_GPS_Pre(d, meta);

  // Built in km/h and compass degrees, then converted like logged groups: a group built in
  // m/s or radians would come out 3.6 times too slow or with a meaningless heading.
  const auto& v = trace(d, "GPS_Speed", "Velocity");
  EXPECT_NEAR(interior_mean(v, 0.5, 0.9), 20.0, 0.1);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Speed", "Velocity_kmh"), 0.5, 0.9), 72.0, 0.4);
  EXPECT_NEAR(trace(d, "GPS_Speed", "Distance").back(), 200.0, 1.0);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Heading", "Heading_raw"), 0.5, 0.9), 90.0, 0.01);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Heading", "Heading_Deg"), 0.5, 0.9), -90.0, 0.01);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Heading", "Heading"), 0.5, 0.9), -geo::PI / 2, 1e-3);
  EXPECT_FALSE(d.find("GPS_Position")->contains("Velocity_kmh"));

  // Position heading: undefined while standing, east while moving.
  const auto& h = trace(d, "GPS_Position", "Heading");
  for (std::size_t i = 0; i < 15; ++i) EXPECT_TRUE(std::isnan(h[i])) << i;
  for (std::size_t i = 40; i < h.size(); ++i) EXPECT_NEAR(h[i], -geo::PI / 2, 1e-3) << i;
  // Two passes of the zero-padded 2 s average reach 40 samples in from the ends.
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Position", "Velocity_smooth"), 0.52, 0.65), 20.0, 0.1);
}

TEST(GpsPre, ImplausibleSpeedsAreZeroedBeforeSmoothingAndKeptRaw) {
  data::Type_Data d;
  test::GpsRun run = test::east_run(10.0, 0.0, 10.0);
  test::add_all(d, run);
  const std::span<double> kmh = d.find("GPS_Speed")->find("Velocity")->f64_inplace();
  kmh[50] = 400.0;  // 111 m/s
  kmh[51] = 360.0;  // exactly 100 m/s is still plausible
  store::Type_Meta meta;
  Process_GPS_Pre(d, meta);

  const auto& raw = trace(d, "GPS_Speed", "Velocity_raw");
  EXPECT_NEAR(raw[50], 400.0 / 3.6, 1e-9);
  const auto& v = trace(d, "GPS_Speed", "Velocity");
  // Smoothed over 3 samples: 100 m/s spreads to neighbours, the 111 m/s sample does not count.
  EXPECT_NEAR(v[50], (0.0 + 100.0 + 10.0) / 3.0, 1e-9);
  EXPECT_NEAR(v[49], (10.0 + 10.0 + 0.0) / 3.0, 1e-9);
  EXPECT_NEAR(v[51], (0.0 + 100.0 + 10.0) / 3.0, 1e-9);
  // Distance integrates the limited speed: 100 s x 10 m/s, minus the zeroed sample, plus the
  // 90 m/s excess of the 100 m/s one.
  EXPECT_NEAR(trace(d, "GPS_Speed", "Distance").back(), 100.0 - 1.0 + 9.0, 1e-6);
  const auto& a = trace(d, "GPS_Speed", "Accel_longitudinal");
  EXPECT_EQ(a.size(), v.size());
}

TEST(GpsPre, LoggedHeadingAcrossNorthBecomesContinuousWithYawRate) {
  // Turning right at 10 deg/s from compass 340 across north to 20; climbing at 1 m/s.
  data::Type_Data d;
  test::GpsRun run = test::east_run(10.0, 0.0, 4.0);
  for (std::size_t i = 0; i < run.t.size(); ++i) run.heading_deg[i] = std::fmod(340.0 + 10.0 * run.t[i], 360.0);
  test::add_all(d, run);
  const std::span<double> alt = d.find("GPS_Altitude")->find("Altitude")->f64_inplace();
  for (std::size_t i = 0; i < alt.size(); ++i) alt[i] = 100.0 + run.t[i];
  store::Type_Meta meta;
  Process_GPS_Pre(d, meta);

  const auto& hc = trace(d, "GPS_Heading", "Heading_Continuous_Deg");
  EXPECT_NEAR(hc.front(), 20.0, 1e-9);
  EXPECT_NEAR(hc.back(), -20.0, 1e-9);
  for (std::size_t i = 1; i < hc.size(); ++i) EXPECT_LT(hc[i], hc[i - 1]) << i;
  const auto& h = trace(d, "GPS_Heading", "Heading");
  EXPECT_NEAR(h.back(), -20.0 * geo::FACTOR_deg_2_rad, 1e-12);
  EXPECT_NEAR(trace(d, "GPS_Heading", "Heading_raw")[25], 5.0, 1e-9);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Heading", "Yaw_Rate")), -10.0 * geo::FACTOR_deg_2_rad, 1e-9);
  EXPECT_FALSE(d.find("GPS_Heading")->contains("tmp"));

  EXPECT_EQ(trace(d, "GPS_Altitude", "Altitude_rel").front(), 0.0);
  EXPECT_NEAR(interior_mean(trace(d, "GPS_Altitude", "Velocity_vert")), 1.0, 1e-9);
  EXPECT_FALSE(d.find("GPS_Altitude")->contains("tmp"));
}

TEST(GpsPre, WithoutPositionsNothingChanges) {
  data::Type_Data d;
  test::add_all(d, test::east_run(10.0, 0.0, 2.0));
  d.erase("GPS_Position");
  const data::Type_Data before = d;
  store::Type_Meta meta;
  Process_GPS_Pre(d, meta);
  ASSERT_EQ(d.size(), before.size());
  for (const auto& [name, g] : before) {
    ASSERT_TRUE(d.contains(name));
    for (const auto& [t, tr] : g) EXPECT_TRUE(*d.find(name)->find(t) == tr) << name << "/" << t;
  }
}

TEST(GpsPre, StepsAreInTheCatalogue) {
  EXPECT_EQ(process_steps().find("Process_GPS_Pre"), &Process_GPS_Pre);
  EXPECT_NE(process_steps().find("Process_GPS_Create_Group_Dynamics"), nullptr);
}

}  // namespace
}  // namespace mv::processing
