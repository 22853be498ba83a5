// The logfile service on a small logfiles root: each instance answers only its own client,
// chart data as float32 arrays, values with null for non-numbers, statistics, the data
// structure, conversion and processing, its state report, and commands with parameters of the
// wrong kind (an error result or no answer, never a stopped service).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "core/paths.hpp"
#include "core/topic_helpers.hpp"
#include "samplegen.hpp"
#include "service_test_util.hpp"
#include "services/logfile_service.hpp"
#include "store/datafile.hpp"
#include "value_print.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;
using data::Type_Trace;
using test::command;
using test::result_of;
using test::Tap;

// The name of the day directory under the logfiles root.
constexpr const char* DAY = "2024-06-01";

class LogfileService : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory name includes the process id and the test name, so concurrent runs and
    // separate tests use separate directories. Anything left from an earlier run is removed first.
    base = fs::temp_directory_path() / fmt::format("mv_logfile_svc_{}_{}", ::getpid(), info->name());
    fs::remove_all(base);
    root = (base / "root").string();
    fs::create_directories(fs::path(root) / DAY / "LOG02");
    // LOG01: converted only. G: 5000 samples over 50 s; H: a missing value at 1 s.
    data::Type_Data d;
    std::vector<double> t(5000), y(5000);
    // Each step is 0.01 s and y equals the index, so y is 100·Time and the last time is 49.99.
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = 0.01 * static_cast<double>(i), y[i] = static_cast<double>(i);
    d["G"].set("Time", Type_Trace(std::move(t)));
    d["G"].set("y", Type_Trace(std::move(y)));
    d["H"].set("Time", Type_Trace(std::vector<double>{0, 1, 2}));
    // The NaN at 1 s comes back from rqst_values as null.
    d["H"].set("v", Type_Trace(std::vector<double>{1.5, NAN, 3.5}));
    d["H"].set("txt", Type_Trace(std::vector<std::string>{"a", "b", "c"}));
    store::store_mat(d, (fs::path(root) / DAY / "LOG01.mat").string());
    // LOG02: processed only.
    data::Type_Data p;
    p["P"].set("Time", Type_Trace(std::vector<double>{0, 1}));
    p["P"].set("z", Type_Trace(std::vector<double>{4, 5}));
    store::store_mat(p, (fs::path(root) / DAY / "LOG02" / "LOG02_out.mat").string());
    // The global logfiles root is saved and then pointed at the temporary root. TearDown restores
    // it.
    saved_root = PATH().DIR_LOGFILES;
    PATH().DIR_LOGFILES = root;
  }
  void TearDown() override {
    // The services are stopped, joined and destroyed before the global root is restored and the
    // files are deleted.
    stop.set();
    for (auto& s : services) EXPECT_TRUE(s->join_for(std::chrono::seconds(5)));
    services.clear();
    PATH().DIR_LOGFILES = saved_root;
    fs::remove_all(base);
  }

  ThreadModule_Logfile& start(Value target, const std::string& name) {
    services.push_back(std::make_unique<ThreadModule_Logfile>(db, stop, std::move(target), name));
    services.back()->start();
    EXPECT_TRUE(test::wait_until([&] { return db.is_subscribed(name); }));
    return *services.back();
  }
  // Commands come from client "A" unless the caller passes another client.
  void send(const std::string& cmd, std::int64_t id, Dict params = {}, const Value& client = Value("A")) {
    db.publish("web_server", command("logfile", cmd, id, std::move(params), client));
  }
  // The final result of request id (a "delay" does not count), or null after the wait.
  Value result(std::int64_t id, int ms = 3000) {
    auto m = tap.wait(
        [&](const Value& v) {
          // A "delay" result is an intermediate answer, so the wait goes on until the final one.
          return result_of("logfile", id)(v) && v["logfile"]["result"].get_string("result") != "delay";
        },
        ms);
    return m ? (*m)["logfile"]["result"] : Value();
  }
  std::vector<Value> results(std::int64_t id, int ms) { return tap.all(result_of("logfile", id), ms); }
  // Selects log 1 of DAY for client A and requires an "ok" result.
  void select_log1(std::int64_t id = 1) {
    send("select_logfile", id, {{"datestring", DAY}, {"lognum", 1}});
    ASSERT_EQ(result(id).get_string("result"), "ok");
  }

  fs::path base;
  std::string root, saved_root;
  DataBroadcaster db;
  StopEvent stop;
  Tap tap{db, "tap", {"logfile", "state"}};
  std::vector<std::unique_ptr<ThreadModule_Logfile>> services;
};

