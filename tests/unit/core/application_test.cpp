/*
 * Checks that qApplication starts its registered threads, runs the after-start callbacks, and on
 * shutdown joins each thread with a bounded wait, so a thread that ignores the stop event does not
 * hold up run(). The test then releases that thread and joins it itself, so no thread outlives the
 * test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/application.hpp"

using namespace mv;
using namespace std::chrono_literals;

TEST(qApplication, RunsThreadsAndJoinsWithTimeout) {
  qApplication app;
  // Short poll and join times keep the run quick; the stubborn thread's join gives up after
  // join_timeout.
  app.stop_poll = 10ms;
  app.join_timeout = 200ms;
  std::atomic<bool> after_start{false};
  std::atomic<bool> stubborn_release{false};
  // A well-behaved thread that subscribes, then ends on the stop event.
  app.addThread("good", std::make_unique<FunctionThread>(
                            "good",
                            [](const std::string& name, DataBroadcaster& db, StopEvent& stop, StateVector&) {
                              db.subscribe(name);
                              while (!stop.wait_for(5ms)) {
                              }
                              db.unsubscribe(name);
                            },
                            app.databroad, app.event_stop, app.statevec));
  // A thread that ignores the stop event: its join times out and the shutdown goes on.
  app.addThread("stubborn", std::make_unique<FunctionThread>(
                                "stubborn",
                                [&](const std::string&, DataBroadcaster&, StopEvent&, StateVector&) {
                                  while (!stubborn_release) std::this_thread::sleep_for(5ms);
                                },
                                app.databroad, app.event_stop, app.statevec));
  app.callbacks_after_thread_started.push_back([&](DataBroadcaster&, StateVector&, StopEvent& stop) {
    after_start = true;
    // 'good' subscribes at once, so this wait succeeds well inside 2000; adding 'nobody', which
    // never subscribes, makes the second wait give up after 150.
    EXPECT_TRUE(app.thread_wait_for_subscribe({"good"}, 2000));
    EXPECT_FALSE(app.thread_wait_for_subscribe({"good", "nobody"}, 150));
    // Setting stop ends the good thread's wait loop, which is why thread 0 is no longer alive
    // after run().
    stop.set();
  });
  app.run();
  EXPECT_TRUE(after_start);
  EXPECT_FALSE(app.threads[0].second->is_alive());
  // Threads keep their addThread order, so index 1 is the stubborn one, still looping because its
  // flag is still false.
  EXPECT_TRUE(app.threads[1].second->is_alive());
  stubborn_release = true;
  // Once released, the loop ends within one 5 ms sleep and join_for returns true.
  EXPECT_TRUE(app.threads[1].second->join_for(2000ms));
}
