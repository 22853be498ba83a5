// Motor-controller, high-voltage battery, battery-management and development steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "expect_arrays.hpp"
#include "process_fixture.hpp"
#include "processing/bms.hpp"
#include "processing/develop.hpp"
#include "processing/emerl.hpp"
#include "processing/process_configs.hpp"
#include "processing/process_driver.hpp"

namespace mv::processing {
namespace {

using mv::test::expect_same;
using mv::test::kNan;
using test::make_group;
using test::ramp;

// A missing group or trace records a failure and returns an empty vector, so the later comparison
// fails instead of crashing.
std::vector<double> values(const Type_Data& d, std::string_view group, std::string_view trace) {
  const Type_Group* g = d.find(group);
  if (!g || !g->find(trace)) {
    ADD_FAILURE() << "missing " << group << "." << trace;
    return {};
  }
  return g->find(trace)->to_doubles();
}

// The three groups the controller step needs.
Type_Data emerl_data(std::vector<double> limit, std::vector<double> stat, std::vector<double> current) {
  // The motor and battery groups take their length from current, while DMC_Status takes its own
  // length from limit.
  const std::size_t n = current.size();
  Type_Data d;
  d.set("DMC_Motor", make_group({{"Time", ramp(n, 1.0)},
                                 {"Motor_Speed_rpm", std::vector<double>(n, 100.0)},
                                 {"Motor_Power", std::vector<double>(n, 1.0)},
                                 {"Phase_Current", std::vector<double>(n, 1.0)}}));
  d.set("DMC_Status", make_group({{"Time", ramp(limit.size(), 1.0)}, {"DMC_LIMIT", limit}, {"DMC_STAT", stat}}));
  d.set("HV_Battery",
        make_group({{"Time", ramp(n, 1.0)}, {"Current", current}, {"Voltage", std::vector<double>(n, 50.0)}}));
  return d;
}

TEST(EmerlSteps, ControllerWordsBecomeOneTracePerBit) {
  // Limit: bit 0, bits 3+11, bit 15 stored signed (-32768), missing sample.
  Type_Data d = emerl_data({1, 8 + 2048, -32768, kNan}, {4, 0, 255, 128}, {0, 0, 0, 0});
  Type_Meta meta;
  Process_eMerl_Data(d, meta);
  const struct {
    const char* trace;
    std::vector<double> want;
  } cases[] = {
      {"DMC_LIMIT_IBPOS", {1, 0, 0, kNan}}, {"DMC_LIMIT_UBMAX", {0, 1, 0, kNan}}, {"DMC_LIMIT_BCELL", {0, 1, 0, kNan}},
      {"DMC_LIMIT_UMLT", {0, 0, 1, kNan}},  {"DMC_LIMIT_IBNEG", {0, 0, 0, kNan}}, {"DMC_STAT_OVERTEMP", {1, 0, 1, 0}},
      {"DMC_STAT_OVERCURR", {0, 0, 1, 0}},  {"DMC_STAT_SPEED", {0, 0, 1, 1}},
  };
  for (const auto& c : cases) expect_same(values(d, "DMC_Status", c.trace), c.want, c.trace);
  const Type_Group& st = *d.find("DMC_Status");
  // The original Time, DMC_LIMIT and DMC_STAT, plus 16 limit bits and 8 status bits.
  EXPECT_EQ(st.size(), 3u + 16u + 8u);

  // Without the battery group the controller step does nothing.
  Type_Data partial = emerl_data({1}, {1}, {0});
  partial.erase("HV_Battery");
  // Process_SilixconDMC needs HV_Battery, so no bit traces appear without it.
  Process_SilixconDMC(partial, meta);
  EXPECT_FALSE(partial.find("DMC_Status")->contains("DMC_LIMIT_IBPOS"));
}

TEST(EmerlSteps, CurrentOverflowIsUndoneBeforeTheChargeIsIntegrated) {
  const struct {
    double in, want;
  } cases[] = {{-300, 355.35}, {-200.01, 455.34}, {-200, -200}, {-150, -150}, {10, 10}, {kNan, kNan}};
  std::vector<double> in, want;
  for (const auto& c : cases) {
    in.push_back(c.in);
    want.push_back(c.want);
  }
  Type_Data d = emerl_data(std::vector<double>(in.size(), 0), std::vector<double>(in.size(), 0), in);
  Type_Meta meta;
  Process_eMerl_Data(d, meta);
  expect_same(values(d, "HV_Battery", "Current"), want, "Current", 1e-9);

  // Charge: 1 s steps of a constant 36 A give 36 A s = 10 mAh per second.
  Type_Data c = emerl_data({0, 0, 0}, {0, 0, 0}, {36, 36, 36});
  Process_eMerl_Data(c, meta);
  // Capacity adds current times time step from 0 at the first sample; Capacity_mAh is that value
  // divided by 3.6.
  expect_same(values(c, "HV_Battery", "Capacity"), {0, 36, 72}, "Capacity", 1e-9);
  expect_same(values(c, "HV_Battery", "Capacity_mAh"), {0, 10, 20}, "Capacity_mAh", 1e-9);
}

TEST(EmerlSteps, MotorMapKeepsTheLargestPowerPerSpeedBin) {
  Type_Data d;
  d.set("DMC_Motor",
        make_group({{"Time", ramp(9, 0.1)},
                    {"Motor_Speed_rpm", std::vector<double>{260, 0, 240, 499, -100, 1000, kNan, 250, 1000}},
                    {"Motor_Power", std::vector<double>{5, 1, 3, 7, 99, kNan, 50, 2, 4}}}));
  Type_Meta meta;
  Process_MotorMap(d, meta);
  const Type_Group* map = d.find("DMC_MAP_Motor");
  ASSERT_NE(map, nullptr);
  // The map is indexed by speed, not by time, so it has no Time trace.
  EXPECT_FALSE(map->contains("Time"));
  // 0 and 240 -> 125; 260, 499 and 250 -> 375; 1000 twice -> 1125 (invalid power ignored);
  // negative and invalid speeds are left out.
  expect_same(values(d, "DMC_MAP_Motor", "Motor_Speed_rpm"), {125, 375, 1125}, "bins");
  expect_same(values(d, "DMC_MAP_Motor", "Motor_Power"), {3, 7, 4}, "maxima");

  Type_Data none;
  none.set("DMC_Motor", make_group({{"Time", ramp(2, 1)},
                                    {"Motor_Speed_rpm", std::vector<double>{-1, -2}},
                                    {"Motor_Power", std::vector<double>{1, 2}}}));
  Process_MotorMap(none, meta);
  // With no non-negative speed, no map group is created at all.
  EXPECT_FALSE(none.contains("DMC_MAP_Motor"));
}

TEST(BmsSteps, StatusBitsCellTracesAndClampedVoltages) {
  Type_Data d;
  // StatusBits 6 sets bits 1 and 2 (Overvolt, Undervolt), 31 sets bits 0 to 4, and NaN gives NaN
  // in every bit trace.
  d.set("BMS_L_Status", make_group({{"Time", ramp(4, 1)}, {"StatusBits", std::vector<double>{6, 0, 31, kNan}}}));
  // Two cells multiplexed by "ID", both measured at 0, 1 and 2 s.
  d.set("BMS_L_Cell", make_group({{"Time", std::vector<double>{0, 0, 1, 1, 2, 2}},
                                  {"ID", std::vector<double>{1, 2, 1, 2, 1, 2}},
                                  {"Voltage", std::vector<double>{3.7, 6.2, 3.8, -0.1, kNan, 4.1}}}));
  // The right side has cells but no status group: it is left as it is (and only clamped).
  d.set("BMS_R_Cell",
        make_group(
            {{"Time", ramp(2, 1)}, {"ID", std::vector<double>{1, 1}}, {"Voltage", std::vector<double>{5.5, 3.0}}}));
  Type_Meta meta;
  Process_BMS_Data(d, meta);

  const struct {
    const char* trace;
    std::vector<double> want;
  } bits[] = {{"StatusBits_FaultState", {0, 0, 1, kNan}},
              {"StatusBits_FaultOvervolt", {1, 0, 1, kNan}},
              {"StatusBits_FaultUndervolt", {1, 0, 1, kNan}},
              {"StatusBits_FaultPecError", {0, 0, 1, kNan}},
              {"StatusBits_FaultUndervoltSoft", {0, 0, 1, kNan}}};
  for (const auto& c : bits) expect_same(values(d, "BMS_L_Status", c.trace), c.want, c.trace);

  // One trace per cell on the time base of the first cell, then clamped (6.2 -> 5, -0.1 -> 0).
  EXPECT_EQ(d.find("BMS_L_Cell")->keys(), (std::vector<std::string>{"Time", "Voltage_Cell01", "Voltage_Cell02"}));
  expect_same(values(d, "BMS_L_Cell", "Time"), {0, 1, 2}, "Time");
  expect_same(values(d, "BMS_L_Cell", "Voltage_Cell01"), {3.7, 3.8, kNan}, "Cell01", 1e-12);
  // The range is clamped to 0..5 V only after the cells are split.
  expect_same(values(d, "BMS_L_Cell", "Voltage_Cell02"), {5, 0, 4.1}, "Cell02", 1e-12);
  EXPECT_FALSE(d.find("BMS_R_Cell")->contains("Voltage_Cell01"));
  expect_same(values(d, "BMS_R_Cell", "Voltage"), {5.0, 3.0}, "right side clamped");

  // Directly on unmerged values: 6.2 is stored as 5, -0.1 as 0, invalid stays invalid.
  Type_Data raw;
  raw.set("BMS_R_Cell", make_group({{"Time", ramp(4, 1)},
                                    {"Voltage", std::vector<double>{6.2, -0.1, 3.3, kNan}},
                                    {"Temperature", std::vector<double>{60, -5, 20, 20}}}));
  Process_BMS_CellVoltages(raw, meta);
  expect_same(values(raw, "BMS_R_Cell", "Voltage"), {5, 0, 3.3, kNan}, "clamped");
  expect_same(values(raw, "BMS_R_Cell", "Temperature"), {60, -5, 20, 20}, "other traces untouched");
}

TEST(BmsSteps, TemperaturesSplitIntoOneGroupPerSensor) {
  const struct {
    double id;
    std::optional<std::string> group;
  } names[] = {{0, "BMS_DieTemp_L"}, {4, "BMS_NTC_L_2"},  {7, "BMS_NTC_R_2"},  {9, "BMS_Temp_9"},
               {-1, "BMS_Temp_-1"},  {2.5, std::nullopt}, {kNan, std::nullopt}};
  // Ids with no sensor name fall back to BMS_Temp_<id>, negatives included; non-integer and NaN
  // ids give no name.
  for (const auto& c : names) EXPECT_EQ(bms_temp_group_name(c.id), c.group) << c.id;

  Type_Data d;
  d.set("BMS_Temp", make_group({{"Time", ramp(4, 1)},
                                {"ID", std::vector<double>{2, 9, 2, kNan}},
                                {"Temperature", std::vector<double>{21, 30, 22, 99}}}));
  Type_Meta meta;
  Process_BMS_Basic(d, meta);
  EXPECT_TRUE(d.contains("BMS_Temp"));
  // Id 2 maps to BMS_NTC_L_0, and each sensor group keeps only its own samples and times.
  expect_same(values(d, "BMS_NTC_L_0", "Temperature"), {21, 22}, "sensor 2");
  expect_same(values(d, "BMS_NTC_L_0", "Time"), {0, 2}, "sensor 2 time");
  expect_same(values(d, "BMS_Temp_9", "Temperature"), {30}, "sensor 9");
  // BMS_Temp stays, plus one group for sensor 2 and one for sensor 9.
  EXPECT_EQ(d.size(), 3u);  // the invalid id forms no group
}

TEST(DevelopStep, SmoothsMotorChannelsAndStudiesTheSideSlip) {
  Type_Data d;
  d.set("DMC_Motor", make_group({{"Time", ramp(7, 1)},
                                 {"Motor_Speed_rpm", std::vector<double>{1, 1, 1, 90, 1, 1, 1}},
                                 {"Motor_Power", std::vector<double>(7, 2.0)},
                                 {"Phase_Current", std::vector<double>(7, 3.0)}}));
  d.set("HV_Battery", make_group({{"Time", ramp(7, 1)},
                                  {"Current", std::vector<double>{5, 5, 5, -300, 5, 5, 5}},
                                  {"Voltage", std::vector<double>(7, 50.0)},
                                  {"SoC_Percent", std::vector<double>{80, 80, 80, 0, 80, 80, 80}}}));
  // 100 Hz navigation group for 2 s, driving a steady left turn with a known side slip.
  const std::size_t n = 201;
  const std::vector<double> t = ramp(n, 0.01);
  const double slip = 0.1;
  std::vector<double> ax(n), ay(n), rz(n, 0.5);
  for (std::size_t i = 0; i < n; ++i) {
    // With ay = 5 and ax = -5 tan(slip), -atan(ax / ay) gives exactly slip, so the expected angle
    // is known.
    ax[i] = -std::tan(slip) * 5.0;  // -atan(ax / ay) = slip
    ay[i] = 5.0;
  }
  d.set("Nav",
        make_group(
            {{"Time", t}, {"a_hor_x", ax}, {"a_hor_y", ay}, {"r_z", rz}, {"p_nav_z", std::vector<double>(n, 530.0)}}));
  // The baro base of 520 gives a height of 530 - 520 = 10 over base, and the original height is
  // kept in p_nav_z_org.
  d.set("Baro_Altitude_base", make_group({{"Time", ramp(3, 1)}, {"Altitude", std::vector<double>{520, 520, 520}}}));
  d.set("GPS_Dynamics", make_group({{"Time", ramp(81, 0.025)},
                                    {"Accel_Centrifugal", std::vector<double>(81, 5.0)},
                                    {"Accel_longitudinal", std::vector<double>(81, 0.0)},
                                    {"Heading", std::vector<double>(81, -std::numbers::pi + 0.05)}}));
  d.set("Nav_SideSlipAngle", make_group({{"Time", ramp(3, 1)}, {"Value", std::vector<double>(3, slip)}}));
  Type_Meta meta;
  Process_Develop(d, meta);

  // Median over 5 samples removes the single spike; the state of charge follows only when the
  // controller group has one (it has not here).
  expect_same(values(d, "DMC_Motor", "Motor_Speed_rpm"), std::vector<double>(7, 1.0), "speed");
  expect_same(values(d, "HV_Battery", "Current"), std::vector<double>(7, 5.0), "current");
  // The state-of-charge spike at index 3 is left unsmoothed, as the comment above explains.
  EXPECT_EQ(values(d, "HV_Battery", "SoC_Percent")[3], 0.0);

  expect_same(values(d, "Nav", "p_nav_z"), std::vector<double>(n, 10.0), "height over base");
  expect_same(values(d, "Nav", "p_nav_z_org"), std::vector<double>(n, 530.0), "kept height");

  const std::vector<double> centri2 = values(d, "Nav", "SideSlipAngle_centri2");
  const std::vector<double> yaw = values(d, "Nav", "Yaw_Angle_centri");
  const std::vector<double> lon = values(d, "Nav", "Accel_longitudinal_accel");
  const std::vector<double> lat = values(d, "Nav", "Accel_lateral_accel");
  for (std::size_t i = 0; i < n; i += 50) {
    EXPECT_NEAR(centri2[i], slip, 1e-9) << i;  // error term is 0: no longitudinal acceleration
    EXPECT_NEAR(values(d, "Nav", "Heading_centri")[i], 0.5 + slip, 1e-9) << i;
    // -pi + 0.05 - 0.1 is wrapped to pi - 0.05.
    EXPECT_NEAR(yaw[i], std::numbers::pi - 0.05, 1e-9) << i;
    // Rotating by minus the side slip turns the vector back onto the y axis.
    EXPECT_NEAR(lon[i], 0.0, 1e-9) << i;
    EXPECT_NEAR(lat[i], std::hypot(ax[i], ay[i]), 1e-9) << i;
  }
}

TEST(DevelopStep, SmallAccelerationsGiveNoSideSlip) {
  const std::size_t n = 101;
  Type_Data d;
  std::vector<double> ay(n, 5.0);
  for (std::size_t i = 0; i < 50; ++i) ay[i] = 0.5;  // below 1 m/s2: no angle
  d.set("Nav", make_group({{"Time", ramp(n, 0.01)},
                           {"a_hor_x", std::vector<double>(n, -0.5)},
                           {"a_hor_y", ay},
                           {"r_z", std::vector<double>(n, 0.0)}}));
  d.set("GPS_Dynamics", make_group({{"Time", ramp(41, 0.025)},
                                    {"Accel_Centrifugal", std::vector<double>(41, 0.2)},
                                    {"Accel_longitudinal", std::vector<double>(41, 1.0)},
                                    {"Heading", std::vector<double>(41, -std::numbers::pi + 0.02)}}));
  d.set("Nav_SideSlipAngle", make_group({{"Time", ramp(2, 1)}, {"Value", std::vector<double>(2, 0.0)}}));
  Type_Meta meta;
  Process_Develop(d, meta);
  const std::vector<double> err = values(d, "Nav", "SideSlipAngle_error");
  const std::vector<double> centri = values(d, "Nav", "SideSlipAngle_centri");
  const std::vector<double> yaw = values(d, "Nav", "Yaw_Angle_centri");
  EXPECT_TRUE(std::isnan(err[80]));  // centrifugal 0.2 < 1: no error estimate
  EXPECT_TRUE(std::isnan(centri[10]));
  // With ax = -0.5 and ay = 5, the angle is -atan(-0.1) = atan(0.1), but only where ay reaches 1
  // m/s2.
  EXPECT_NEAR(centri[90], std::atan(0.1), 1e-9);
  // An invalid error term makes the sum invalid; nothing is wrapped into a number.
  EXPECT_TRUE(std::isnan(yaw[90]));
}

TEST(DevelopStep, EmptySourceGroupsLeaveTheNavigationGroupAlone) {
  Type_Data d;
  d.set("Nav", make_group({{"Time", ramp(3, 0.01)},
                           {"a_hor_x", std::vector<double>(3, 1.0)},
                           {"a_hor_y", std::vector<double>(3, 5.0)},
                           {"r_z", std::vector<double>(3, 0.0)},
                           {"p_nav_z", std::vector<double>(3, 1.0)}}));
  const std::vector<double> none;
  d.set("Baro_Altitude_base", make_group({{"Time", none}, {"Altitude", none}}));
  d.set("GPS_Dynamics",
        make_group({{"Time", none}, {"Accel_Centrifugal", none}, {"Accel_longitudinal", none}, {"Heading", none}}));
  d.set("Nav_SideSlipAngle", make_group({{"Time", none}, {"Value", none}}));
  Type_Meta meta;
  EXPECT_NO_THROW(Process_Develop(d, meta));
  expect_same(values(d, "Nav", "p_nav_z"), {1, 1, 1}, "p_nav_z");
  // With empty source groups, no angle traces are added and the height stays as it was.
  EXPECT_FALSE(d.find("Nav")->contains("Yaw_Angle_centri"));
}

TEST(EvSteps, EveryConfigurationFindsTheseSteps) {
  for (const StepList* cfg : {&PROCESS_CFG_DEFAULT, &PROCESS_CFG_DEVELOP, &PROCESS_CFG_DRIVE}) {
    // Each config is checked for step names that cannot be resolved; the three steps tested in
    // this file must never be among them.
    const StepList missing = process_missing_steps(*cfg);
    for (const char* name : {"Process_eMerl_Data", "Process_BMS_Data", "Process_Develop"})
      EXPECT_EQ(std::count(missing.begin(), missing.end(), name), 0) << name;
  }
}

}  // namespace
}  // namespace mv::processing
