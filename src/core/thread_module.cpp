#include "core/thread_module.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <random>
#include <thread>

#include "core/clock.hpp"
#include "core/options.hpp"
#include "core/syslog.hpp"
#include "core/topic_helpers.hpp"

namespace mv {

// ---- RequestIdTable ----

RequestIdTable& RequestIdTable::instance() {
  static RequestIdTable t;
  return t;
}

std::int64_t RequestIdTable::issue() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uniform_int_distribution<std::int64_t> dist(0, kMaxId);
  std::lock_guard lk(mu_);
  while (true) {
    std::int64_t id = dist(rng);
    if (issued_.emplace(id, mono_ms()).second) return id;
  }
}

void RequestIdTable::release(std::int64_t id) {
  std::lock_guard lk(mu_);
  issued_.erase(id);
}

bool RequestIdTable::contains(std::int64_t id) const {
  std::lock_guard lk(mu_);
  return issued_.count(id) != 0;
}

// ---- ThreadModule_Base ----

ThreadModule_Base::ThreadModule_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop)
    : ThreadModule_Base(std::move(thread_name), db, stop, opt()) {}

ThreadModule_Base::ThreadModule_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop, const Options& o)
    : databroad_(db),
      event_stop_(stop),
      _enable_debug(o.flag("debug")),
      _enable_verbose(o.flag("verbose")),
      thread_name_(std::move(thread_name)),
      _last_time_period(mono_ms()) {}

ThreadModule_Base::~ThreadModule_Base() {
  std::lock_guard lk(pending_mu_);
  for (const auto& [id, p] : pending_) RequestIdTable::instance().release(id);
}

void ThreadModule_Base::start() {
  thread_.start([this] { run(); });
}

void ThreadModule_Base::log(const std::string& s) const { Log("[" + thread_name_ + "] " + s); }
void ThreadModule_Base::logd(const std::string& s) const {
  if (_enable_debug) log(s);
}
void ThreadModule_Base::logv(const std::string& s) const {
  if (_enable_verbose) log(s);
}

void ThreadModule_Base::setLogLevel(bool debug, bool verbose) {
  _enable_debug = debug;
  _enable_verbose = verbose;
}

std::string ThreadModule_Base::getState() const {
  std::lock_guard lk(state_mu_);
  return state_;
}

void ThreadModule_Base::setState(const std::string& s) {
  std::lock_guard lk(state_mu_);
  state_ = s;
}

void ThreadModule_Base::terminate() {
  log("state: terminate");
  _terminate = true;
}

