/*
 * Runs a service module's thread: subscribe, begin(), then a loop that drains the inbox,
 * dispatches each received item to the hooks, calls loop() and the periodic hook, and waits on the
 * inbox, until a stop is requested; end() and the final state follow. Results carrying a request
 * id are handed to pending requests while dispatching, which is what lets send_cmd_await_result,
 * blocked on another thread, receive its answer. An exception thrown while dispatching one item is
 * logged and the loop goes on with the next; one from begin, loop, period or end ends the thread
 * in the error state.
 */
#include "core/thread_module.hpp"

#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <thread>

#include "core/options.hpp"
#include "core/syslog.hpp"
#include "core/topic_helpers.hpp"
#include "core/topic_vocabulary.hpp"

namespace mv {

// Takes the debug and verbose flags from the options returned by opt().
ThreadModule_Base::ThreadModule_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop)
    : ThreadModuleCore(std::move(thread_name), db, stop, opt()) {}

ThreadModule_Base::ThreadModule_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop, const Options& o)
    : ThreadModuleCore(std::move(thread_name), db, stop, o) {}

void ThreadModule_Base::begin() { log("state: begin"); }
void ThreadModule_Base::end() { log("state: end"); }
void ThreadModule_Base::delay(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::optional<Value> ThreadModule_Base::send_cmd_await_result(const std::string& topic, const std::string& cmd,
                                                              const Value& params, int timeout_ms) {
  // The module's own thread delivers the answers into this queue. "delay" restarts the wait,
  // "partial" answers are collected; the request is always unregistered before returning.
  struct Slot {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<Value> answers;
  };
  // Held by shared pointer because deliver_result calls a copy of the callback outside its lock,
  // so the callback can still run after this function has unregistered it and returned.
  auto slot = std::make_shared<Slot>();
  std::int64_t id = register_result_callback(
      topic,
      [slot](const Value& r) {
        std::lock_guard lk(slot->mu);
        slot->answers.push_back(r);
        slot->cv.notify_all();
      },
      -1);
  // Registered before sending, so an answer that arrives at once already finds its pending entry
  // and its topic in the receive filter.
  send_cmd(topic, cmd, params, id);
  List partials;
  std::optional<Value> out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock lk(slot->mu);
  while (!out) {
    // wait_until returns false only when the deadline passed with the queue still empty; out stays
    // empty and the loop ends as a time-out.
    if (!slot->cv.wait_until(lk, deadline, [&] { return !slot->answers.empty(); })) break;
    Value r = std::move(slot->answers.front());
    slot->answers.pop_front();
    // The deadline restarts on every answer, so timeout_ms limits each gap rather than the whole
    // call: with 15000 and a "delay" every 10 s, the wait lasts until a final answer.
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::string kind = r.get_string(KEY_RESULT);
    const Value* c = r.get(KEY_CONTENT);
    if (kind == RESULT_DELAY) continue;
    if (kind == RESULT_PARTIAL) {
      partials.push_back(c ? *c : Value());
      continue;
    }
    Value content = c ? *c : Value();
    // Partial contents come first and the final one last: partials A and B, then "ok" with C, give
    // the content [A, B, C]; a missing content counts as a null value.
    if (!partials.empty()) {
      partials.push_back(std::move(content));
      content = Value(std::exchange(partials, {}));
    }
    out = Value(Dict{{KEY_RESULT, kind}, {KEY_CONTENT, std::move(content)}});
  }
  lk.unlock();
  unregister_result_callback(id);
  if (!out) logd(fmt::format("send_cmd_await_result: cmd timeout with cmd {}", cmd));
  return out;
}

// The base class answers only ping; an override that calls this keeps ping working.
void ThreadModule_Base::onTopicCMDIn(const std::string& cmd, const Value&, const Value& rqst_id,
                                     const Value& client_id) {
  if (cmd == CMD_PING) {
    logv(fmt::format("CMD_PING(rqst_id={}, client_id={})", repr(rqst_id), repr(client_id)));
    publish_result(cmd, RESULT_OK, std::nullopt, rqst_id, client_id);
  }
}

// onDataIn sees every item, even one that is not a mapping; per entry, route_entry delivers any
// result first, onDataIn_byTopic runs for the own topic and TOPICS_RX, and onTopicDataIn and
// command handling only for the own topic.
void ThreadModule_Base::dispatch(const Value& data) {
  onDataIn(data);
  if (!data.is_dict()) return;
  const Value client_id = client_id_of(data);
  for (const auto& [topic, value] : data.as_dict()) {
    auto r = route_entry(topic, value, data);
    if (!r) continue;
    onDataIn_byTopic(topic, value, client_id);
    if (!r->own) continue;
    onTopicDataIn(value, client_id);
    if (r->cmd) onTopicCMDIn(r->cmd->get_string(KEY_CMD), *r->cmd, r->rqst_id, client_id);
  }
}

// Time-outs are checked only here, so a request is noticed as expired on the first period step
// after its time-out.
void ThreadModule_Base::period_step() {
  period();
  expire_pending();
}

void ThreadModule_Base::run() {
  log("starting");
  // When subscribing fails, begin() and end() never run and the state stays as subscribe() left
  // it.
  if (!subscribe()) return;
  try {
    begin();
    setState(STATE_RUNNING);
    while (!should_stop()) {
      // Drains every queued item before loop() runs.
      for (auto e = inbox_->read2(); e.second; e = inbox_->read2()) {
        try {
          dispatch(*e.second);
        } catch (const std::exception& ex) {
          log(fmt::format("input data error: {}: {}", ex.what(), repr(topic_data_filter_for_print(*e.second))));
        }
      }
      loop();
      // With _loop_delay below zero the loop does not wait at all between rounds.
      if (period_due()) period_step();
      // Wake on new input instead of sleeping the whole loop delay.
      if (_loop_delay >= 0) inbox_->wait_for(_loop_delay);
    }
    end();
    setState(STATE_FINISHED);
  } catch (const std::exception& ex) {
    LogE(fmt::format("[{}] {}", thread_name(), ex.what()));
    setState(STATE_ERROR);
  }
  unsubscribe();
  log("finished");
}

}  // namespace mv