// Requires an F32 array and copies its values. For anything else it returns an empty vector, so
// size checks still run.
std::vector<float> floats(const Value& v) {
  EXPECT_TRUE(v.is_array()) << repr(v);
  if (!v.is_array()) return {};
  EXPECT_EQ(v.as_array().type, ElemType::F32);
  auto s = v.as_array().view<float>();
  return {s.begin(), s.end()};
}

TEST_F(LogfileService, EachInstanceAnswersOnlyItsOwnClient) {
  start("A", "logfile_0");
  start("B", "logfile_1");
  send("select_logfile", 1, {{"datestring", DAY}, {"lognum", 1}}, "B");
  auto answers = results(1, 400);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["client_id"], Value("B"));
  // A's instance has nothing selected, B's has: only B answers B's chart request.
  send("rqst_stats", 2, {{"group", "G"}, {"trace", "y"}}, "B");
  EXPECT_EQ(result(2).get_string("result"), "ok");
  // Without a client id (a command from inside the program) neither answers.
  send("select_logfile", 3, {{"datestring", DAY}, {"lognum", 1}}, Value());
  EXPECT_TRUE(results(3, 400).empty());

  // The single-client instance serves everybody, with or without a client id.
  start(Value(), "logfile");
  send("select_logfile", 4, {{"datestring", DAY}, {"lognum", 1}}, "C");
  send("select_logfile", 5, {{"datestring", DAY}, {"lognum", 1}}, Value());
  EXPECT_EQ(result(4).get_string("result"), "ok");
  EXPECT_EQ(result(5).get_string("result"), "ok");
  // Exactly one answer for id 4: the per-client instances for A and B do not answer client C.
  EXPECT_EQ(results(4, 200).size(), 1u);
}

