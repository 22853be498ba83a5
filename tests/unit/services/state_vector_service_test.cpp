/*
 * Runs the state-vector service on its thread and feeds it through the broadcaster with a module's
 * report on the "state" topic, a bare state_update and a get_state command from a client. A tap
 * reads back only what the service publishes as "state_vector". The test checks three things: the
 * bare update is republished, the merged state appears on each period, and the command is answered
 * filtered and addressed to the client.
 */
#include <gtest/gtest.h>

#include <thread>

#include "services/state_vector_service.hpp"
#include "value_print.hpp"

using namespace mv;
using namespace std::chrono_literals;

TEST(StateVectorService, MergesReportsRepublishesAndAnswersGetState) {
  DataBroadcaster db;
  StopEvent stop;
  StateVector sv;
  ThreadModule_StateVector svc(db, stop, sv);
  // A 50 ms period makes the full state appear well within the 3 s poll.
  svc._period_dt = 50;
  auto tap = db.subscribe("tap", {"state"});
  svc.start();
  for (int i = 0; i < 300 && !db.is_subscribed("state_vector"); ++i) std::this_thread::sleep_for(10ms);

  // A module's own report is merged silently; a bare update is merged and republished at once.
  db.publish("gps", Dict{{"state", Dict{{"state_update", Dict{{"gps", Dict{{"fix", 3}}}}}}}});
  // The dotted key "web.clients" is merged as a path and appears as {"web": {"clients": 2}} in the
  // full state.
  db.publish("x", Dict{{"state_update", Dict{{"web.clients", 2}}}});
  db.publish("web",
             Dict{{"state", Dict{{"cmd", Dict{{"cmd", "get_state"}, {"rqst_id", 5}, {"filter", Dict{{"gps", true}}}}}}},
                  {"client_id", "c9"}});

  bool saw_update = false, saw_period = false, saw_result = false;
  for (int i = 0; i < 300 && !(saw_update && saw_period && saw_result); ++i) {
    for (auto e = tap->read2(); e.second; e = tap->read2()) {
      if (e.first != "state_vector") continue;  // the test's own publications
      const Value* v = &*e.second;
      const Value& s = (*v)["state"];
      if (s.has("state_update")) {
        EXPECT_EQ(s["state_update"], Value(Dict{{"web.clients", 2}}));
        saw_update = true;
      }
      // Periods published before both updates were merged lack one group and are passed over.
      if (s.has("state") && s["state"].has("gps") && s["state"].has("web")) {
        EXPECT_EQ(s["state"], Value(Dict{{"gps", Dict{{"fix", 3}}}, {"web", Dict{{"clients", 2}}}}));
        saw_period = true;
      }
      if (s.has("result")) {
        // The filter {"gps": true} limits the content to the gps group.
        EXPECT_EQ(s["result"]["content"], Value(Dict{{"gps", Dict{{"fix", 3}}}}));
        EXPECT_EQ(s["result"]["rqst_id"], Value(5));
        EXPECT_EQ((*v)["client_id"], Value("c9"));
        saw_result = true;
      }
    }
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(saw_update);
  EXPECT_TRUE(saw_period);
  EXPECT_TRUE(saw_result);
  stop.set();
  EXPECT_TRUE(svc.join_for(3000ms));
}
