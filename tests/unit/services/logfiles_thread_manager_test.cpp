// The per-client manager: one set of services per connected client, named by a running number,
// ended on that client's disconnect only; a busy service does not hold up other clients.
#include <gtest/gtest.h>

#include <atomic>

#include "service_test_util.hpp"
#include "services/logfiles_thread_manager.hpp"
#include "value_print.hpp"

namespace mv {
namespace {

using namespace std::chrono_literals;
using test::wait_until;

Value clients_event(const char* what, const std::string& id) {
  return Value(Dict{{"clients", Dict{{what, Dict{{"client_id", id}}}}}});
}

TEST(LogFilesThreadManager, OneSetOfServicesPerClientEndedOnItsDisconnect) {
  DataBroadcaster db;
  StopEvent stop;
  auto man = std::make_unique<ThreadModule_LogFilesThreadManager>(db, stop);
  man->start();
  ASSERT_TRUE(wait_until([&] { return db.is_subscribed("logfiles_threadman"); }));

  db.publish("web_server", clients_event("connected", "A"));
  db.publish("web_server", clients_event("connected", "B"));
  ASSERT_TRUE(wait_until([&] { return db.is_subscribed("logfile_0") && db.is_subscribed("logfile_1"); }));

  // B's instance answers B only.
  test::Tap tap(db, "tap", {"logfile"});
  db.publish("web_server",
             test::command("logfile", "select_logfile", 7, {{"datestring", "2024-01-01"}, {"lognum", 1}}, "B"));
  auto r = tap.wait(test::result_of("logfile", 7));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["client_id"], Value("B"));
  EXPECT_EQ(tap.all(test::result_of("logfile", 7), 200).size(), 1u);

  // Unknown ids and malformed events change nothing; A's disconnect ends A's services only.
  db.publish("web_server", clients_event("disconnected", "nobody"));
  db.publish("web_server", Value(Dict{{"clients", Dict{{"connected", Dict{{"client_id", 5}}}}}}));
  db.publish("web_server", Value(Dict{{"clients", "connected"}}));
  db.publish("web_server", clients_event("disconnected", "A"));
  EXPECT_TRUE(wait_until([&] { return !db.is_subscribed("logfile_0"); }));
  EXPECT_TRUE(db.is_subscribed("logfile_1"));
  EXPECT_FALSE(db.is_subscribed("logfile_2"));

  // A second connect of the same id replaces its services (two would answer twice).
  db.publish("web_server", clients_event("connected", "B"));
  EXPECT_TRUE(wait_until([&] { return db.is_subscribed("logfile_2") && !db.is_subscribed("logfile_1"); }));

  // The manager's end ends the remaining clients' services.
  stop.set();
  EXPECT_TRUE(man->join_for(5000ms));
  EXPECT_FALSE(db.is_subscribed("logfile_2"));
  EXPECT_EQ(man->getState(), "finished");
}

// A service that takes its time to notice the stop (a long conversion).
class SlowService : public ThreadModule_Base {
 public:
  SlowService(DataBroadcaster& db, StopEvent& stop, const std::string& name, std::atomic<int>& ended)
      : ThreadModule_Base(name, db, stop), stop_(stop), ended_(ended) {}
  void run() override {
    while (!stop_.is_set()) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(2000ms);
    ++ended_;
  }

 private:
  StopEvent& stop_;
  std::atomic<int>& ended_;
};

TEST(LogFilesThreadManager, BusyServiceOfALeavingClientDoesNotHoldUpOthers) {
  DataBroadcaster db;
  StopEvent stop;
  std::atomic<int> ended{0};
  std::atomic<int> made{0};
  PerClientServiceKind slow{"slow_", [&](DataBroadcaster& b, StopEvent& s, const Value&, const std::string& name) {
                              ++made;
                              return std::unique_ptr<ThreadModuleCore>(new SlowService(b, s, name, ended));
                            }};
  auto man = std::make_unique<ThreadModule_LogFilesThreadManager>(db, stop, std::vector<PerClientServiceKind>{slow});
  man->_period_dt = 50;
  man->start();
  ASSERT_TRUE(wait_until([&] { return db.is_subscribed("logfiles_threadman"); }));
  db.publish("web_server", clients_event("connected", "A"));
  ASSERT_TRUE(wait_until([&] { return made == 1; }));
  db.publish("web_server", clients_event("disconnected", "A"));
  db.publish("web_server", clients_event("connected", "B"));
  // B's service comes while A's is still finishing its work.
  EXPECT_TRUE(wait_until([&] { return made == 2; }, 1500));
  EXPECT_EQ(ended, 0);
  // A's service is released once it has ended; B's ends with the manager.
  EXPECT_TRUE(wait_until([&] { return ended == 1; }, 4000));
  stop.set();
  EXPECT_TRUE(man->join_for(8000ms));
  EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace mv
