/*
 * Unit tests for basic processing steps. Each test builds a small Type_Data in memory with
 * make_group and ramp, runs one or more Process_* steps with an empty Type_Meta, and checks the
 * traces that come out. The steps covered are the cleanup of temporary groups and traces,
 * per-group time deltas, cropping of still time at the ends of a log, battery capacity, barometric
 * pitch and climb, and trigger counting on distance sensors. In the barometer test, Process_Misc
 * runs first, then Process_Baro_Pre, then Process_Baro.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "expect_arrays.hpp"
#include "process_fixture.hpp"
#include "processing/process_basic.hpp"

namespace mv::processing {
namespace {

using mv::test::expect_same;
using mv::test::kNan;
using test::make_group;
using test::ramp;

// "tmp" and "tmp3" must go although "tmp" holds a trace, "NoTraces" goes because it has no trace,
// and "ZeroLength" stays although its traces have no samples; inside "Keep" only "tmp2" is dropped
// and the order of the rest is unchanged.
TEST(ProcessCleanup, RemovesTemporariesAndGroupsWithoutTracesButKeepsEmptyTraces) {
  Type_Data Data;
  Data.set("tmp", make_group({{"Time", std::vector<double>{0}}}));
  Data.set("tmp3", Type_Group{});
  Data.set("NoTraces", Type_Group{});
  Data.set("ZeroLength", make_group({{"Time", std::vector<double>{}}, {"Value", std::vector<double>{}}}));
  Data.set("Keep", make_group({{"Time", std::vector<double>{0}},
                               {"tmp2", std::vector<double>{1}},
                               {"Value", std::vector<double>{2}}}));
  Type_Meta meta;
  Process_Cleanup(Data, meta);
  EXPECT_EQ(Data.keys(), (std::vector<std::string>{"ZeroLength", "Keep"}));
  EXPECT_EQ(Data.find("Keep")->keys(), (std::vector<std::string>{"Time", "Value"}));
}

// delta_Time is each sample's step from the one before, with 0 for the first: Time {1, 1.5, 3}
// gives {0, 0.5, 1.5}.
TEST(ProcessDebug, DeltaTimeInEveryGroupWithSamplesAndTime) {
  Type_Data Data;
  Data.set("A", make_group({{"Time", std::vector<double>{1, 1.5, 3}}}));
  Data.set("Empty", make_group({{"Time", std::vector<double>{}}}));
  Data.set("NoTime", make_group({{"Value", std::vector<double>{1}}}));
  Type_Meta meta;
  Process_Debug(Data, meta);
  expect_same(Data.find("A")->find("delta_Time")->to_doubles(), {0, 0.5, 1.5}, "delta_Time");
  EXPECT_FALSE(Data.find("Empty")->contains("delta_Time"));
  EXPECT_FALSE(Data.find("NoTime")->contains("delta_Time"));
}

// Speed profile: still until t_move_start, above the threshold until t_move_end, then still.
Type_Data drive(double duration, double t_move_start, double t_move_end) {
  // One sample per second from 0 to duration inclusive, so a duration of 300 gives 301 samples;
  // speed is 10 m/s inside [t_move_start, t_move_end], both ends included.
  std::vector<double> t = ramp(static_cast<std::size_t>(duration) + 1, 1.0);
  std::vector<double> v(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) v[i] = (t[i] >= t_move_start && t[i] <= t_move_end) ? 10.0 : 0.0;
  Type_Data Data;
  Data.set("GPS_Speed", make_group({{"Time", t}, {"Velocity", v}}));
  // "Other" runs at 0.5 s and its Value is the sample index, so Value is twice the sample time and
  // shows which original sample survived cropping.
  Data.set("Other", make_group({{"Time", ramp(static_cast<std::size_t>(duration) * 2 + 1, 0.5)},
                                {"Value", ramp(static_cast<std::size_t>(duration) * 2 + 1, 1.0)}}));
  return Data;
}

TEST(ProcessStandStill, CropsOnlyLongMotionThatLeavesStillTimeAtAnEnd) {
  struct Case {
    const char* what;
    double duration, start, end;
    bool cropped;
  };
  // The second case leaves only 4 s of stillness at each end, under the 5 s widening, so nothing
  // is cropped; the last two leave long stillness at one end only and are cropped.
  const Case cases[] = {
      {"motion of 60 s or less", 300, 100, 160, false},
      {"motion fills the log within the margin", 300, 4, 296, false},
      {"still at the start", 300, 100, 296, true},
      {"still at the end", 300, 2, 200, true},
  };
  for (const auto& c : cases) {
    Type_Data Data = drive(c.duration, c.start, c.end);
    const Type_Data before = Data;
    Type_Meta meta;
    Process_StandStill_StartEnd(Data, meta);
    // Cropping is detected as any change of the GPS_Speed Time trace against the copy taken before
    // the step.
    const bool changed = !(*Data.find("GPS_Speed")->find("Time") == *before.find("GPS_Speed")->find("Time"));
    EXPECT_EQ(changed, c.cropped) << c.what;
  }

  // Window: motion 100 .. 200 widened by 5 s, clamped to the log, then 5 s more on each side;
  // every group starts at 0 afterwards.
  Type_Data Data = drive(300, 100, 200);
  Type_Meta meta;
  Process_StandStill_StartEnd(Data, meta);
  const auto t = Data.find("GPS_Speed")->find("Time")->to_doubles();
  ASSERT_FALSE(t.empty());
  EXPECT_DOUBLE_EQ(t.front(), 0.0);
  EXPECT_DOUBLE_EQ(t.back(), 119.0);  // 90 .. 210 (end excluded), shifted by 90 s
  const auto other = Data.find("Other")->find("Value")->to_doubles();
  EXPECT_DOUBLE_EQ(other.front(), 180.0);  // sample at 90 s
}

TEST(ProcessSensors, BatteryCapacityAndBarometricPitch) {
  Type_Data Data;
  // 3600 mA held for 1 s is 3600 mA·s, which is 1 mAh, so the capacity integrates to 0, 1, 2 at 0,
  // 1, 2 s.
  Data.set("Battery_Data", make_group({{"Time", ramp(3, 1.0)}, {"Current", std::vector<double>{3600, 3600, 3600}}}));
  // 201 samples at 0.1 s span 0 to 20 s, so index 10 is 1 s and index 150 is 15 s; the altitude
  // climbs from 100 m to 120 m.
  std::vector<double> t = ramp(201, 0.1);
  std::vector<double> alt(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) alt[i] = 100 + 1.0 * t[i];  // climbing 1 m/s
  Data.set("Baro_Altitude", make_group({{"Time", t}, {"Altitude", alt}}));
  Data.set("GPS_Speed",
           make_group({{"Time", std::vector<double>{0, 10, 20}}, {"Velocity", std::vector<double>{2, 20, 20}}}));
  Type_Meta meta;
  Process_Misc(Data, meta);
  expect_same(Data.find("Battery_Data")->find("Capacity_mAh")->to_doubles(), {0, 1, 2}, "Capacity_mAh");

  // Process_Baro_Pre must run before Process_Baro; afterwards the unsmoothed altitude is kept as
  // Altitude_raw and the temporary traces are gone.
  Process_Baro_Pre(Data, meta);
  Process_Baro(Data, meta);
  const Type_Group& g = *Data.find("Baro_Altitude");
  EXPECT_TRUE(g.contains("Altitude_raw"));
  EXPECT_FALSE(g.contains("tmp"));
  EXPECT_FALSE(g.contains("tmp2"));
  const auto pitch = g.find("Pitch_Angle")->to_doubles();
  EXPECT_TRUE(std::isnan(pitch[10]));                     // 1 s: speed below 5 m/s
  // At 15 s the speed is 20 m/s and the climb 1 m/s, so the expected angle is -atan(1/20), about
  // -0.05 rad; a climb gives a negative pitch.
  EXPECT_NEAR(pitch[150], -std::atan(1.0 / 20.0), 0.01);  // 15 s, in the middle of the climb
  // A steady climb of 20 m: no descent, and the smoothed ends are not pulled toward 0 m.
  const auto up = g.find("Distance_Altitude_Traveled_pos")->to_doubles();
  // The true climb is 20 m; the tolerance allows smoothing to take up to about 4.5 m off it.
  EXPECT_NEAR(up.back(), 18.0, 2.5);
  EXPECT_EQ(g.find("Distance_Altitude_Traveled_neg")->to_doubles().back(), 0.0);
  EXPECT_NEAR(g.find("Altitude")->to_doubles().front(), 101.0, 1.5);
}

// Summing Trigger counts the switches to near: one for Sonic (5 to 0.5), two for LIDAR (900 to
// 100, and 900 to 9000, which reads as 0).
TEST(ProcessSensors, DistanceSensorTriggersOnRisingEdges) {
  Type_Data Data;
  std::vector<double> v = {5, 5, 5, 0.5, 0.5, 0.5, 0.5, 0.5, 5, 5, 5, 5, 5};
  Data.set("Sonic_Distance", make_group({{"Time", ramp(v.size(), 0.1)}, {"Value", v}}));
  // Near, far, and values above 6000 counting as 0, which is near again.
  std::vector<double> lidar = {900, 900, 900, 100, 100,  100,  100,  100,  900,
                               900, 900, 900, 900, 9000, 9000, 9000, 9000, 9000};
  Data.set("LIDAR_Distance", make_group({{"Time", ramp(lidar.size(), 0.1)}, {"Value", lidar}}));
  Type_Meta meta;
  Process_Misc(Data, meta);
  for (const auto& [g, edges] : {std::pair{"Sonic_Distance", 1.0}, std::pair{"LIDAR_Distance", 2.0}}) {
    const auto trig = Data.find(g)->find("Trigger")->to_doubles();
    double sum = 0;
    for (double x : trig) sum += x;
    EXPECT_EQ(sum, edges) << g;  // rising edges only
  }
}

}  // namespace
}  // namespace mv::processing
