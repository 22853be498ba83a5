// ThreadModuleCore: what every thread module shares, whether its hooks run as plain calls
// (ThreadModule_Base) or as coroutines (ThreadModule_AsyncBase): identity, state, the sending
// functions of the command protocol, the pending-request table and the receive filter.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app_thread.hpp"
#include "core/data_broadcaster.hpp"
#include "core/value.hpp"

namespace mv {

class Options;

// Process-wide table of issued request ids (28-bit), so no two pending requests share an id.
class RequestIdTable {
 public:
  static constexpr std::int64_t kMaxId = 268435455;
  static RequestIdTable& instance();
  std::int64_t issue();  // draws random ids until a free one is found and records it
  void release(std::int64_t id);
  bool contains(std::int64_t id) const;

 private:
  mutable std::mutex mu_;
  std::map<std::int64_t, std::int64_t> issued_;  // id -> issue time (ms)
};

class ThreadModuleCore : public AppThread {
 public:
  using ResultCallback = std::function<void(const Value& result)>;

  ThreadModuleCore(std::string thread_name, DataBroadcaster& db, StopEvent& stop, const Options& o);
  ~ThreadModuleCore() override;

  // AppThread
  const std::string& thread_name() const override { return thread_name_; }
  void start() override;
  bool join_for(std::chrono::milliseconds timeout) override { return thread_.join_for(timeout); }
  bool is_alive() const override { return thread_.is_alive(); }
  // The thread body (also callable directly, e.g. from tests).
  virtual void run() = 0;

  // ---- sending ----
  void publish(Value data, const Value& client_id = Value(), const std::string& target_topic = "");
  void publish_raw(Value data, const Value& client_id = Value());
  void publish_state(Value data, const std::string& target_topic = "");
  // Result: {"result": RESULT, "cmd": CMD[, "rqst_id": ID][, "content": C]} under the topic.
  void publish_result(const std::string& cmd, const std::string& result, std::optional<Value> content = std::nullopt,
                      const Value& rqst_id = Value(), const Value& client_id = Value(),
                      const std::string& target_topic = "");
  void send_cmd(const std::string& topic, const std::string& cmd, const Value& params = Value(),
                const Value& rqst_id = Value());
  // Registers a callback for a result on `topic`; timeout_ms < 0 means no time-out.
  std::int64_t register_result_callback(const std::string& topic, ResultCallback cb, int timeout_ms = 10000);
  void unregister_result_callback(std::int64_t rqst_id);
  void send_cmd_callback_result(const std::string& topic, const std::string& cmd, const Value& params,
                                ResultCallback cb, int timeout_ms = 15000);
  void toast(const std::string& text, const std::string& title = "", const Value& client_id = Value(),
             const std::string& target_topic = "");

  void terminate();
  std::string getState() const;
  void setState(const std::string& s);
  void setLogLevel(bool debug, bool verbose);
  void log(const std::string& s) const;
  void logd(const std::string& s) const;
  void logv(const std::string& s) const;

  // Receive filter: TOPICS_RX (or TOPIC) followed by the topics of pending requests.
  std::vector<std::string> rx_filter() const;
  void rebuild_rx_filter();
  std::size_t pending_count() const;

  // ---- configuration (set in constructors of services) ----
  std::string TOPIC = "none";
  std::vector<std::string> TOPICS_RX;
  int _loop_delay = 10;
  int _period_dt = 1000;
  bool ignore_reflection = true;

  // Subscribes now, before start(), so messages sent between creating the module and its thread
  // running wait in its inbox instead of being lost (per-client services made on a connect).
  bool subscribe_before_start() { return subscribe(); }

 protected:
  // Subscribes with the receive filter (once: a module already subscribed stays so); logs and
  // sets "failed" when the name is taken.
  bool subscribe();
  void unsubscribe();
  // Delivers a result mapping found under a topic to its pending request, if any: "delay" and
  // "partial" keep the request alive with a fresh start time, anything else ends it.
  void deliver_result(const Value& topic_value);
  // How one top-level entry of a received dictionary is handled: the entry's result (if any)
  // goes to its pending request first; then the hooks run for the own topic and TOPICS_RX.
  struct TopicRoute {
    bool own = false;            // the module's own topic: onTopicDataIn (and commands) too
    const Value* cmd = nullptr;  // the command mapping of an own-topic entry, if any
    Value rqst_id;               // its request id, null when absent
  };
  // Applies the rules shared by every kind of module to one entry; nothing when no hook runs.
  std::optional<TopicRoute> route_entry(const std::string& topic, const Value& value, const Value& data);
  static Value client_id_of(const Value& data);
  // Ends the requests whose time-out passed, calling each callback with {"result": "timeout"}.
  void expire_pending();
  // True when the period has elapsed (and restarts it).
  bool period_due();
  bool should_stop() const { return event_stop_.is_set() || _terminate; }

  DataBroadcaster& databroad_;
  StopEvent& event_stop_;
  std::shared_ptr<DataBuffer> inbox_;
  bool subscribed_ = false;
  bool _enable_debug = false;
  bool _enable_verbose = false;

 private:
  struct Pending {
    std::string topic;
    ResultCallback cb;
    std::int64_t start_ms;
    int timeout_ms;  // < 0: none
  };
  std::vector<std::string> rx_filter_locked() const;

  std::string thread_name_;
  std::int64_t _last_time_period;
  mutable std::mutex state_mu_;
  std::string state_ = "initialized";
  std::atomic<bool> _terminate{false};
  mutable std::mutex pending_mu_;
  std::map<std::int64_t, Pending> pending_;
  TimedThread thread_;
};

}  // namespace mv
