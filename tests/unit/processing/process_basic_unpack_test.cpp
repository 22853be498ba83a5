/*
 * Tests the steps that split multiplexed groups, whose rows are tagged by an ID trace, into one
 * group or column set per id. Process_Basic_UnpackGroups names each new group after a known id or
 * after the source group plus the id, and removes every source group it has split.
 * Process_Basic_Extract_NAV instead keeps Nav as one group resampled onto a single time base,
 * Process_Basic merges the MLX temperature sensors, and AnalyseModuleTiming turns module times
 * into seconds. The values helper reads one trace as doubles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/channel_ids.hpp"
#include "expect_arrays.hpp"
#include "process_fixture.hpp"
#include "processing/process_basic.hpp"

namespace mv::processing {
namespace {

using test::make_group;

// Dereferences both lookups directly, so callers pass only a group and trace that exist.
std::vector<double> values(const Type_Data& Data, std::string_view g, std::string_view t) {
  return Data.find(g)->find(t)->to_doubles();
}

TEST(ProcessBasicUnpack, UnknownIdsGetGroupNamesFromTheSourceGroupAndId) {
  Type_Data Data;
  // The two rows with id 25 (values 1 and 3) go to "Sensor_1X_25" without an ID trace; the known
  // temperature id takes its own name instead.
  Data.set("Sensor_1X", make_group({{"Time", std::vector<double>{0, 1, 2}},
                                    {"ID", std::vector<double>{25, data::TAG_SENSOR_ID_TEMPERATURE0, 25}},
                                    {"Value", std::vector<double>{1, 2, 3}}}));
  Data.set("Misc", make_group({{"Time", std::vector<double>{0, 1}},
                               {"ID", std::vector<double>{13, 13}},
                               {"Value", std::vector<double>{7, 8}}}));
  // These debug groups are keyed by "ModuleID": the unknown module 27 gives the suffix "_ID27", a
  // known module gives its name, here "_AGM".
  Data.set("DEBUG_MODULE_USAGE", make_group({{"Time", std::vector<double>{0}},
                                             {"ModuleID", std::vector<double>{27}},
                                             {"TimeDelta_ms", std::vector<double>{4}}}));
  Data.set("DEBUG_MODULE_DT", make_group({{"Time", std::vector<double>{0}},
                                          {"ModuleID", std::vector<double>{data::DEBUG_MODULE_ID_AGM}},
                                          {"TimeDelta_ms", std::vector<double>{4}}}));
  // Quadro is not split into groups; each id gains its own axis columns inside it, so id 7's
  // ValueY becomes "Quadro_ID_7_y".
  Data.set("Quadro", make_group({{"Time", std::vector<double>{0, 1}},
                                 {"ID", std::vector<double>{7, 7}},
                                 {"ValueX", std::vector<double>{1, 2}},
                                 {"ValueY", std::vector<double>{3, 4}},
                                 {"ValueZ", std::vector<double>{5, 6}}}));
  Type_Meta meta;
  Process_Basic_UnpackGroups(Data, meta);

  EXPECT_EQ(values(Data, "Sensor_1X_25", "Value"), (std::vector<double>{1, 3}));
  EXPECT_FALSE(Data.find("Sensor_1X_25")->contains("ID"));
  EXPECT_EQ(values(Data, "Temperature0", "Value"), (std::vector<double>{2}));
  EXPECT_EQ(values(Data, "Misc_13", "Value"), (std::vector<double>{7, 8}));
  EXPECT_TRUE(Data.contains("DEBUG_MODULE_USAGE_ID27"));
  EXPECT_TRUE(Data.contains("DEBUG_MODULE_DT_AGM"));
  EXPECT_EQ(values(Data, "Quadro", "Quadro_ID_7_y"), (std::vector<double>{3, 4}));
  // Quadro is missing from this list because it stays in place.
  for (const char* gone : {"Sensor_1X", "Misc", "DEBUG_MODULE_USAGE", "DEBUG_MODULE_DT"})
    EXPECT_FALSE(Data.contains(gone)) << gone;
}

TEST(ProcessBasicUnpack, MultiValueGroupsRenameTheirValuesAndDebugVStays) {
  Type_Data Data;
  // The known two-value id renames Value1 and Value2 to Temperature and Humidity in "TempHumid";
  // the unknown id 9 keeps the generic Value1 name.
  Data.set("Sensor_2X", make_group({{"Time", std::vector<double>{0, 1}},
                                    {"ID", std::vector<double>{data::TAG_SENSOR_2X_ID_TEMPHUMIP0, 9}},
                                    {"Value1", std::vector<double>{20, 1}},
                                    {"Value2", std::vector<double>{55, 2}}}));
  Data.set("DEBUG_V", make_group({{"Time", std::vector<double>{0, 1, 2}},
                                  {"ID", std::vector<double>{'p', 'a', 0}},
                                  {"Value", std::vector<double>{1, 2, 3}}}));
  Type_Meta meta;
  Process_Basic_UnpackGroups(Data, meta);
  EXPECT_EQ(values(Data, "TempHumid", "Temperature"), (std::vector<double>{20}));
  EXPECT_EQ(values(Data, "TempHumid", "Humidity"), (std::vector<double>{55}));
  EXPECT_EQ(values(Data, "Sensor_2X_9", "Value1"), (std::vector<double>{1}));
  EXPECT_FALSE(Data.contains("Sensor_2X"));
  EXPECT_TRUE(Data.contains("DEBUG_V"));
  EXPECT_TRUE(Data.contains("DEBUG_V_Position_Accuracy"));
  EXPECT_TRUE(Data.contains("DEBUG_V_a"));
  // A control code never becomes part of a group name.
  EXPECT_TRUE(Data.contains("DEBUG_V_0"));
}

// Without an "ID" trace there is nothing to split on, so the group and its values come through
// unchanged.
TEST(ProcessBasicUnpack, GroupWithoutItsIdTraceIsKept) {
  Type_Data Data;
  Data.set("Misc", make_group({{"Time", std::vector<double>{0}}, {"Value", std::vector<double>{1}}}));
  Type_Meta meta;
  Process_Basic_UnpackGroups(Data, meta);
  ASSERT_TRUE(Data.contains("Misc"));
  EXPECT_EQ(values(Data, "Misc", "Value"), (std::vector<double>{1}));
}

TEST(ProcessBasicUnpack, NavBecomesOneWideGroupAndDropsUnknownIds) {
  const double a_bod = data::TAG_NAV_ID_A_BOD;
  const double g_bod = data::TAG_NAV_ID_G_BOD;
  Type_Data Data;
  // The times are out of order and two rows share 0.4, so the base becomes the sorted, distinct
  // times {0.0, 0.1, 0.3, 0.4}, including 0.3 from the dropped id 999.
  Data.set("Nav", make_group({{"Time", std::vector<double>{0.1, 0.0, 0.3, 0.4, 0.4}},
                              {"ID", std::vector<double>{g_bod, a_bod, 999, a_bod, g_bod}},
                              {"ValueX", std::vector<double>{10, 1, 100, 2, 20}},
                              {"ValueY", std::vector<double>{0, 0, 0, 0, 0}},
                              {"ValueZ", std::vector<double>{0, 0, 0, 0, 0}}}));
  Type_Meta meta;
  Process_Basic_Extract_NAV(Data, meta);
  const Type_Group& nav = *Data.find("Nav");
  // The base holds every time of the old group, also those of dropped ids.
  EXPECT_EQ(nav.find("Time")->to_doubles(), (std::vector<double>{0.0, 0.1, 0.3, 0.4}));
  EXPECT_FALSE(nav.contains("ID"));
  // Nearest value of each id at every time of the base.
  EXPECT_EQ(values(Data, "Nav", "a_bod_x"), (std::vector<double>{1, 1, 2, 2}));
  // g_bod is sampled at 0.1 (10) and 0.4 (20): at 0.0 the nearest is 0.1, giving 10, and at 0.3 it
  // is 0.4, giving 20.
  EXPECT_EQ(values(Data, "Nav", "g_bod_x"), (std::vector<double>{10, 10, 20, 20}));
  for (const auto& name : nav.keys()) EXPECT_EQ(name.find("999"), std::string::npos) << name;
  EXPECT_EQ(nav.size(), 7u);  // Time + 2 ids x 3 axes
}

TEST(ProcessBasic, MlxSensorsMergeOntoTheFirstSensorsTime) {
  Type_Data Data;
  // Sensors 0 and 1 alternate every 0.5 s; the merged group keeps sensor 0's times {0, 1}, and its
  // values become "Temp_Obj_0".
  Data.set("MLX_Temp", make_group({{"Time", std::vector<double>{0, 0.5, 1, 1.5}},
                                   {"SensorID", std::vector<double>{0, 1, 0, 1}},
                                   {"Temp_Obj", std::vector<double>{10, 20, 30, 40}}}));
  Type_Meta meta;
  Process_Basic(Data, meta);
  const Type_Group& g = *Data.find("MLX_Temp");
  EXPECT_EQ(g.find("Time")->to_doubles(), (std::vector<double>{0, 1}));
  EXPECT_EQ(g.find("Temp_Obj_0")->to_doubles(), (std::vector<double>{10, 30}));
  ASSERT_TRUE(g.contains("Temp_Obj_1"));

  // The motorcycle step takes sensors 0 and 1 as left and right rear temperatures.
  Process_MLX_Motorcycle(Data, meta);
  const Type_Group& tire = *Data.find("Temp_Tire");
  EXPECT_TRUE(tire.contains("Temp_Rear_Left"));
  EXPECT_TRUE(tire.contains("Temp_Rear_Right"));
  // Only two sensors exist, so no centre temperature is produced.
  EXPECT_FALSE(tire.contains("Temp_Rear_Center"));
}

TEST(ProcessBasic, ModuleTimingAddsLoopTimeAndRunningSumsInSeconds) {
  Type_Data Data;
  // The DT_ columns are in milliseconds and are divided by 1000; each T_ column is the running sum
  // of its DT_ column.
  Data.set("DEBUG_W0", make_group({{"Time", std::vector<double>{0, 1, 2}},
                                   {"DT_GPS", std::vector<double>{1, 2, 3}},
                                   {"DT_AGM", std::vector<double>{10, 20, 30}}}));
  AnalyseModuleTiming(Data);
  const Type_Group& g = *Data.find("DEBUG_W0");
  mv::test::expect_same(g.find("DT_GPS")->to_doubles(), {0.001, 0.002, 0.003}, "DT_GPS");
  mv::test::expect_same(g.find("T_GPS")->to_doubles(), {0.001, 0.003, 0.006}, "T_GPS");
  mv::test::expect_same(g.find("T_AGM")->to_doubles(), {0.01, 0.03, 0.06}, "T_AGM");
  // The loop time adds the module times of each row: 1 + 10 = 11 ms becomes 0.011 s.
  mv::test::expect_same(g.find("DT_Loop")->to_doubles(), {0.011, 0.022, 0.033}, "DT_Loop");
}

TEST(ProcessBasic, LogWithoutMultiplexedGroupsIsUnchanged) {
  Type_Data Data;
  Data.set("GPS_Speed", make_group({{"Time", std::vector<double>{0, 1}}, {"Velocity", std::vector<double>{1, 2}}}));
  const Type_Data before = Data;
  Type_Meta meta;
  // With no multiplexed group the whole step must leave the groups, their values and the meta
  // untouched.
  Process_Basic(Data, meta);
  ASSERT_EQ(Data.keys(), before.keys());
  EXPECT_EQ(*Data.find("GPS_Speed")->find("Velocity"), *before.find("GPS_Speed")->find("Velocity"));
  EXPECT_TRUE(meta.empty());
}

}  // namespace
}  // namespace mv::processing