TEST_F(LogfileService, SelectChartValuesStatsAndStructure) {
  start("A", "logfile_0");
  // Nothing is answered before a log is selected; "ping" never.
  send("rqst_data_plot", 1, {{"group", "G"}, {"trace_y", "y"}, {"sample_count", 500}});
  send("ping", 2);
  // A wait of 0 checks only the messages already received.
  EXPECT_TRUE(results(1, 300).empty());
  EXPECT_TRUE(results(2, 0).empty());

  // Log 9 does not exist. Its error carries no content.
  send("select_logfile", 3, {{"datestring", DAY}, {"lognum", 9}});
  Value r = result(3);
  EXPECT_EQ(r.get_string("result"), "error");
  EXPECT_FALSE(r.has("content"));

  send("select_logfile", 4, {{"datestring", DAY}, {"lognum", 1}, {"path_logfiles", root}});
  r = result(4);
  ASSERT_EQ(r.get_string("result"), "ok") << repr(r);
  EXPECT_EQ(r["content"]["lognum"], Value(1));
  EXPECT_EQ(r["content"]["is_converted"], Value(true));
  EXPECT_EQ(r["content"]["is_processed"], Value(false));

  // The 5000 samples are reduced to 500. x still spans 0 to 49.99, and y ≈ 100·x holds in the
  // middle.
  send("rqst_data_plot", 5, {{"group", "G"}, {"trace_y", "y"}, {"sample_count", 500}});
  r = result(5);
  ASSERT_EQ(r.get_string("result"), "ok") << repr(r);
  auto x = floats(r["content"]["values_x"]), y = floats(r["content"]["values_y"]);
  ASSERT_EQ(x.size(), 500u);
  ASSERT_EQ(y.size(), 500u);
  EXPECT_FLOAT_EQ(x.front(), 0.0f);
  EXPECT_FLOAT_EQ(x.back(), 49.99f);
  EXPECT_NEAR(y[250], 100.0f * x[250], 1e-2);

  // A list of y traces gives a list of arrays; a window cuts before the reduction.
  send("rqst_data_plot", 6,
       {{"group", "G"}, {"trace_y", List{"y", "y"}}, {"t_start", 10.0}, {"t_end", 20}, {"sample_count", 100}});
  r = result(6)["content"];
  ASSERT_TRUE(r["values_y"].is_list());
  ASSERT_EQ(r["values_y"].as_list().size(), 2u);
  x = floats(r["values_x"]);
  ASSERT_EQ(x.size(), 100u);
  EXPECT_FLOAT_EQ(x.front(), 10.0f);
  EXPECT_FLOAT_EQ(x.back(), 20.0f);

  // A missing trace: nothing to deliver.
  send("rqst_data_plot", 7, {{"group", "G"}, {"trace_y", "nope"}, {"sample_count", 500}});
  r = result(7);
  EXPECT_EQ(r.get_string("result"), "ok");
  EXPECT_TRUE(floats(r["content"]["values_x"]).empty());

  // The samples at times 0, 1 and 2 are returned as they are. The NaN becomes null.
  send("rqst_values", 8, {{"group", "H"}, {"trace", "v"}, {"values_x", List{0, 1, 2}}});
  r = result(8)["content"];
  EXPECT_EQ(r["values_x"], Value(List{0, 1, 2}));
  EXPECT_EQ(r["values_y"], Value(List{1.5, Value(), 3.5}));
  // A missing group, trace or time trace, and a text trace (no interpolation): error, no content.
  for (auto [id, group, trace, trace_x] : {std::tuple{9, "H", "txt", "Time"}, std::tuple{10, "H", "missing", "Time"},
                                           std::tuple{11, "X", "v", "Time"}, std::tuple{12, "H", "v", "missing"}}) {
    send("rqst_values", id, {{"group", group}, {"trace", trace}, {"values_x", List{0}}, {"trace_x", trace_x}});
    r = result(id);
    EXPECT_EQ(r.get_string("result"), "error") << id;
    EXPECT_FALSE(r.has("content")) << id;
  }

  // y runs from 0 to 4999 over 5000 samples.
  send("rqst_stats", 13, {{"group", "G"}, {"trace", "y"}});
  r = result(13)["content"];
  EXPECT_EQ(r["datestring"], Value(DAY));
  EXPECT_EQ(r["lognum"], Value(1));
  EXPECT_EQ(r["trace"], Value("y"));
  EXPECT_EQ(r["max"], Value(4999.0));
  EXPECT_EQ(r["min"], Value(0.0));
  EXPECT_EQ(r["len"], Value(5000));
  // For a missing trace, the content holds only the fields that name the request.
  send("rqst_stats", 14, {{"group", "G"}, {"trace", "missing"}});
  EXPECT_EQ(result(14)["content"],
            Value(Dict{{"datestring", DAY}, {"lognum", 1}, {"group", "G"}, {"trace", "missing"}}));

  send("list_logfile_data", 15);
  r = result(15);
  EXPECT_EQ(r["content"]["logdata"], Value(Dict{{"G", List{"Time", "y"}}, {"H", List{"Time", "v", "txt"}}}));
  // Listing also publishes a separate message with a logdata key and a client_id.
  EXPECT_TRUE(
      tap.wait([](const Value& m) { return m.has("logfile") && m["logfile"].has("logdata") && m.has("client_id"); }));
  send("rqst_file_info", 16);
  EXPECT_EQ(result(16)["content"]["file_info"]["lognum"], Value(1));

  // A log with only its processed file: selectable, but the converted data set is missing.
  send("select_logfile", 17, {{"datestring", DAY}, {"lognum", 2}});
  EXPECT_EQ(result(17).get_string("result"), "ok");
  send("list_logfile_data", 18);
  EXPECT_EQ(result(18)["content"], Value(Dict{{"error_msg", "No LogData found"}}));
  send("rqst_data_plot", 19, {{"group", "P"}, {"trace_y", "z"}});
  EXPECT_EQ(result(19)["content"], Value(Dict{{"error_msg", "No LogData found"}}));
  send("list_logfile_data", 20, {{"use_processed", true}});
  EXPECT_EQ(result(20)["content"]["logdata"], Value(Dict{{"P", List{"Time", "z"}}}));
}

