#include <gtest/gtest.h>

#include "value_print.hpp"

#include <atomic>
#include <thread>

#include "core/clock.hpp"
#include "core/options.hpp"
#include "core/thread_module.hpp"

using namespace mv;
using namespace std::chrono_literals;

namespace {

// A module whose "boom" command throws and whose "echo" command answers with its parameters.
class EchoModule : public ThreadModule_Base {
 public:
  EchoModule(const std::string& name, DataBroadcaster& db, StopEvent& stop)
      : ThreadModule_Base(name, db, stop, Options()) {
    TOPIC = "echo";
    _period_dt = 50;
  }

 protected:
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override {
    if (cmd == "boom") throw std::runtime_error("bad input");
    if (cmd == "echo") publish_result(cmd, "ok", data.get_string("text"), rqst_id, client_id);
    if (cmd == "pieces") {  // two partial answers around a delay, then the result
      publish_result(cmd, "partial", Value(1), rqst_id, client_id);
      publish_result(cmd, "delay", Dict{{"progress", 0.5}}, rqst_id, client_id);
      publish_result(cmd, "partial", Value(2), rqst_id, client_id);
      publish_result(cmd, "ok", Value(3), rqst_id, client_id);
    }
    if (cmd == "stall") publish_result(cmd, "delay", Value(), rqst_id, client_id);  // and never more
    ThreadModule_Base::onTopicCMDIn(cmd, data, rqst_id, client_id);
  }
};

// Waits until pred holds (up to 3 s).
template <typename P> bool eventually(P pred) {
  for (int i = 0; i < 300; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

// Collects everything published on the broadcaster.
struct Tap {
  std::shared_ptr<DataBuffer> buf;
  explicit Tap(DataBroadcaster& db) : buf(db.subscribe("tap")) {}
  // The next result published under `topic`.
  std::optional<Value> next_result(const std::string& topic) {
    std::optional<Value> out;
    eventually([&] {
      while (auto v = buf->read())
        if (const Value* t = v->get(topic); t && t->has("result")) {
          out = *v;
          return true;
        }
      return false;
    });
    return out;
  }
};

struct Running {
  DataBroadcaster db;
  StopEvent stop;
  EchoModule mod{"echo_module", db, stop};
  Running() {
    mod.start();
    EXPECT_TRUE(eventually([&] { return mod.getState() == "running"; }));
  }
  ~Running() {
    stop.set();
    mod.join_for(3000ms);
  }
};

}  // namespace

TEST(ThreadModule, ResultsCarryRequestAndClientIdExactlyWhenGiven) {
  Running r;
  Tap tap(r.db);
  struct Case {
    Value cmd;
    Value client;
  } cases[] = {{Dict{{"cmd", "ping"}, {"rqst_id", 7}}, "c1"},
               {Dict{{"cmd", "ping"}}, Value()},
               {Dict{{"cmd", "echo"}, {"rqst_id", 8}, {"text", "hi"}}, Value()}};
  for (const auto& c : cases) {
    Value msg = Dict{{"echo", Dict{{"cmd", c.cmd}}}};
    if (!c.client.is_null()) msg["client_id"] = c.client;
    r.db.publish("tester", msg);
    auto got = tap.next_result("echo");
    ASSERT_TRUE(got);
    const Value& res = (*got)["echo"]["result"];
    EXPECT_EQ(res["result"], Value("ok"));
    EXPECT_EQ(res["cmd"], c.cmd["cmd"]);
    EXPECT_EQ(res.has("rqst_id"), c.cmd.has("rqst_id"));
    if (c.cmd.has("rqst_id")) {
      EXPECT_EQ(res["rqst_id"], c.cmd["rqst_id"]);
    }
    EXPECT_EQ(got->has("client_id"), !c.client.is_null());
    EXPECT_EQ(res.has("content"), c.cmd.has("text"));
  }
}

TEST(ThreadModule, ThrowingHandlerKeepsTheModuleServing) {
  Running r;
  Tap tap(r.db);
  r.db.publish("tester", Dict{{"echo", Dict{{"cmd", Dict{{"cmd", "boom"}}}}}});
  r.db.publish("tester", Dict{{"echo", nullptr}});
  r.db.publish("tester", Dict{{"echo", Dict{{"cmd", Dict{{"cmd", "ping"}, {"rqst_id", 1}}}}}});
  auto got = tap.next_result("echo");
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)["echo"]["result"]["rqst_id"], Value(1));
  EXPECT_EQ(r.mod.getState(), "running");
}

