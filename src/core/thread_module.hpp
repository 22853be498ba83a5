// ThreadModule_Base: a service thread that subscribes to the broadcaster under its thread name,
// drains its inbox, dispatches what arrives to overridable hooks, runs a periodic hook, and speaks
// the command protocol (commands, results with request ids, time-outs, state reports, toasts).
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

class ThreadModule_Base : public AppThread {
 public:
  using ResultCallback = std::function<void(const Value& result)>;

  ThreadModule_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop);
  ThreadModule_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop, const Options& o);
  ~ThreadModule_Base() override;

  // AppThread
  const std::string& thread_name() const override { return thread_name_; }
  void start() override;
  bool join_for(std::chrono::milliseconds timeout) override { return thread_.join_for(timeout); }
  bool is_alive() const override { return thread_.is_alive(); }

  // The thread body (also callable directly, e.g. from tests).
  void run();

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
  // Blocks until the result arrives (or the time-out); call only from another thread.
  std::optional<Value> send_cmd_await_result(const std::string& topic, const std::string& cmd,
                                             const Value& params = Value(), int timeout_ms = 15000);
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

 protected:
  // ---- hooks ----
  virtual void begin();
  virtual void loop() {}
  virtual void end();
  virtual void period() {}
  virtual void onDataIn(const Value&) {}
  virtual void onDataIn_byTopic(const std::string&, const Value&, const Value&) {}
  virtual void onTopicDataIn(const Value&, const Value&) {}
  virtual void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id);
  virtual void delay(int ms);

  void dispatch(const Value& data);
  void period_step();

  DataBroadcaster& databroad_;
  StopEvent& event_stop_;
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
  std::shared_ptr<DataBuffer> inbox_;
  std::int64_t _last_time_period;
  mutable std::mutex state_mu_;
  std::string state_ = "initialized";
  std::atomic<bool> _terminate{false};
  mutable std::mutex pending_mu_;
  std::map<std::int64_t, Pending> pending_;
  TimedThread thread_;
};

}  // namespace mv
