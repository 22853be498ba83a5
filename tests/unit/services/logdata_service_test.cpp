// The logdata service's instances: each answers only its own client while the single-client
// instance answers everybody, the state report only in debug mode, and editing switched off.
#include <gtest/gtest.h>

#include "service_test_util.hpp"
#include "services/logdata_service.hpp"
#include "value_print.hpp"

namespace mv {
namespace {

using test::command;
using test::result_of;
using test::Tap;

// The fixture runs services on one shared broadcaster. The tap records the logdata and state
// topics so answers can be searched after they are sent.
class LogdataService : public ::testing::Test {
 protected:
  void TearDown() override {
    // The stop event is set before joining, and each service is given 5 seconds to end.
    stop.set();
    for (auto& s : services) EXPECT_TRUE(s->join_for(std::chrono::seconds(5)));
  }
  ThreadModule_Logdata& start(Value target, const std::string& name, bool debug = false) {
    // target is the client id that the instance answers. A null target makes the single-client
    // instance, which answers every client.
    services.push_back(std::make_unique<ThreadModule_Logdata>(db, stop, std::move(target), name));
    services.back()->setLogLevel(debug, false);
    // A short period keeps the periodic state reports inside the waits used by the tests.
    services.back()->_period_dt = 50;
    services.back()->start();
    // The test waits for the subscription so that the first command sent is not published before
    // the service listens.
    EXPECT_TRUE(test::wait_until([&] { return db.is_subscribed(name); }));
    return *services.back();
  }
  void send(const std::string& cmd, std::int64_t id, Dict params, const Value& client) {
    db.publish("web_server", command("logdata", cmd, id, std::move(params), client));
  }
  // Returns every answer to id seen within ms milliseconds. An empty vector means nobody answered.
  std::vector<Value> results(std::int64_t id, int ms = 400) { return tap.all(result_of("logdata", id), ms); }

