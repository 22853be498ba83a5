/*
 * Runs a thread module's hooks as Asio coroutines on one io_context that run() drives on the
 * module's thread. main_task awaits begin, spawns periodic_task for the loop and period hooks, and
 * runs inbox_task, which spawns one handle task per received entry. Once a stop is requested, both
 * tasks wind down, the handlers still in flight are awaited, and end runs. Other threads reach the
 * loop only through posted timer cancels, so module state is touched on its own thread alone.
 */
#include "core/async/thread_module_async.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <memory>

#include "core/clock.hpp"
#include "core/options.hpp"
#include "core/syslog.hpp"
#include "core/topic_helpers.hpp"

namespace mv {

namespace asio = boost::asio;

// Without explicit options the module takes those from opt().
ThreadModule_AsyncBase::ThreadModule_AsyncBase(std::string thread_name, DataBroadcaster& db, StopEvent& stop)
    : ThreadModuleCore(std::move(thread_name), db, stop, opt()) {}

ThreadModule_AsyncBase::ThreadModule_AsyncBase(std::string thread_name, DataBroadcaster& db, StopEvent& stop,
                                               const Options& o)
    : ThreadModuleCore(std::move(thread_name), db, stop, o) {}

Task<> ThreadModule_AsyncBase::begin() {
  log("state: begin");
  co_return;
}
Task<> ThreadModule_AsyncBase::loop() { co_return; }
Task<> ThreadModule_AsyncBase::end() {
  log("state: end");
  co_return;
}
Task<> ThreadModule_AsyncBase::period() { co_return; }
Task<> ThreadModule_AsyncBase::onDataIn(const Value&) { co_return; }
Task<> ThreadModule_AsyncBase::onDataIn_byTopic(const std::string&, const Value&, const Value&) { co_return; }
Task<> ThreadModule_AsyncBase::onTopicDataIn(const Value&, const Value&) { co_return; }

Task<> ThreadModule_AsyncBase::onTopicCMDIn(const std::string& cmd, const Value&, const Value& rqst_id,
                                            const Value& client_id) {
  // Only "ping" is answered here; other commands are ignored unless a subclass overrides this
  // hook.
  if (cmd == "ping") {
    logv(fmt::format("CMD_PING(rqst_id={}, client_id={})", repr(rqst_id), repr(client_id)));
    publish_result(cmd, "ok", std::nullopt, rqst_id, client_id);
  }
  co_return;
}

Task<> ThreadModule_AsyncBase::delay(int ms) {
  asio::steady_timer t(co_await asio::this_coro::executor);
  // Negative delays are clamped to zero.
  t.expires_after(std::chrono::milliseconds(std::max(ms, 0)));
  co_await t.async_wait(asio::use_awaitable);
}

Task<std::optional<Value>> ThreadModule_AsyncBase::send_cmd_await_result(const std::string& topic,
                                                                         const std::string& cmd, const Value& params,
                                                                         int timeout_ms) {
  // Results arrive through the callback on this same thread; the wait polls them every 10 ms.
  auto inbox = std::make_shared<std::deque<Value>>();
  // The shared_ptr keeps the deque alive for the callback, independent of this coroutine frame.
  std::int64_t id = register_result_callback(
      topic, [inbox](const Value& r) { inbox->push_back(r); }, -1);
  send_cmd(topic, cmd, params, id);
  std::int64_t last = mono_ms();
  List partials;
  std::optional<Value> out;
  while (!out) {
    co_await delay(10);
    while (!inbox->empty() && !out) {
      Value r = std::move(inbox->front());
      inbox->pop_front();
      // Every result, including "delay" and "partial", restarts the time-out clock.
      last = mono_ms();
      const std::string kind = r.get_string("result");
      if (kind == "delay") continue;
      if (kind == "partial") {
        const Value* c = r.get("content");
        partials.push_back(c ? *c : Value());
        continue;
      }
      const Value* c = r.get("content");
      Value content = c ? *c : Value();
      // Partials A and B followed by final C give content [A, B, C].
      if (!partials.empty()) {
        partials.push_back(std::move(content));
        content = Value(std::exchange(partials, {}));
      }
      out = Value(Dict{{"result", kind}, {"content", std::move(content)}});
    }
    // The time-out counts from the last result received, not from the send.
    if (!out && mono_ms() - last > timeout_ms) {
      logd(fmt::format("send_cmd_await_result: cmd timeout with cmd {}", cmd));
      break;
    }
  }
  // The callback is removed both after a result and after a time-out.
  unregister_result_callback(id);
  co_return out;
}

Task<> ThreadModule_AsyncBase::handle(Value data) {
  try {
    co_await onDataIn(data);
    // onDataIn sees every entry; only dictionaries are routed further.
    if (!data.is_dict()) co_return;
    const Value client_id = client_id_of(data);
    for (const auto& [topic, value] : data.as_dict()) {
      // Entries route_entry rejects skip all hooks; the topic hooks run only for entries it marks
      // as the module's own.
      auto r = route_entry(topic, value, data);
      if (!r) continue;
      co_await onDataIn_byTopic(topic, value, client_id);
      if (!r->own) continue;
      co_await onTopicDataIn(value, client_id);
      if (r->cmd) co_await onTopicCMDIn(r->cmd->get_string("cmd"), *r->cmd, r->rqst_id, client_id);
    }
  } catch (const std::exception& ex) {
    // An exception ends handling of the whole dictionary, so its remaining topics are skipped.
    log(fmt::format("input data error: {}: {}", ex.what(), repr(topic_data_filter_for_print(data))));
  }
}

InboxWait::InboxWait(asio::io_context& io, std::shared_ptr<DataBuffer> inbox)
    : inbox_(std::move(inbox)), timer_(std::make_shared<asio::steady_timer>(io)) {
  // The write comes from another thread: the timer is cancelled on its own loop.
  inbox_->set_on_write([&io, w = std::weak_ptr<asio::steady_timer>(timer_)] {
    asio::post(io, [w] {
      if (auto t = w.lock()) t->cancel();
    });
  });
}

// Clearing the callback stops later writes from posting cancels for this wait.
InboxWait::~InboxWait() { inbox_->set_on_write(nullptr); }

Task<> InboxWait::wait(int ms) {
  timer_->expires_after(std::chrono::milliseconds(std::max(ms, 0)));
  boost::system::error_code ec;
  // redirect_error turns the cancel from a write into a normal wake-up instead of an exception.
  co_await timer_->async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

Task<> ThreadModule_AsyncBase::inbox_task() {
  {
    // Sleeps at most the loop delay: a write into the empty inbox ends the wait at once.
    InboxWait input(io_, inbox_);
    while (!should_stop()) {
      // The inbox is drained before each wait, so a write during the wait always finds it empty
      // and cancels the timer.
      for (auto e = inbox_->read2(); e.second; e = inbox_->read2()) {
        ++active_handlers_;
        // The completion handler decrements the counter whether the handler finished or threw, so
        // the final wait for active handlers ends.
        asio::co_spawn(io_, handle(std::move(*e.second)), [this](const std::exception_ptr&) { --active_handlers_; });
      }
      co_await input.wait(_loop_delay);
    }
  }
  while (active_handlers_ > 0) co_await delay(1);
}

Task<> ThreadModule_AsyncBase::periodic_task() {
  while (!should_stop()) {
    try {
      co_await loop();
      // period runs only when period_due reports it, and pending entries are expired right after
      // it.
      if (period_due()) {
        co_await period();
        expire_pending();
      }
    } catch (const std::exception& ex) {
      // An error is logged and the loop continues on its next round.
      log(fmt::format("Error in _period(): {}", ex.what()));
    }
    co_await delay(_loop_delay);
  }
}

Task<> ThreadModule_AsyncBase::main_task() {
  try {
    co_await begin();
    setState("running");
    // periodic_done_ is set however periodic_task ends, which lets main_task continue to end.
    asio::co_spawn(io_, periodic_task(), [this](const std::exception_ptr&) { periodic_done_ = true; });
    co_await inbox_task();
    while (!periodic_done_) co_await delay(1);
    co_await end();
    setState("finished");
  } catch (const std::exception& ex) {
    LogE(fmt::format("[{}] {}", thread_name(), ex.what()));
    setState("error");
  }
}

void ThreadModule_AsyncBase::run() {
  // When subscribing fails, the event loop never runs.
  if (!subscribe()) return;
  log("run start");
  asio::co_spawn(io_, main_task(), [](const std::exception_ptr&) {});
  // Handlers that are ready together run as one batch (at most kBatch): the readers their
  // publications wake are woken once, after it, so a burst of client commands costs the module
  // serving them one wake-up instead of one each. Nothing is pending while run_one blocks.
  constexpr int kBatch = 64;
  for (;;) {
    DataBroadcaster::WakeBatch batch;
    // run_one returns 0 once no work is left, after main_task and every spawned task have
    // completed.
    if (io_.run_one() == 0) break;
    // poll_one runs only handlers already ready, up to 63 more, without blocking; the batch is
    // closed at the end of each pass.
    for (int i = 1; i < kBatch && io_.poll_one() > 0; ++i) {
    }
  }
  unsubscribe();
  log("finished");
}

// ---- ThreadModule_Validate_Base ----

ThreadModule_Validate_Base::ThreadModule_Validate_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop,
                                                       const Options& o, std::vector<std::string> threads)
    : ThreadModule_AsyncBase(std::move(thread_name), db, stop, o), threads_(std::move(threads)) {}

Task<> ThreadModule_Validate_Base::period() {
  // period keeps being called, and done_ limits validate_main to a single run.
  if (done_) co_return;
  // With an empty thread list, validation starts on the first period.
  for (const auto& t : threads_)
    if (!databroad_.is_subscribed(t)) co_return;
  done_ = true;
  co_await validate_main();
  // The module terminates right after validation.
  terminate();
}

}  // namespace mv
