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

class LogdataService : public ::testing::Test {
 protected:
  void TearDown() override {
    stop.set();
    for (auto& s : services) EXPECT_TRUE(s->join_for(std::chrono::seconds(5)));
  }
  ThreadModule_Logdata& start(Value target, const std::string& name, bool debug = false) {
    services.push_back(std::make_unique<ThreadModule_Logdata>(db, stop, std::move(target), name));
    services.back()->setLogLevel(debug, false);
    services.back()->_period_dt = 50;
    services.back()->start();
    EXPECT_TRUE(test::wait_until([&] { return db.is_subscribed(name); }));
    return *services.back();
  }
  void send(const std::string& cmd, std::int64_t id, Dict params, const Value& client) {
    db.publish("web_server", command("logdata", cmd, id, std::move(params), client));
  }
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
  send("load_data_direct", 1, {{"data", kData}}, "B");
  auto answers = results(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["client_id"], Value("B"));
  EXPECT_EQ(answers[0]["logdata"]["result"]["content"], Value(Dict{{"G", List{"Time", "v"}}}));
  send("list_logfile_data", 2, {}, "A");
  answers = results(2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["logdata"]["result"]["content"], Value(Dict{})) << "A's data set stays empty";
  send("list_logfile_data", 3, {}, Value());
  EXPECT_TRUE(results(3).empty()) << "a command without a client id reaches no per-client instance";

  start(Value(), "logdata");
  send("list_logfile_data", 4, {}, "C");
  send("list_logfile_data", 5, {}, Value());
  EXPECT_EQ(results(4).size(), 1u);
  EXPECT_EQ(results(5).size(), 1u);
}

TEST_F(LogdataService, StateOnlyInDebugModeAndEditingSwitchedOff) {
  start("A", "logdata_2");
  auto& dbg = start("B", "logdata_3", true);
  dbg.enable_edit = false;
  send("load_data_direct", 1, {{"data", kData}}, "B");
  ASSERT_EQ(results(1).size(), 1u);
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
  EXPECT_TRUE(results(2).empty());
  send("ping", 3, {}, "B");
  EXPECT_TRUE(results(3).empty());
}

}  // namespace
}  // namespace mv
