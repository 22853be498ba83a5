/*
 * Tests Process_DateNum, which loads the converted logs of a date under the fixture's root, runs a
 * list of steps on each and writes the processed file, the step log and the stored parameters into
 * the log's sub folder. It also tests the tolerant and strict step runners, ProcessMain's fixed
 * order and the named configurations. small_log builds a minimal log whose Meta row 9 names the
 * device, and stored_params reads back the parameter file. The runner tests register steps that
 * record into g_calls, which must point at a live vector while a table runs and is reset to null
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/json.hpp"
#include "process_fixture.hpp"
#include "processing/process_driver.hpp"
#include "store/process_param.hpp"
#include "unit/data/log_capture.hpp"

namespace mv::processing {
namespace {

namespace fs = std::filesystem;
using test::kDate;
using test::make_group;

// A small converted log: speed and a "Meta" group naming the device.
Type_Data small_log(const std::string& device_name) {
  Type_Data Data;
  Data.set("GPS_Speed",
           make_group({{"Time", std::vector<double>{0, 1, 2}}, {"Velocity", std::vector<double>{1, 2, 3}}}));
  Data.set("Meta", make_group({{"Time", std::vector<double>{0}},
                               {"ID", std::vector<double>{9}},
                               {"Value", std::vector<std::string>{device_name}}}));
  return Data;
}

// Two steps are enough for Meta to become stored parameters and for a processed file to be
// written.
const StepList kBasic = {"Process_Basic", "Process_Misc"};

class ProcessDriver : public test::ProcessRoot {
 protected:
  Dict stored_params(std::int64_t lognum) {
    // The parameter file is looked up without an event-log argument and must hold a JSON object.
    return json_load_file(store::ProcessParam_Path(kDate, lognum, std::nullopt, root)).as_dict();
  }
};

TEST_F(ProcessDriver, ListOfLogsGivesOneResultEachWithNothingForMissingOrDamagedLogs) {
  write_log(1, small_log("A"));
  write_log(3, small_log("C"));
  touch(kDate + "/LOG02.mat", "damaged");
  OutputCapture cap;
  // The result has one entry per requested number in the same order: the damaged log 2 and the
  // missing log 4 give empty entries, and each failure is reported on the output.
  const auto res = Process_DateNum(kDate, std::vector<std::int64_t>{1, 2, 3, 4}, kBasic, {}, root);
  cap.finish();
  ASSERT_EQ(res.size(), 4u);
  EXPECT_EQ(res[0], store::getLogfilepath_Processed(kDate, 1, "mat", "out", false, root));
  EXPECT_FALSE(res[1]);
  EXPECT_TRUE(res[2]);
  EXPECT_FALSE(res[3]);
  EXPECT_NE(cap.out.find("file load failed"), std::string::npos);
  EXPECT_NE(cap.out.find("LOG04.mat not found"), std::string::npos);
  // Nothing is written for the logs that failed.
  EXPECT_FALSE(fs::exists(store::getLogfileSubfolder(kDate, 2, root)));
  EXPECT_FALSE(fs::exists(store::getLogfileSubfolder(kDate, 4, root)));

  const fs::path sub = store::getLogfileSubfolder(kDate, 1, root);
  // No step failed, so the step log is an empty object.
  EXPECT_EQ(json_load_file(sub / "Process_Log.json"), Value(Dict{}));
  const Type_Data out = store::load_mat(*res[0]);
  EXPECT_TRUE(out.contains("GPS_Speed"));
  // The device name comes from the Meta row with id 9 of the converted log.
  EXPECT_EQ(stored_params(1).at("device_name"), Value("A"));
}

TEST_F(ProcessDriver, OldGroupNamesAreRepairedBeforeTheSteps) {
  Type_Data old = small_log("A");
  // "Gyroskop" is an older group name; it is renamed before any step runs, so the output holds
  // only "Gyroscope".
  old.set("Gyroskop", make_group({{"Time", std::vector<double>{0, 1}}, {"x", std::vector<double>{1, 2}}}));
  write_log(1, std::move(old));
  OutputCapture cap;
  const auto out = Process_DateNum(kDate, 1, kBasic, {}, root);
  cap.finish();
  ASSERT_TRUE(out);
  const Type_Data processed = store::load_mat(*out);
  EXPECT_TRUE(processed.contains("Gyroscope"));
  EXPECT_FALSE(processed.contains("Gyroskop"));
}

TEST_F(ProcessDriver, MetaInWinsAndIsStoredWhenPersisted) {
  write_log(1, Type_Data(small_log("A")));
  Type_Meta stored;
  stored.set("comment", "stored");
  stored.set("vehicle_name", "BMW_GS");
  store::ProcessParam_Store(stored, kDate, 1, std::nullopt, root);
  Type_Meta meta_in;
  meta_in.set("comment", "given");
  meta_in.set("silent", true);  // a working key: used for the run, never stored
  OutputCapture cap;
  ASSERT_TRUE(Process_DateNum(kDate, 1, kBasic, meta_in, root));
  cap.finish();
  const Dict p = stored_params(1);
  // A value passed in as meta_in overrides the stored one, and a stored key it does not mention is
  // kept.
  EXPECT_EQ(p.at("comment"), Value("given"));
  EXPECT_EQ(p.at("vehicle_name"), Value("BMW_GS"));
  EXPECT_FALSE(p.contains("silent"));
  EXPECT_EQ(cap.out.find("is_first_create"), std::string::npos);  // a parameter file existed
}

TEST_F(ProcessDriver, FirstRunTakesEmbeddedValuesLaterRunsKeepThem) {
  // The first run takes the device name from the log and does not persist the first-create flag
  // itself.
  write_log(1, small_log("First"));
  OutputCapture cap;
  ASSERT_TRUE(Process_DateNum(kDate, 1, kBasic, {}, root));
  EXPECT_EQ(stored_params(1).at("device_name"), Value("First"));
  EXPECT_FALSE(stored_params(1).contains("is_first_create"));

  write_log(1, small_log("Second"));
  // The log now says "Second", but a parameter file exists, so the stored "First" is kept.
  ASSERT_TRUE(Process_DateNum(kDate, 1, kBasic, {}, root));
  EXPECT_EQ(stored_params(1).at("device_name"), Value("First"));
}

TEST_F(ProcessDriver, LogWithDamagedMetaOrMissingEventlogStillProcesses) {
  Type_Data Data = small_log("A");
  // "ID" as text, a Meta row naming an event log that does not exist.
  Data.set("Meta", make_group({{"Time", std::vector<double>{0, 0}},
                               {"ID", std::vector<std::string>{"x", "y"}},
                               {"Value", std::vector<double>{1, 2}}}));
  Data.set("Meta2", make_group({{"Time", std::vector<double>{0}}}));
  write_log(1, Data);
  write_log(2, [] {
    Type_Data d = small_log("B");
    d.set("Meta", make_group({{"Time", std::vector<double>{0}},
                              {"ID", std::vector<double>{1}},
                              {"Value", std::vector<std::string>{"7"}}}));  // event log 7: missing
    return d;
  }());
  OutputCapture cap;
  // A null step list selects the default order, which runs through ProcessMain.
  const auto res = Process_DateNum(kDate, std::vector<std::int64_t>{1, 2}, std::nullopt, {}, root);
  cap.finish();
  EXPECT_TRUE(res[0]);
  EXPECT_TRUE(res[1]);
  EXPECT_EQ(stored_params(2).at("eventnum"), Value(7));
  // The default order without a list runs ProcessMain with its timer labels.
  EXPECT_NE(cap.out.find("ProcessMain - Basic Data"), std::string::npos);
  EXPECT_NE(cap.out.find("ProcessMain - Process_Cleanup"), std::string::npos);
}

// Steps for the runner tests.
std::vector<std::string>* g_calls = nullptr;
// Each step appends its name to g_calls, so the order of appends shows which steps ran.
void step_record_a(Type_Data&, Type_Meta&) { g_calls->push_back("A"); }
void step_throw(Type_Data&, Type_Meta&) {
  g_calls->push_back("Throw");
  throw std::runtime_error("sensor table broken");
}
void step_record_c(Type_Data&, Type_Meta& meta) {
  g_calls->push_back("C");
  meta.set("c_ran", true);
}

TEST(ProcessRunSteps, TolerantRunnerLogsAFailingStepAndRunsTheNext) {
  std::vector<std::string> calls;
  g_calls = &calls;
  ProcessStepTable t;
  t.add("A", &step_record_a);
  t.add("Throw", &step_throw);
  t.add("C", &step_record_c);
  Type_Data Data;
  Type_Meta meta;
  std::vector<std::pair<double, std::string>> progress;
  OutputCapture cap;
  // "Missing" is not in the table: it is skipped and logged, while "Throw" is logged, returned as
  // failed, and C still runs.
  const StepList failed = Process_RunSteps_Tolerant(
      Data, meta, {"A", "Throw", "Missing", "C"}, [&](double f, const std::string& s) { progress.emplace_back(f, s); },
      t);
  cap.finish();
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "Throw", "C"}));
  EXPECT_EQ(failed, (StepList{"Throw"}));
  EXPECT_TRUE(meta["c_ran"].as_bool());
  EXPECT_NE(cap.log.find("Throw"), std::string::npos);
  EXPECT_NE(cap.log.find("sensor table broken"), std::string::npos);
  EXPECT_NE(cap.log.find("skipped: Missing"), std::string::npos);
  ASSERT_EQ(progress.size(), 4u);
  // Progress is reported before each of the four names, including the skipped one, as index over
  // count: C is fourth, so 3 / 4 = 0.75.
  EXPECT_EQ(progress.back(), (std::pair<double, std::string>{0.75, "C"}));

  // The strict runner lets the failure reach the caller.
  calls.clear();
  OutputCapture cap2;
  // The strict runner stops at the exception, so C never runs.
  EXPECT_THROW(Process_RunSteps(Data, meta, {"A", "Throw", "C"}, t), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "Throw"}));
  // Reset so that no later code appends through a pointer to this test's vector.
  g_calls = nullptr;
}

void rec_basic(Type_Data&, Type_Meta&) { g_calls->push_back("Process_Basic"); }
void rec_mlx(Type_Data&, Type_Meta&) { g_calls->push_back("Process_MLX_Motorcycle"); }
void rec_debug(Type_Data&, Type_Meta&) { g_calls->push_back("Process_Debug"); }
void rec_cleanup(Type_Data&, Type_Meta&) { g_calls->push_back("Process_Cleanup"); }

TEST(ProcessRunSteps, ProcessMainRunsItsFixedOrderAndNamesMissingSteps) {
  std::vector<std::string> calls;
  g_calls = &calls;
  ProcessStepTable t;
  t.add("Process_Cleanup", &rec_cleanup);
  t.add("Process_Debug", &rec_debug);
  t.add("Process_MLX_Motorcycle", &rec_mlx);
  t.add("Process_Basic", &rec_basic);
  Type_Data Data;
  Type_Meta meta;
  OutputCapture cap;
  // Only four of ProcessMain's steps are registered; they run in its fixed order whatever the
  // order of registration, and the missing ones are named in the log as one comma-separated list.
  ProcessMain(Data, meta, t);
  cap.finish();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"Process_Basic", "Process_MLX_Motorcycle", "Process_Debug", "Process_Cleanup"}));
  EXPECT_NE(cap.log.find("Process_Misc, Process_GPS_Pre"), std::string::npos);
  const auto pre = cap.out.find("ProcessMain - Process_Baro_Pre");
  ASSERT_NE(pre, std::string::npos);
  const auto pre_all = cap.out.find("ProcessMain - Pre");
  ASSERT_NE(pre_all, std::string::npos);
  // The timer label of the single barometer step comes before the label that closes the whole
  // pre-processing block.
  EXPECT_GT(pre_all, pre);
  EXPECT_LT(cap.out.find("ProcessMain - start"), cap.out.find("ProcessMain - Basic Data"));
  g_calls = nullptr;
}

TEST(ProcessConfigs, NamedConfigurationsKeepTheirOrder) {
  EXPECT_EQ(PROCESS_CFG_BASIC.size(), 8u);
  EXPECT_EQ(PROCESS_CFG_DEFAULT.back(), "Process_Cleanup");
  EXPECT_EQ(PROCESS_CFG_DEVELOP[10], "Process_Develop");
  EXPECT_EQ(PROCESS_CFG_DRIVE[9], "Process_Nav");
  EXPECT_EQ(PROCESS_CFG_DRIVE.back(), "Process_Debug");
  EXPECT_EQ(PROCESS_CFG_MASTER_NAV.back(), "Process_Plot_Basic");
  // The lookup returns the address of the named list itself, and a name with no configuration,
  // such as "nav", gives nullptr.
  EXPECT_EQ(process_config_byName("master_nav"), &PROCESS_CFG_MASTER_NAV);
  EXPECT_EQ(process_config_byName("nav"), nullptr);
}

}  // namespace
}  // namespace mv::processing