// Parameters of the wrong kind are answered with an error (or, for a log that is not there,
// an error without content); the service goes on serving.
TEST_F(LogfileService, WrongParametersGetAnErrorAndTheServiceGoesOn) {
  start("A", "logfile_0");
  std::int64_t id = 100;
  struct Case {
    const char* cmd;
    Dict params;
    const char* expect;  // result value
  };
  // Each case must be refused: a numeric date, a string, negative, fractional or huge lognum, a
  // missing lognum, a date with "..", a slash or an embedded NUL (the length 12 keeps "\0x"), and
  // a list as path_logfiles.
  const std::vector<Case> before_select = {
      {"select_logfile", {{"datestring", 5}, {"lognum", 1}}, "error"},
      {"select_logfile", {{"datestring", DAY}, {"lognum", "1"}}, "error"},
      {"select_logfile", {{"datestring", DAY}, {"lognum", -1}}, "error"},
      {"select_logfile", {{"datestring", DAY}, {"lognum", 1.5}}, "error"},
      {"select_logfile", {{"datestring", DAY}, {"lognum", 1e300}}, "error"},
      {"select_logfile", {{"datestring", DAY}}, "error"},
      {"select_logfile", {{"datestring", "../2024-06-01"}, {"lognum", 1}}, "error"},
      {"select_logfile", {{"datestring", "2024/06/01"}, {"lognum", 1}}, "error"},
      {"select_logfile", {{"datestring", std::string("2024-06-01\0x", 12)}, {"lognum", 1}}, "error"},
      {"select_logfile", {{"datestring", DAY}, {"lognum", 1}, {"path_logfiles", List{}}}, "error"},
  };
  for (const Case& c : before_select) {
    send(c.cmd, ++id, c.params);
    EXPECT_EQ(result(id).get_string("result"), c.expect) << c.cmd << " " << repr(Value(c.params));
  }

  select_log1();
  // The 200000 times run from 0 to 19.9999, inside G's 0 to 49.99.
  std::vector<double> many(200000);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = 1e-4 * static_cast<double>(i);
  List many_list(many.begin(), many.end());
  // Parameters of the wrong type give "error". Counts of 2^50 or 0, a negative or tiny spacing,
  // and a reversed window give "ok" with an empty answer.
  const std::vector<Case> selected = {
      {"rqst_data_plot", {{"group", 7}, {"trace_y", "y"}}, "error"},
      {"rqst_data_plot", {{"group", "G"}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", List{}}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", List{1}}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"sample_count", "500"}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"sample_count", -5}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"sample_count", 2.5}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"sample_count", 1e30}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"t_start", "0"}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"trace_x", 3}}, "error"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"use_processed", "yes"}}, "error"},
      // Counts and spacings that cannot be delivered: an empty answer, nothing allocated.
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"sample_count", std::int64_t{1} << 50}}, "ok"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"sample_count", 0}}, "ok"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"sample_dt", -1.0}}, "ok"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"sample_dt", 1e-12}}, "ok"},
      {"rqst_data_plot", {{"group", "G"}, {"trace_y", "y"}, {"t_start", 1e9}, {"t_end", -1e9}}, "ok"},
      {"rqst_values", {{"group", "H"}, {"trace", "v"}, {"values_x", "0,1"}}, "error"},
      {"rqst_values", {{"group", "H"}, {"trace", "v"}, {"values_x", List{0, "1"}}}, "error"},
      {"rqst_values", {{"group", "H"}, {"trace", "v"}, {"values_x", List{0, List{1}}}}, "error"},
      {"rqst_values", {{"group", "G"}, {"trace", "y"}, {"values_x", many_list}}, "ok"},
      {"rqst_stats", {{"group", "G"}, {"trace", List{"y"}}}, "error"},
      {"rqst_stats", {{"group", Dict{}}, {"trace", "y"}}, "error"},
      {"list_logfile_data", {{"use_processed", 0.5}}, "error"},
  };
  for (const Case& c : selected) {
    send(c.cmd, ++id, c.params);
    // A longer wait leaves room for the 200000-value request.
    Value r = result(id, 10000);
    EXPECT_EQ(r.get_string("result"), c.expect) << c.cmd << " " << repr(topic_data_filter_for_print(Value(c.params)));
    if (std::string(c.expect) == "error") {
      EXPECT_TRUE(r["content"].has("error_msg")) << c.cmd;
    }
  }
  // The huge values list came back value for value.
  EXPECT_EQ(tap.all([&](const Value& m) {
                 const Value* r = m.get("logfile") ? m["logfile"].get("result") : nullptr;
                 return r && r->get_string("cmd") == "rqst_values" && r->get_string("result") == "ok";
               })
                .at(0)["logfile"]["result"]["content"]["values_y"]
                .as_list()
                .size(),
            many.size());

  // Unknown commands and commands without a name are ignored; the service still answers.
  send("no_such_cmd", ++id);
  // Here "cmd" is a dictionary, not a command name.
  db.publish("web_server", Dict{{"logfile", Dict{{"cmd", Dict{{"rqst_id", ++id}}}}}, {"client_id", "A"}});
  // A select_logfile without rqst_id or parameters.
  db.publish("web_server", Dict{{"logfile", Dict{{"cmd", "select_logfile"}}}, {"client_id", "A"}});
  send("rqst_stats", ++id, {{"group", "G"}, {"trace", "y"}});
  EXPECT_EQ(result(id).get_string("result"), "ok");
  // The service is still running after the ignored commands.
  EXPECT_EQ(services.front()->getState(), "running");
}

