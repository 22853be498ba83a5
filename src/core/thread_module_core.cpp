/*
 * Implements the shared core of thread modules: a process-wide request-id table, state and
 * logging, publishing through the DataBroadcaster, and the pending-request table that ties a sent
 * command to its result callback. A request goes from register_result_callback and send_cmd to
 * either deliver_result, called from the receiving loop, or expire_pending, called on the period;
 * each removes it from pending_ and releases its id. The receive filter is the module's topics
 * plus the topic of each pending request and is reapplied whenever pending_ changes, so results
 * for pending requests reach the inbox. pending_mu_ guards pending_ and the filter; the state has
 * its own mutex.
 */
#include "core/thread_module_core.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "core/clock.hpp"
#include "core/options.hpp"
#include "core/syslog.hpp"
#include "core/topic_vocabulary.hpp"

namespace mv {

// ---- RequestIdTable ----

RequestIdTable& RequestIdTable::instance() {
  static RequestIdTable t;
  return t;
}

std::int64_t RequestIdTable::issue() {
  // Each thread seeds its own engine once, so concurrent callers share no engine; only the table
  // itself is locked.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uniform_int_distribution<std::int64_t> dist(0, kMaxId);
  std::lock_guard lk(mu_);
  while (true) {
    std::int64_t id = dist(rng);
    // emplace fails for an id already issued, and a new one is drawn; ids range over 0 to kMaxId
    // inclusive.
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

// ---- ThreadModuleCore ----

ThreadModuleCore::ThreadModuleCore(std::string thread_name, DataBroadcaster& db, StopEvent& stop, const Options& o)
    : databroad_(db),
      event_stop_(stop),
      _enable_debug(o.flag("debug")),
      _enable_verbose(o.flag("verbose")),
      thread_name_(std::move(thread_name)),
      _last_time_period(mono_ms()) {}

// Ids of requests still pending go back to the process table; their callbacks are not called.
ThreadModuleCore::~ThreadModuleCore() {
  std::lock_guard lk(pending_mu_);
  for (const auto& [id, p] : pending_) RequestIdTable::instance().release(id);
}

void ThreadModuleCore::start() {
  // The thread calls run() on this object, so the module must outlive its thread.
  thread_.start([this] { run(); });
}

void ThreadModuleCore::log(const std::string& s) const { Log("[" + thread_name_ + "] " + s); }
void ThreadModuleCore::logd(const std::string& s) const {
  if (_enable_debug) log(s);
}
void ThreadModuleCore::logv(const std::string& s) const {
  if (_enable_verbose) log(s);
}

void ThreadModuleCore::setLogLevel(bool debug, bool verbose) {
  _enable_debug = debug;
  _enable_verbose = verbose;
}

std::string ThreadModuleCore::getState() const {
  std::lock_guard lk(state_mu_);
  return state_;
}

void ThreadModuleCore::setState(const std::string& s) {
  std::lock_guard lk(state_mu_);
  state_ = s;
}

void ThreadModuleCore::terminate() {
  log("state: terminate");
  _terminate = true;
}

bool ThreadModuleCore::subscribe() {
  if (subscribed_) return true;
  inbox_ = databroad_.subscribe(thread_name_, rx_filter(), ignore_reflection);
  // A null inbox is the failure case; subscribed_ stays false, so a later call tries again.
  if (!inbox_) {
    log("Error: Failed to subscribe to databroad");
    setState(STATE_FAILED);
    return false;
  }
  subscribed_ = true;
  rebuild_rx_filter();  // requests registered while subscribing
  return true;
}

void ThreadModuleCore::unsubscribe() {
  databroad_.unsubscribe(thread_name_);
  subscribed_ = false;
}

bool ThreadModuleCore::period_due() {
  const std::int64_t now = mono_ms();
  // The period must be exceeded, not just reached: with _period_dt 1000 a step 1000 ms after the
  // last is not due, 1001 ms is, and the next period counts from that moment.
  if (now - _last_time_period <= _period_dt) return false;
  _last_time_period = now;
  return true;
}

// ---- receive filter ----

std::vector<std::string> ThreadModuleCore::rx_filter_locked() const {
  // A non-empty TOPICS_RX is used instead of TOPIC; each pending topic is appended once, in order
  // of request id.
  std::vector<std::string> f = TOPICS_RX.empty() ? std::vector<std::string>{TOPIC} : TOPICS_RX;
  for (const auto& [id, p] : pending_)
    if (std::find(f.begin(), f.end(), p.topic) == f.end()) f.push_back(p.topic);
  return f;
}

std::vector<std::string> ThreadModuleCore::rx_filter() const {
  std::lock_guard lk(pending_mu_);
  return rx_filter_locked();
}

void ThreadModuleCore::rebuild_rx_filter() {
  // Computed and applied under one lock: a rebuild on the loop thread must not overwrite the
  // filter of a request registered meanwhile from another thread. No effect before subscribing.
  std::lock_guard lk(pending_mu_);
  databroad_.set_rx_filter(thread_name_, rx_filter_locked());
}

std::size_t ThreadModuleCore::pending_count() const {
  std::lock_guard lk(pending_mu_);
  return pending_.size();
}

// ---- sending ----

void ThreadModuleCore::publish(Value data, const Value& client_id, const std::string& target_topic) {
  Dict d;
  // An empty target publishes under the module's own topic; the client id sits beside the topic at
  // the top level.
  d.set(target_topic.empty() ? TOPIC : target_topic, std::move(data));
  if (!client_id.is_null()) d.set(KEY_CLIENT_ID, client_id);
  databroad_.publish_move(thread_name_, Value(std::move(d)));
}

void ThreadModuleCore::publish_raw(Value data, const Value& client_id) {
  // Only a mapping gets the client id; other data is published unchanged.
  if (!client_id.is_null() && data.is_dict()) data.as_dict().set(KEY_CLIENT_ID, client_id);
  databroad_.publish_move(thread_name_, std::move(data));
}

void ThreadModuleCore::publish_state(Value data, const std::string& target_topic) {
  Dict update;
  update.set(target_topic.empty() ? TOPIC : target_topic, std::move(data));
  // The data ends up as {TOPIC_STATE: {SUBTOPIC_STATE_UPDATE: {topic: data}}}.
  databroad_.publish_move(thread_name_, Value(Dict{{TOPIC_STATE, Dict{{SUBTOPIC_STATE_UPDATE, std::move(update)}}}}));
}

void ThreadModuleCore::publish_result(const std::string& cmd, const std::string& result, std::optional<Value> content,
                                      const Value& rqst_id, const Value& client_id, const std::string& target_topic) {
  Dict r{{KEY_RESULT, result}, {KEY_CMD, cmd}};
  if (!rqst_id.is_null()) r.set(KEY_RQST_ID, rqst_id);
  if (content) r.set(KEY_CONTENT, std::move(*content));
  // Wrapped under SUBTOPIC_RESULT, the layout deliver_result looks for in received entries.
  publish(Dict{{SUBTOPIC_RESULT, std::move(r)}}, client_id, target_topic);
}

void ThreadModuleCore::send_cmd(const std::string& topic, const std::string& cmd, const Value& params,
                                const Value& rqst_id) {
  Dict c{{KEY_CMD, cmd}};
  // Only the keys of a mapping are merged into the command; params of any other kind are dropped.
  if (params.is_dict())
    for (const auto& [k, v] : params.as_dict()) c.set(k, v);
  if (!rqst_id.is_null()) c.set(KEY_RQST_ID, rqst_id);
  databroad_.publish_move(thread_name_, Value(Dict{{topic, Dict{{SUBTOPIC_CMD, std::move(c)}}}}));
}

std::int64_t ThreadModuleCore::register_result_callback(const std::string& topic, ResultCallback cb, int timeout_ms) {
  // The filter is rebuilt after the lock is released because rebuild_rx_filter takes pending_mu_
  // itself and a std::mutex is not re-entrant.
  std::int64_t id = RequestIdTable::instance().issue();
  {
    std::lock_guard lk(pending_mu_);
    pending_[id] = Pending{topic, std::move(cb), mono_ms(), timeout_ms};
  }
  rebuild_rx_filter();
  return id;
}

void ThreadModuleCore::unregister_result_callback(std::int64_t rqst_id) {
  {
    std::lock_guard lk(pending_mu_);
    pending_.erase(rqst_id);
  }
  // An id with no pending entry is still released from the process table.
  RequestIdTable::instance().release(rqst_id);
  rebuild_rx_filter();
}

void ThreadModuleCore::send_cmd_callback_result(const std::string& topic, const std::string& cmd, const Value& params,
                                                ResultCallback cb, int timeout_ms) {
  // Without a callback nothing is registered and no command is sent.
  if (!cb) {
    log("WARNING: Missing callback in send_cmd_callback_result");
    return;
  }
  // Registered before sending so a reply that arrives at once finds its entry.
  std::int64_t id = register_result_callback(topic, std::move(cb), timeout_ms);
  send_cmd(topic, cmd, params, id);
}

void ThreadModuleCore::toast(const std::string& text, const std::string& title, const Value& client_id,
                             const std::string& target_topic) {
  logd(fmt::format("toast: txt={} | title={} | client_id={}", text, title, repr(client_id)));
  databroad_.publish_move(thread_name_,
                          Value(Dict{{TOPIC_MSGS, Dict{{KEY_TOPIC, target_topic.empty() ? TOPIC : target_topic},
                                                       {KEY_TYPE, MSG_TYPE_TOAST},
                                                       {KEY_TEXT, text},
                                                       {KEY_TITLE, title}}},
                                     {KEY_CLIENT_ID, client_id}}));
}

// ---- results and time-outs ----

void ThreadModuleCore::deliver_result(const Value& topic_value) {
  const Value* res = topic_value.get(SUBTOPIC_RESULT);
  // Entries without a result mapping, or whose request id is missing or not an integer, are
  // ignored, as are ids not pending here (other modules' requests, or ended ones).
  if (!res || !res->is_dict()) return;
  const Value* id = res->get(KEY_RQST_ID);
  if (!id || !id->is_int()) return;
  ResultCallback cb;
  {
    std::lock_guard lk(pending_mu_);
    auto it = pending_.find(id->as_int());
    if (it == pending_.end()) return;
    cb = it->second.cb;
    std::string r = res->get_string(KEY_RESULT);
    if (r == RESULT_DELAY || r == RESULT_PARTIAL) {
      // "delay" and "partial" restart the time-out: with 10000 ms, a delay at 9 s gives another 10
      // s from then.
      it->second.start_ms = mono_ms();
    } else {
      pending_.erase(it);
      RequestIdTable::instance().release(id->as_int());
    }
  }
  // Called after the lock is released, so the callback may itself register or unregister requests
  // without deadlocking.
  if (cb) cb(*res);
  rebuild_rx_filter();
}

std::optional<ThreadModuleCore::TopicRoute> ThreadModuleCore::route_entry(const std::string& topic, const Value& value,
                                                                          const Value& data) {
  if (value.is_null()) {
    log(fmt::format(">>> data_topic is None for topic {}: {}", topic, repr(data)));
    return std::nullopt;
  }
  // Runs for every non-null entry before the topic check, so a result on any topic reaches its
  // pending request even when no hook runs for that topic.
  deliver_result(value);
  TopicRoute r;
  r.own = topic == TOPIC;
  if (!r.own && std::find(TOPICS_RX.begin(), TOPICS_RX.end(), topic) == TOPICS_RX.end()) return std::nullopt;
  if (r.own) {
    // Only an own-topic entry whose command is a mapping is treated as a command; its request id
    // stays null when absent.
    if (const Value* c = value.get(SUBTOPIC_CMD); c && c->is_dict()) {
      r.cmd = c;
      if (const Value* id = c->get(KEY_RQST_ID)) r.rqst_id = *id;
    }
  }
  return r;
}

Value ThreadModuleCore::client_id_of(const Value& data) {
  const Value* c = data.get(KEY_CLIENT_ID);
  return c ? *c : Value();
}

void ThreadModuleCore::expire_pending() {
  std::vector<std::pair<std::int64_t, ResultCallback>> expired;
  const std::int64_t now = mono_ms();
  {
    std::lock_guard lk(pending_mu_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      // Strictly past the time-out: with 10000 ms and start 0, now 10000 keeps the request, 10001
      // ends it; a negative time-out never ends it.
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
    // Callbacks run outside the lock, after their ids were released, and receive only {"result":
    // timeout} with no command or content.
    if (cb) cb(Value(Dict{{KEY_RESULT, RESULT_TIMEOUT}}));
  }
  if (!expired.empty()) rebuild_rx_filter();
}

}  // namespace mv