void ThreadModule_Base::begin() { log("state: begin"); }
void ThreadModule_Base::end() { log("state: end"); }
void ThreadModule_Base::delay(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- receive filter ----

std::vector<std::string> ThreadModule_Base::rx_filter_locked() const {
  std::vector<std::string> f = TOPICS_RX.empty() ? std::vector<std::string>{TOPIC} : TOPICS_RX;
  for (const auto& [id, p] : pending_)
    if (std::find(f.begin(), f.end(), p.topic) == f.end()) f.push_back(p.topic);
  return f;
}

std::vector<std::string> ThreadModule_Base::rx_filter() const {
  std::lock_guard lk(pending_mu_);
  return rx_filter_locked();
}

void ThreadModule_Base::rebuild_rx_filter() {
  // Computed and applied under one lock: a rebuild on the loop thread must not overwrite the
  // filter of a request registered meanwhile from another thread. No effect before subscribing.
  std::lock_guard lk(pending_mu_);
  databroad_.set_rx_filter(thread_name_, rx_filter_locked());
}

std::size_t ThreadModule_Base::pending_count() const {
  std::lock_guard lk(pending_mu_);
  return pending_.size();
}

// ---- sending ----

void ThreadModule_Base::publish(Value data, const Value& client_id, const std::string& target_topic) {
  Dict d;
  d.set(target_topic.empty() ? TOPIC : target_topic, std::move(data));
  if (!client_id.is_null()) d.set("client_id", client_id);
  databroad_.publish_move(thread_name_, Value(std::move(d)));
}

void ThreadModule_Base::publish_raw(Value data, const Value& client_id) {
  if (!client_id.is_null() && data.is_dict()) data.as_dict().set("client_id", client_id);
  databroad_.publish_move(thread_name_, std::move(data));
}

void ThreadModule_Base::publish_state(Value data, const std::string& target_topic) {
  Dict update;
  update.set(target_topic.empty() ? TOPIC : target_topic, std::move(data));
  databroad_.publish_move(thread_name_, Value(Dict{{"state", Dict{{"state_update", std::move(update)}}}}));
}

void ThreadModule_Base::publish_result(const std::string& cmd, const std::string& result, std::optional<Value> content,
                                       const Value& rqst_id, const Value& client_id, const std::string& target_topic) {
  Dict r{{"result", result}, {"cmd", cmd}};
  if (!rqst_id.is_null()) r.set("rqst_id", rqst_id);
  if (content) r.set("content", std::move(*content));
  publish(Dict{{"result", std::move(r)}}, client_id, target_topic);
}

void ThreadModule_Base::send_cmd(const std::string& topic, const std::string& cmd, const Value& params,
                                 const Value& rqst_id) {
  Dict c{{"cmd", cmd}};
  if (params.is_dict())
    for (const auto& [k, v] : params.as_dict()) c.set(k, v);
  if (!rqst_id.is_null()) c.set("rqst_id", rqst_id);
  databroad_.publish_move(thread_name_, Value(Dict{{topic, Dict{{"cmd", std::move(c)}}}}));
}

std::int64_t ThreadModule_Base::register_result_callback(const std::string& topic, ResultCallback cb, int timeout_ms) {
  std::int64_t id = RequestIdTable::instance().issue();
  {
    std::lock_guard lk(pending_mu_);
    pending_[id] = Pending{topic, std::move(cb), mono_ms(), timeout_ms};
  }
  rebuild_rx_filter();
  return id;
}

void ThreadModule_Base::unregister_result_callback(std::int64_t rqst_id) {
  {
    std::lock_guard lk(pending_mu_);
    pending_.erase(rqst_id);
  }
  RequestIdTable::instance().release(rqst_id);
  rebuild_rx_filter();
}

void ThreadModule_Base::send_cmd_callback_result(const std::string& topic, const std::string& cmd, const Value& params,
                                                 ResultCallback cb, int timeout_ms) {
  if (!cb) {
    log("WARNING: Missing callback in send_cmd_callback_result");
    return;
  }
  std::int64_t id = register_result_callback(topic, std::move(cb), timeout_ms);
  send_cmd(topic, cmd, params, id);
}

std::optional<Value> ThreadModule_Base::send_cmd_await_result(const std::string& topic, const std::string& cmd,
                                                              const Value& params, int timeout_ms) {
  struct Slot {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<Value> result;
  };
  auto slot = std::make_shared<Slot>();
  std::int64_t id = register_result_callback(
      topic,
      [slot](const Value& r) {
        std::lock_guard lk(slot->mu);
        if (!slot->result) slot->result = r;
        slot->cv.notify_all();
      },
      -1);
  send_cmd(topic, cmd, params, id);
  std::optional<Value> out;
  {
    std::unique_lock lk(slot->mu);
    slot->cv.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&] { return slot->result.has_value(); });
    out = slot->result;
  }
  if (!out) {
    logd(fmt::format("send_cmd_await_result: cmd timeout with cmd {}", cmd));
    unregister_result_callback(id);
  }
  return out;
}

void ThreadModule_Base::toast(const std::string& text, const std::string& title, const Value& client_id,
                              const std::string& target_topic) {
  logd(fmt::format("toast: txt={} | title={} | client_id={}", text, title, repr(client_id)));
  databroad_.publish_move(thread_name_, Value(Dict{{"msgs", Dict{{"topic", target_topic.empty() ? TOPIC : target_topic},
                                                                   {"type", "toast"},
                                                                   {"text", text},
                                                                   {"title", title}}},
                                                   {"client_id", client_id}}));
}

// ---- receiving ----

