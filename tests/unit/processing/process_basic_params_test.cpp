/*
 * Tests how a log's multiplexed "Meta" rows and its event log become processing parameters in a
 * Type_Meta. Process_Basic_DataMeta reads Time/ID/Value rows built by meta_group and writes
 * converted entries into the meta. The ProcessEventlog fixture writes event-log lines under its
 * root; Process_LoadEventlog, Process_Eventlog_ExtractKeyValue and Process_Basic_Eventlog then
 * read them for the meta that meta_for supplies. Already stored values and the "is_first_create"
 * flag decide whether values found in the log replace those in the meta.
 */
#include <gtest/gtest.h>

#include "process_fixture.hpp"
#include "processing/process_basic.hpp"
#include "processing/process_eventlog.hpp"
#include "store/process_param.hpp"

namespace mv::processing {
namespace {

using test::kDate;
using test::make_group;

// Each id pairs with the value at the same index, so both vectors are given at equal length; every
// row gets time 1.0.
Type_Group meta_group(std::vector<double> ids, std::vector<std::string> values) {
  return make_group(
      {{"Time", std::vector<double>(ids.size(), 1.0)}, {"ID", std::move(ids)}, {"Value", std::move(values)}});
}

TEST(ProcessBasicDataMeta, StoredValuesWinUnlessTheLogIsProcessedTheFirstTime) {
  struct Case {
    const char* what;
    Value stored;  // null: not present
    bool first_create;
    Value want;
  };
  // Both rows carry id 9 ("device_name"): with nothing stored the first row "A" is taken, while a
  // first create takes the last row "B" even over a stored "OLD".
  const Case cases[] = {
      {"absent: first row of the id", {}, false, Value("A")},
      {"stored and not first: kept", Value("OLD"), false, Value("OLD")},
      {"stored but first create: last row", Value("OLD"), true, Value("B")},
      {"absent, first create: last row", {}, true, Value("B")},
  };
  for (const auto& c : cases) {
    Type_Data Data;
    Data.set("Meta", meta_group({9, 9}, {"A", "B"}));
    Type_Meta meta;
    // A null stored Value means the key is left out of the meta entirely, not set to null.
    if (!c.stored.is_null()) meta.set("device_name", c.stored);
    if (c.first_create) meta.set("is_first_create", true);
    Process_Basic_DataMeta(Data, meta);
    EXPECT_EQ(meta["device_name"], c.want) << c.what;
  }
}

TEST(ProcessBasicDataMeta, ConvertsTextValuesPerId) {
  Type_Data Data;
  // Ids: eventnum, log number (ignored), navigation flags (car + compass), mount roll in
  // radians, frame origin, accelerometer x scale, an id outside the table.
  Data.set("Meta",
           meta_group({1, 2, 16, 17, 20, 21, 22, 23, 99}, {"3", "7", "18", "0.5", "48.1", "11.5", "500", "1.01", "x"}));
  Type_Meta meta;
  Process_Basic_DataMeta(Data, meta);
  EXPECT_EQ(meta["eventnum"], Value(3));
  EXPECT_FALSE(meta.contains("lognum"));
  EXPECT_EQ(meta["vehicle_type_is_car"], Value(true));
  EXPECT_EQ(meta["nav_enable_compass"], Value(true));
  EXPECT_EQ(meta["vehicle_type_is_free"], Value(false));
  EXPECT_EQ(meta["nav_enable_sideslip"], Value(false));
  // The mount roll arrives in radians and is stored in degrees: 0.5 rad becomes 0.5 * RAD2DEG,
  // about 28.65.
  EXPECT_DOUBLE_EQ(meta["imu_mount_roll"].as_double(), 0.5 * RAD2DEG);
  // Ids 20, 21 and 22 fold into one three-element list; "500" becomes the double 500.0 although it
  // has no decimal point.
  EXPECT_EQ(meta["nav_frame_origin"], Value(List{Value(48.1), Value(11.5), Value(500.0)}));
  EXPECT_DOUBLE_EQ(meta["calib_accel_x_scale"].as_double(), 1.01);
}

class ProcessEventlog : public test::ProcessRoot {};

TEST_F(ProcessEventlog, LoadReturnsOneFlagPerTagOrPlainFalseWithoutEventData) {
  write_eventlog(1, {"[100] cfg.MOUNT_ROLL: 0.1", "[200] device.name: Bike"});
  Type_Data Data;
  // With a tag list the result holds one flag per requested tag in order, and only the requested
  // tags that exist are copied into Data.
  auto r = Process_LoadEventlog(Data, meta_for(1, 1), std::vector<std::string>{"device.name", "missing.key"}, true);
  ASSERT_TRUE(std::holds_alternative<std::vector<bool>>(r));
  EXPECT_EQ(std::get<std::vector<bool>>(r), (std::vector<bool>{true, false}));
  EXPECT_TRUE(Data.contains("device.name"));
  EXPECT_FALSE(Data.contains("cfg.MOUNT_ROLL"));

  // The second argument of meta_for selects the event log: none, number 5 (never written) and the
  // marker -1 all give a plain false and leave Data empty.
  for (const Type_Meta& m : {meta_for(1), meta_for(1, 5), meta_for(1, -1)}) {
    Type_Data none;
    auto r2 = Process_LoadEventlog(none, m, std::vector<std::string>{"device.name"}, true);
    ASSERT_TRUE(std::holds_alternative<bool>(r2));
    EXPECT_FALSE(std::get<bool>(r2));
    EXPECT_TRUE(none.empty());
  }
  // A damaged event-log file counts as no event log.
  touch(kDate + "/EventLog02.mat", "not a mat file");
  Type_Data damaged;
  EXPECT_FALSE(std::get<bool>(Process_LoadEventlog(damaged, meta_for(1, 2), std::nullopt, true)));
}

TEST_F(ProcessEventlog, ExtractKeyValueTakesTheFirstOrTheLastValue) {
  write_eventlog(1, {"[100] cfg.MOUNT_ROLL: 0.1", "[200] device.name: Bike", "[900] cfg.MOUNT_ROLL: 0.3"});
  const Type_Meta meta = meta_for(1, 1);
  // By default the earliest line of a key wins (0.1 at [100] rather than 0.3 at [900]); keys that
  // never occur are simply absent from the result.
  const Dict first = Process_Eventlog_ExtractKeyValue(meta, {"cfg.MOUNT_ROLL", "device.name", "nope"});
  EXPECT_EQ(first.at("cfg.MOUNT_ROLL"), Value(0.1));
  EXPECT_EQ(first.at("device.name"), Value("Bike"));
  EXPECT_FALSE(first.contains("nope"));
  const Dict last = Process_Eventlog_ExtractKeyValue(meta, {"cfg.MOUNT_ROLL"}, true);
  EXPECT_EQ(last.at("cfg.MOUNT_ROLL"), Value(0.3));
  // A meta naming no event log yields an empty dictionary rather than an error.
  EXPECT_TRUE(Process_Eventlog_ExtractKeyValue(meta_for(1), {"cfg.MOUNT_ROLL"}).empty());
}

TEST_F(ProcessEventlog, CfgWinsOverMemAndMountAnglesBecomeDegrees) {
  // Each cfg entry outranks the mem entry of the same key (roll 0.1, not 9.0; gyro x bias 0.5, not
  // 5), while a mem entry alone, as for the pitch, is still used.
  write_eventlog(
      1, {"[100] mem.MOUNT_ROLL: 9.0", "[100] cfg.MOUNT_ROLL: 0.1", "[100] mem.MOUNT_PITCH: 0.2",
          "[100] cfg.MOUNT_YAW: 0.3", "[100] mem.GX_BIAS: 5", "[100] cfg.GX_BIAS: 0.5", "[100] cfg.AX_CALIB_OFFSET: 1",
          "[100] cfg.AY_CALIB_OFFSET: 2", "[100] cfg.AZ_CALIB_OFFSET: 3", "[100] cfg.AX_CALIB_SCALE: 1.1",
          "[100] cfg.AY_CALIB_SCALE: 1.2", "[100] cfg.AZ_CALIB_SCALE: 1.3", "[100] cfg.vehicle_type_is_motorcycle: 1",
          "[100] cfg.track_gate_a_lat: 48.3", "[100] cfg.track_gate_a_lon: 11.6", "[100] cfg.track_gate_b_lat: 48.4"});
  Type_Data Data;
  Type_Meta meta = meta_for(1, 1);
  Process_Basic_Eventlog(Data, meta);
  EXPECT_TRUE(meta["imu_mount_set"].as_bool());
  EXPECT_DOUBLE_EQ(meta["imu_mount_roll"].as_double(), 0.1 * RAD2DEG);
  EXPECT_DOUBLE_EQ(meta["imu_mount_pitch"].as_double(), 0.2 * RAD2DEG);
  EXPECT_DOUBLE_EQ(meta["imu_mount_yaw"].as_double(), 0.3 * RAD2DEG);
  EXPECT_EQ(meta["calib_gyro_x_bias"], Value(0.5));
  EXPECT_FALSE(meta.contains("calib_gyro_set"));
  EXPECT_TRUE(meta["calib_accel_set"].as_bool());
  EXPECT_FALSE(meta.contains("calib_mag_set"));
  // Vehicle switches only on a first processing.
  EXPECT_FALSE(meta.contains("vehicle_type_is_motorcycle"));
  // Gate A has latitude and longitude: one map; gate B lacks its longitude: flat entries stay.
  EXPECT_EQ(meta["maneuver_gate_a"], Value(Dict{{"latitude", Value(48.3)}, {"longitude", Value(11.6)}}));
  EXPECT_FALSE(meta.contains("maneuver_gate_a_lat"));
  EXPECT_FALSE(meta.contains("maneuver_gate_b"));
  EXPECT_EQ(meta["maneuver_gate_b_lat"], Value(48.4));
  // The cut of the event log lies in the log's sub folder.
  EXPECT_EQ(meta["path_eventlog"].as_string(), store::getEventLogOut_Path(kDate, 1, 1, root));

  // Once the mounting is known the event log is not consulted for it again.
  meta.set("imu_mount_roll", 1.0);
  meta.set("is_first_create", true);
  Process_Basic_Eventlog(Data, meta);
  EXPECT_EQ(meta["imu_mount_roll"], Value(1.0));
  EXPECT_EQ(meta["vehicle_type_is_motorcycle"], Value(true));
}

TEST_F(ProcessEventlog, MissingEventlogMarkerAndNoEventlogLeaveParameters) {
  Type_Data Data;
  Type_Meta marked = meta_for(1, -1);
  Process_Basic_Eventlog(Data, marked);
  // The -1 marker adds no parameters at all, so the meta keeps exactly the size meta_for gave it.
  EXPECT_EQ(marked.size(), meta_for(1, -1).size());
  Type_Meta none = meta_for(1);
  Process_Basic_Eventlog(Data, none);
  EXPECT_FALSE(none.contains("eventnum"));
}

}  // namespace
}  // namespace mv::processing