  DataBroadcaster db;
  StopEvent stop;
  Tap tap{db, "tap", {"logdata", "state"}};
  std::vector<std::unique_ptr<ThreadModule_Logdata>> services;
};

const Dict kData{{"G", Dict{{"Time", List{0, 1}}, {"v", List{1, 2}}}}};

TEST_F(LogdataService, EachInstanceServesItsOwnClient) {
  start("A", "logdata_0");
  start("B", "logdata_1");
  // The data is loaded only into B's instance. Its answer lists the trace names of each group.
  send("load_data_direct", 1, {{"data", kData}}, "B");
  auto answers = results(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["client_id"], Value("B"));
  EXPECT_EQ(answers[0]["logdata"]["result"]["content"], Value(Dict{{"G", List{"Time", "v"}}}));
  send("list_logfile_data", 2, {}, "A");
  answers = results(2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["logdata"]["result"]["content"], Value(Dict{})) << "A's data set stays empty";
  // A command with a null client id matches neither "A" nor "B".
  send("list_logfile_data", 3, {}, Value());
  EXPECT_TRUE(results(3).empty()) << "a command without a client id reaches no per-client instance";

  // The single-client instance answers both the client "C" and the null client id.
  start(Value(), "logdata");
  send("list_logfile_data", 4, {}, "C");
  send("list_logfile_data", 5, {}, Value());
  EXPECT_EQ(results(4).size(), 1u);
  EXPECT_EQ(results(5).size(), 1u);
}

TEST_F(LogdataService, StateOnlyInDebugModeAndEditingSwitchedOff) {
  start("A", "logdata_2");
  // Only the instance started with debug true reports its state. Editing is switched off on that
  // same instance.
  auto& dbg = start("B", "logdata_3", true);
  dbg.enable_edit = false;
  send("load_data_direct", 1, {{"data", kData}}, "B");
  ASSERT_EQ(results(1).size(), 1u);
  // Picks the messages whose state.state_update.logdata has an entry for the given instance name.
  auto state_of = [&](const char* name) {
    return tap.all([&](const Value& m) {
      const Value* u = m.get("state") ? m["state"].get("state_update") : nullptr;
      return u && u->get("logdata") && (*u)["logdata"].get(name);
    });
  };
  ASSERT_TRUE(test::wait_until([&] { return !state_of("logdata_3").empty(); }));
  EXPECT_EQ(state_of("logdata_3").back()["state"]["state_update"]["logdata"]["logdata_3"],
            Value(Dict{{"state", "idle"}, {"data", Dict{{"G", List{"Time", "v"}}}}, {"client_id", "B"}}));
  EXPECT_TRUE(state_of("logdata_2").empty());

  send("modify_data", 2, {{"data_func", "trace_delete"}, {"group", "G"}, {"trace", "v"}}, "B");
  // With enable_edit false, modify_data gets no answer. "ping" gets no answer either.
  EXPECT_TRUE(results(2).empty());
  send("ping", 3, {}, "B");
  EXPECT_TRUE(results(3).empty());
}

// Statistics of a window and the XY plot: the service's answers for the browser's A/B cursors
// and its g-g diagram.
TEST_F(LogdataService, WindowStatisticsAndXYPlot) {
  start("A", "logdata_4");
  const Dict data{{"G", Dict{{"Time", List{0, 1, 2, 3}}, {"v", List{5, 1, 3, 7}}, {"w", List{0, 0, 1, 1}}}}};
  send("load_data_direct", 1, {{"data", data}}, "A");
  ASSERT_EQ(results(1).size(), 1u);
  // The window 0.5..2 holds the samples at t=1 and t=2, where v is 1 and 3. That gives min 1, max
  // 3, average 2 and length 2.
  send("rqst_stats", 2, {{"group", "G"}, {"trace", "v"}, {"t_start", 0.5}, {"t_end", 2}}, "A");
  auto answers = results(2);
  ASSERT_GE(answers.size(), 1u);
  const Value& stats = answers[0]["logdata"]["result"]["content"];
  EXPECT_EQ(stats["min"], Value(1.0));
  EXPECT_EQ(stats["max"], Value(3.0));
  EXPECT_EQ(stats["avg"], Value(2.0));
  EXPECT_EQ(stats["len"], Value(2));

  // With grid_x 2, the w values 0 and 1 form two cells. The v means are (5+1)/2 = 3 and (3+7)/2 =
  // 5, each cell counts 2 samples, all 4 samples count toward len, and y_max is 7.
  send("rqst_xy_plot", 3, {{"group", "G"}, {"trace_x", "w"}, {"trace_y", "v"}, {"grid_x", 2}, {"grid_y", 1}}, "A");
  answers = results(3);
  ASSERT_EQ(answers.size(), 1u);
  const Value& xy = answers[0]["logdata"]["result"]["content"];
  EXPECT_EQ(answers[0]["logdata"]["result"]["result"], Value("ok"));
  EXPECT_EQ(xy["len"], Value(4));
  EXPECT_EQ(xy["data"]["values_x"].as_array().to_doubles(), (std::vector<double>{0, 1}));
  EXPECT_EQ(xy["data"]["values_y"].as_array().to_doubles(), (std::vector<double>{3, 5}));
  EXPECT_EQ(xy["data"]["counts"].as_array().to_doubles(), (std::vector<double>{2, 2}));
  EXPECT_EQ(xy["range"]["y_max"], Value(7.0));

  // A missing y trace gives an "error" result, and the message sits in content.msg.
  send("rqst_xy_plot", 4, {{"group", "G"}, {"trace_x", "w"}, {"trace_y", "nope"}}, "A");
  answers = results(4);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["logdata"]["result"]["result"], Value("error"));
  EXPECT_EQ(answers[0]["logdata"]["result"]["content"]["msg"], Value("Group or Trace not found"));
}

}  // namespace
}  // namespace mv
