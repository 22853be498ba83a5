/*
 * Starts the device service, sends it get_device_id, ping, dev3, dev1 and dev2 over the
 * DataBroadcaster, checks the replies and the broadcasts on the "device" and "state" topics, and
 * then stops it within 3 s.
 */
#include <gtest/gtest.h>

#include "service_test_util.hpp"
#include "services/device_service.hpp"
#include "value_print.hpp"

using namespace mv;
using namespace std::chrono_literals;

TEST(DeviceService, AnswersItsCommandsAndPing) {
  DataBroadcaster db;
  StopEvent stop;
  ThreadModule_Device svc(db, stop);
  test::Tap tap(db, "tap", {"device", "state"});
  svc.start();
  ASSERT_TRUE(test::wait_until([&] { return db.is_subscribed("device"); }));

  // The client id "c1" given with the command must come back in the reply.
  db.publish("web", test::command("device", "get_device_id", 1, {}, Value("c1")));
  db.publish("web", test::command("device", "ping", 2));
  db.publish("web", test::command("device", "dev3", 3));
  // dev1 and dev2 go out as bare commands without a request id; below, the test only waits for a
  // text broadcast and a state update, not for results.
  db.publish("web", Dict{{"device", Dict{{"cmd", Dict{{"cmd", "dev1"}}}}}});
  db.publish("web", Dict{{"device", Dict{{"cmd", Dict{{"cmd", "dev2"}}}}}});

  auto id = tap.wait(test::result_of("device", 1, "ok"));
  ASSERT_TRUE(id);
  EXPECT_EQ((*id)["device"]["result"]["content"], Value(Dict{{"device_id", 268439553}}));
  EXPECT_EQ((*id)["client_id"], Value("c1"));
  EXPECT_TRUE(tap.wait(test::result_of("device", 2, "ok")));
  auto dev3 = tap.wait(test::result_of("device", 3, "ok"));
  ASSERT_TRUE(dev3);
  // Only the type of the dev3 value is fixed, not the value itself.
  EXPECT_TRUE((*dev3)["device"]["result"]["content"]["value"].is_int());
  EXPECT_TRUE(tap.wait([](const Value& m) {
    return m.has("device") && m["device"] == Value(Dict{{"text", "Hallo, World!"}});
  }));
  EXPECT_TRUE(tap.wait([](const Value& m) {
    return m.has("state") && m["state"] == Value(Dict{{"state_update", Dict{{"device", Dict{{"state", "running"}}}}}});
  }));
  stop.set();
  EXPECT_TRUE(svc.join_for(3000ms));
}
