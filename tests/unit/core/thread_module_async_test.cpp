/*
 * Tests coroutine command handlers on a DataBroadcaster. A handler that waits in delay or in
 * send_cmd_await_result lets later commands run, partial results from a peer are gathered into a
 * list, an awaited command with no answer times out, and a failing handler leaves the module
 * running. Fixture builds the broadcaster, the stop event, both modules and a subscription tapping
 * the "async" topic, starts the modules and stops them again. A validate module runs its body
 * once, only after the threads it lists have subscribed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/async/thread_module_async.hpp"
#include "core/options.hpp"
#include "core/thread_module.hpp"
#include "value_print.hpp"

using namespace mv;
using namespace std::chrono_literals;

namespace {

// Checks the condition every 10 ms for about 3 s, then once more, and returns the last answer.
template <typename P> bool eventually(P pred) {
  for (int i = 0; i < 300; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

// "slow" waits 200 ms before answering, "fast" answers at once, "ask" forwards to the peer
// and answers with what the peer sent back.
class AsyncModule : public ThreadModule_AsyncBase {
 public:
  AsyncModule(DataBroadcaster& db, StopEvent& stop) : ThreadModule_AsyncBase("async", db, stop, Options()) {
    TOPIC = "async";
    _period_dt = 50;
  }

 protected:
  Task<> onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                      const Value& client_id) override {
    if (cmd == "slow") co_await delay(200);
    if (cmd == "ask") {
      // Waits up to 300 ms for the peer; if no answer comes, r is empty and "timeout" is sent as
      // the content.
      auto r = co_await send_cmd_await_result("peer", data.get_string("what"), Value(), 300);
      publish_result(cmd, "ok", r ? *r : Value("timeout"), rqst_id, client_id);
      co_return;
    }
    // The throw produces no result, and the tests below show that the module keeps running.
    if (cmd == "boom") throw std::runtime_error("bad input");
    publish_result(cmd, "ok", std::nullopt, rqst_id, client_id);
  }
};

// Peer answering "pieces" with two partial results, a delay and a final result.
class Peer : public ThreadModule_Base {
 public:
  Peer(DataBroadcaster& db, StopEvent& stop) : ThreadModule_Base("peer", db, stop, Options()) { TOPIC = "peer"; }

 protected:
  void onTopicCMDIn(const std::string& cmd, const Value&, const Value& rqst_id, const Value& client_id) override {
    // Left unanswered, such a command makes the asking side run into its timeout.
    if (cmd != "pieces") return;  // anything else stays unanswered
    publish_result(cmd, "partial", Value(1), rqst_id, client_id);
    // The expected content holds only 1, 2 and 3, so this "delay" status is not added to the
    // collected results.
    publish_result(cmd, "delay", Dict{{"progress", 0.5}}, rqst_id, client_id);
    publish_result(cmd, "partial", Value(2), rqst_id, client_id);
    publish_result(cmd, "ok", Value(3), rqst_id, client_id);
  }
};

struct Fixture {
  DataBroadcaster db;
  StopEvent stop;
  AsyncModule mod{db, stop};
  Peer peer{db, stop};
  // Members are built before the constructor body runs, so the tap is subscribed before either
  // module starts.
  std::shared_ptr<DataBuffer> tap = db.subscribe("tap", {"async"});
  Fixture() {
    mod.start();
    peer.start();
    EXPECT_TRUE(eventually([&] { return mod.getState() == "running" && peer.getState() == "running"; }));
  }
  // Setting stop before the joins lets both threads end; each join waits at most 3 s.
  ~Fixture() {
    stop.set();
    mod.join_for(3000ms);
    peer.join_for(3000ms);
  }
  void cmd(const std::string& name, Value extra = Dict{}) {
    extra["cmd"] = name;
    // Each command gets the next request id, counting up from 0.
    extra["rqst_id"] = static_cast<std::int64_t>(results_wanted++);
    db.publish("tester", Dict{{"async", Dict{{"cmd", extra}}}});
  }
  // Results in arrival order.
  std::vector<Value> results(std::size_t n) {
    std::vector<Value> out;
    eventually([&] {
      // Each poll empties the tap; the second member of the pair is null once nothing is left.
      for (auto e = tap->read2(); e.second; e = tap->read2())
        if (e.first == "async") out.push_back((*e.second)["async"]["result"]);
      return out.size() >= n;
    });
    return out;
  }
  int results_wanted = 0;
};

}  // namespace

// "slow" waits 200 ms and "boom" throws, so only two results come: "fast" first, then "slow".
TEST(AsyncModule, HandlersInterleaveAtWaitingPoints) {
  Fixture f;
  f.cmd("slow");
  f.cmd("boom");
  f.cmd("fast");
  auto r = f.results(2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]["cmd"], Value("fast"));  // answered while "slow" waits
  EXPECT_EQ(r[1]["cmd"], Value("slow"));
  EXPECT_EQ(f.mod.getState(), "running");
}

TEST(AsyncModule, AwaitCollectsPartialResultsAndTimesOut) {
  Fixture f;
  f.cmd("ask", Dict{{"what", "pieces"}});
  f.cmd("ask", Dict{{"what", "silence"}});
  auto r = f.results(2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]["content"], Value(Dict{{"result", "ok"}, {"content", List{1, 2, 3}}}));
  EXPECT_EQ(r[1]["content"], Value("timeout"));
  // Both waits ended, one with results and one by timeout, and nothing is left pending.
  EXPECT_EQ(f.mod.pending_count(), 0u);
}

// The validator lists "other" as a thread it needs. It must not run while nothing has that name
// subscribed; once it does, validate_main runs once and the thread ends in state "finished".
TEST(ValidateModule, RunsOnceWhenThreadsAreSubscribedThenEnds) {
  struct Validator : ThreadModule_Validate_Base {
    Validator(DataBroadcaster& db, StopEvent& stop)
        : ThreadModule_Validate_Base("validator", db, stop, Options(), {"other"}) {
      _period_dt = 20;
    }
    std::atomic<int> runs{0};
    Task<> validate_main() override {
      ++runs;
      co_return;
    }
  };
  DataBroadcaster db;
  StopEvent stop;
  Validator v(db, stop);
  v.start();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(v.runs, 0);
  auto other = db.subscribe("other");
  EXPECT_TRUE(v.join_for(3000ms));
  EXPECT_EQ(v.runs, 1);
  EXPECT_EQ(v.getState(), "finished");
}
