#include <gtest/gtest.h>

#include <thread>

#include "app/segments/segments.hpp"
#include "value_print.hpp"

using namespace mv;
using namespace std::chrono_literals;

// The broadcaster monitor publishes the queue lengths once per second and, after the stop,
// waits for the remaining subscribers to leave.
TEST(DebugMonitor, PublishesQueueLengthsAndWaitsForUnsubscribe) {
  DataBroadcaster db;
  StopEvent stop;
  StateVector sv;
  auto watcher = db.subscribe("watcher", {"state_update"});
  FunctionThread monitor("debug_databroad", ThreadFunc_DebugDataBroad, db, stop, sv);
  monitor.start();
  std::optional<Value> got;
  for (int i = 0; i < 300 && !got; ++i) {
    got = watcher->read();
    if (!got) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)["state_update"]["debug"]["databroad"], Value(Dict{{"watcher", 0}}));
  stop.set();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(monitor.is_alive());  // "watcher" is still subscribed
  db.unsubscribe("watcher");
  EXPECT_TRUE(monitor.join_for(2000ms));
}

TEST(Segments, NoArgumentsStartStateVectorFirst) {
  qApplication app;
  Options o;
  fix_option_set(o);
  add_segments(app, o);
  ASSERT_FALSE(app.threads.empty());
  EXPECT_EQ(app.threads.front().first, "state_vector");
}

// Started with no arguments: every thread of the start list, in start order.
TEST(Segments, NoArgumentsAddTheStartListInOrder) {
  qApplication app;
  Options o;
  fix_option_set(o);
  add_segments(app, o);
  std::vector<std::string> names;
  for (const auto& [name, thread] : app.threads) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"state_vector", "device", "ipc_host", "desktop", "files", "logfileman",
                                             "logfiles_threadman", "web_server"}));
}