TEST_F(LogfileService, PublishesItsStateUnderItsThreadName) {
  auto& svc = start("A", "logfile_3");
  // The period is set after start.
  svc._period_dt = 50;
  // Waits for a state_update of logfile_3 whose state equals want.
  auto state_of = [&](const char* want) {
    return tap.wait([&](const Value& m) {
      const Value* u = m.get("state") ? m["state"].get("state_update") : nullptr;
      const Value* s = u && u->get("logfile") ? (*u)["logfile"].get("logfile_3") : nullptr;
      return s && s->get_string("state") == want;
    });
  };
  auto idle = state_of("idle");
  ASSERT_TRUE(idle);
  EXPECT_EQ((*idle)["state"]["state_update"]["logfile"]["logfile_3"],
            Value(Dict{{"state", "idle"}, {"client_id", "A"}}));
  select_log1();
  auto selected = state_of("selected");
  ASSERT_TRUE(selected);
  // Once a log is selected, the state report also names the date and the log number.
  EXPECT_EQ((*selected)["state"]["state_update"]["logfile"]["logfile_3"],
            Value(Dict{{"state", "selected"}, {"datestring", DAY}, {"lognum", 1}, {"client_id", "A"}}));
}

// A generated raw log converted and processed through the service; a log whose raw file is
// missing reports the failed conversion instead of "ok".
TEST_F(LogfileService, ConvertsAndProcessesTheSelectedLog) {
  // Generates one raw log of half a minute for a second day, with its dbc files under base.
  samplegen::Options o;
  o.out = root;
  o.date = "2024-06-02";
  o.logs = 1;
  o.minutes = 0.5;
  o.dbc_dir = base / "dbc";
  samplegen::generate_day(o);
  start("A", "logfile_0");

  send("select_logfile", 1, {{"datestring", o.date}, {"lognum", 1}});
  Value r = result(1);
  ASSERT_EQ(r.get_string("result"), "ok");
  // A freshly generated log is not yet converted.
  EXPECT_EQ(r["content"]["is_converted"], Value(false));
  send("logfile_convert", 2);
  // Conversion and processing get much longer waits than the other commands.
  r = result(2, 60000);
  EXPECT_EQ(r.get_string("result"), "ok") << repr(r);
  EXPECT_EQ(r["content"]["file_info"]["is_converted"], Value(true));
  send("logfile_process", 3);
  r = result(3, 120000);
  EXPECT_EQ(r.get_string("result"), "ok") << repr(topic_data_filter_for_print(r));
  EXPECT_EQ(r["content"]["file_info"]["is_processed"], Value(true));
  // The data sets cached at selection stay; selecting again shows the converted data.
  send("select_logfile", 4, {{"datestring", o.date}, {"lognum", 1}});
  ASSERT_EQ(result(4).get_string("result"), "ok");
  send("list_logfile_data", 5, {{"use_processed", true}});
  EXPECT_EQ(result(5).get_string("result"), "ok");

  // Log 1 of DAY exists only as a converted .mat file, so conversion fails. The file info is still
  // reported.
  select_log1(6);  // no raw file
  send("logfile_convert", 7);
  r = result(7);
  EXPECT_EQ(r.get_string("result"), "error");
  EXPECT_EQ(r["content"]["error_msg"], Value("conversion failed"));
  EXPECT_EQ(r["content"]["file_info"]["lognum"], Value(1));
}

}  // namespace
}  // namespace mv