TEST(ThreadModule, PendingRequestTimesOutAndDelayRestartsIt) {
  Running r;
  std::atomic<int> calls{0};
  std::vector<Value> seen;
  std::mutex mu;
  auto cb = [&](const Value& res) {
    std::lock_guard lk(mu);
    seen.push_back(res);
    calls++;
  };
  std::int64_t id = r.mod.register_result_callback("other", cb, 300);
  EXPECT_TRUE(RequestIdTable::instance().contains(id));
  EXPECT_EQ(r.mod.rx_filter(), (std::vector<std::string>{"echo", "other"}));
  const auto t0 = mono_ms();
  // A delay keeps it alive past its first deadline.
  std::this_thread::sleep_for(200ms);
  r.db.publish(
      "peer",
      Dict{{"other",
            Dict{{"result", Dict{{"result", "delay"}, {"rqst_id", id}, {"content", Dict{{"progress", 0.5}}}}}}}});
  ASSERT_TRUE(eventually([&] { return calls >= 2; }));
  const auto elapsed = mono_ms() - t0;
  EXPECT_GE(elapsed, 450);  // 200 ms + a full new time-out
  std::lock_guard lk(mu);
  EXPECT_EQ(seen[0]["result"], Value("delay"));
  EXPECT_EQ(seen[1], Value(Dict{{"result", "timeout"}}));
  EXPECT_FALSE(RequestIdTable::instance().contains(id));
  EXPECT_EQ(r.mod.rx_filter(), std::vector<std::string>{"echo"});
}

TEST(ThreadModule, AwaitResultAndTakenName) {
  Running r;
  // A peer answering "echo" commands is the module itself; await from this (other) thread.
  DataBroadcaster& db = r.db;
  EchoModule client("client", db, r.stop);
  client.start();
  ASSERT_TRUE(eventually([&] { return client.getState() == "running"; }));
  auto res = client.send_cmd_await_result("echo", "echo", Dict{{"text", "x"}}, 3000);
  ASSERT_TRUE(res);
  EXPECT_EQ((*res)["content"], Value("x"));
  EXPECT_FALSE(client.send_cmd_await_result("nobody", "ping", Value(), 100));
  EXPECT_EQ(client.pending_count(), 0u);

  EchoModule twin("echo_module", db, r.stop);
  twin.run();
  EXPECT_EQ(twin.getState(), "failed");
  r.stop.set();
  client.join_for(3000ms);
}

TEST(ThreadModule, AwaitResultCollectsPartialsAndNeverLeavesTheRequestPending) {
  Running r;
  EchoModule client("client", r.db, r.stop);
  client.start();
  ASSERT_TRUE(eventually([&] { return client.getState() == "running"; }));
  auto res = client.send_cmd_await_result("echo", "pieces", Value(), 3000);
  ASSERT_TRUE(res);
  EXPECT_EQ(*res, Value(Dict{{"result", "ok"}, {"content", List{1, 2, 3}}}));
  EXPECT_EQ(client.pending_count(), 0u);
  // A first "delay" that is never followed by a result is a time-out, and the request goes.
  EXPECT_FALSE(client.send_cmd_await_result("echo", "stall", Value(), 200));
  EXPECT_EQ(client.pending_count(), 0u);
  r.stop.set();
  client.join_for(3000ms);
}

// Requests registered from another thread while the loop rebuilds its filter after each result
// must never lose their answer (a stale filter rebuild once dropped about one answer in
// thousands; this catches it only sometimes, the round-trip benchmark reliably).
TEST(ThreadModule, ManyRoundTripsFromAnotherThreadAllAnswered) {
  Running r;
  EchoModule client("client", r.db, r.stop);
  client.start();
  ASSERT_TRUE(eventually([&] { return client.getState() == "running"; }));
  int answered = 0;
  for (int i = 0; i < 500; ++i) {
    auto res = client.send_cmd_await_result("echo", "ping", Value(), 2000);
    if (res && (*res)["result"] == Value("ok")) ++answered;
  }
  EXPECT_EQ(answered, 500);
  r.stop.set();
  client.join_for(3000ms);
}