void ThreadModule_Base::onTopicCMDIn(const std::string& cmd, const Value&, const Value& rqst_id, const Value& client_id) {
  if (cmd == "ping") {
    logv(fmt::format("CMD_PING(rqst_id={}, client_id={})", repr(rqst_id), repr(client_id)));
    publish_result(cmd, "ok", std::nullopt, rqst_id, client_id);
  }
}

void ThreadModule_Base::dispatch(const Value& data) {
  onDataIn(data);
  if (!data.is_dict()) return;
  Value client_id;
  if (const Value* c = data.get("client_id")) client_id = *c;
  for (const auto& [topic, value] : data.as_dict()) {
    if (value.is_null()) {
      log(fmt::format(">>> data_topic is None for topic {}: {}", topic, repr(data)));
      continue;
    }
    if (const Value* res = value.get("result"); res && res->is_dict()) {
      const Value* id = res->get("rqst_id");
      if (id && id->is_int()) {
        ResultCallback cb;
        {
          std::lock_guard lk(pending_mu_);
          auto it = pending_.find(id->as_int());
          if (it != pending_.end()) {
            cb = it->second.cb;
            std::string r = res->get_string("result");
            if (r == "delay" || r == "partial") {
              it->second.start_ms = mono_ms();
            } else {
              pending_.erase(it);
              RequestIdTable::instance().release(id->as_int());
            }
          }
        }
        if (cb) {
          cb(*res);
          rebuild_rx_filter();
        }
      }
    }
    bool own = topic == TOPIC;
    if (!own && std::find(TOPICS_RX.begin(), TOPICS_RX.end(), topic) == TOPICS_RX.end()) continue;
    onDataIn_byTopic(topic, value, client_id);
    if (own) {
      onTopicDataIn(value, client_id);
      if (const Value* c = value.get("cmd"); c && c->is_dict()) {
        Value rqst_id;
        if (const Value* r = c->get("rqst_id")) rqst_id = *r;
        onTopicCMDIn(c->get_string("cmd"), *c, rqst_id, client_id);
      }
    }
  }
}

void ThreadModule_Base::period_step() {
  period();
  std::vector<std::pair<std::int64_t, ResultCallback>> expired;
  const std::int64_t now = mono_ms();
  {
    std::lock_guard lk(pending_mu_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.timeout_ms >= 0 && now - it->second.start_ms > it->second.timeout_ms) {
        expired.emplace_back(it->first, std::move(it->second.cb));
        RequestIdTable::instance().release(it->first);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [id, cb] : expired) {
    log(fmt::format("Timeout for Callback rqst_id={}", id));
    if (cb) cb(Value(Dict{{"result", "timeout"}}));
  }
  if (!expired.empty()) rebuild_rx_filter();
}

void ThreadModule_Base::run() {
  log("starting");
  inbox_ = databroad_.subscribe(thread_name_, rx_filter(), ignore_reflection);
  if (!inbox_) {
    log("Error: Failed to subscribe to databroad");
    setState("failed");
    return;
  }
  rebuild_rx_filter();  // requests registered while subscribing
  try {
    begin();
    setState("running");
    while (!event_stop_.is_set() && !_terminate) {
      for (auto e = inbox_->read2(); e.second; e = inbox_->read2()) {
        try {
          dispatch(*e.second);
        } catch (const std::exception& ex) {
          log(fmt::format("input data error: {}: {}", ex.what(), repr(topic_data_filter_for_print(*e.second))));
        }
      }
      loop();
      const std::int64_t now = mono_ms();
      if (now - _last_time_period > _period_dt) {
        _last_time_period = now;
        period_step();
      }
      // Wake on new input instead of sleeping the whole loop delay.
      if (_loop_delay >= 0) inbox_->wait_for(_loop_delay);
    }
    end();
    setState("finished");
  } catch (const std::exception& ex) {
    LogE(fmt::format("[{}] {}", thread_name_, ex.what()));
    setState("error");
  }
  databroad_.unsubscribe(thread_name_);
  log("finished");
}

}  // namespace mv
