// ThreadModule_AsyncBase: a thread module whose hooks are coroutines on an event loop running on
// the module's own thread. Each received dictionary gets its own handler task, so handlers of
// several dictionaries interleave at their waiting points (delay, send_cmd_await_result).
#pragma once

#include <utility>  // must precede Asio: its awaitable header misses this include

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/thread_module_core.hpp"

namespace mv {

template <typename T = void> using Task = boost::asio::awaitable<T>;

// Lets a task on an event loop sleep until a time-out ends or an entry reaches `inbox` while it
// is empty (the task empties its inbox before each wait, so no entry is left waiting). Detaches
// from the inbox when destroyed.
class InboxWait {
 public:
  InboxWait(boost::asio::io_context& io, std::shared_ptr<DataBuffer> inbox);
  ~InboxWait();
  InboxWait(const InboxWait&) = delete;
  InboxWait& operator=(const InboxWait&) = delete;
  // Waits at most `ms` milliseconds.
  Task<> wait(int ms);

 private:
  std::shared_ptr<DataBuffer> inbox_;
  std::shared_ptr<boost::asio::steady_timer> timer_;
};

class ThreadModule_AsyncBase : public ThreadModuleCore {
 public:
  ThreadModule_AsyncBase(std::string thread_name, DataBroadcaster& db, StopEvent& stop);
  ThreadModule_AsyncBase(std::string thread_name, DataBroadcaster& db, StopEvent& stop, const Options& o);

  void run() override;

  // Sends a command and waits (without blocking the loop) for its final result. A "delay" result
  // restarts the time-out; "partial" results restart it and are collected. Returns
  // {"result": R, "content": C} with C the list of partial contents followed by the final
  // content when partial results came, else the final content; nothing after the time-out.
  Task<std::optional<Value>> send_cmd_await_result(const std::string& topic, const std::string& cmd,
                                                   const Value& params = Value(), int timeout_ms = 15000);

 protected:
  virtual Task<> begin();
  virtual Task<> loop();
  virtual Task<> end();
  virtual Task<> period();
  virtual Task<> onDataIn(const Value& data);
  virtual Task<> onDataIn_byTopic(const std::string& topic, const Value& value, const Value& client_id);
  virtual Task<> onTopicDataIn(const Value& value, const Value& client_id);
  virtual Task<> onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id);
  // Yields to the event loop for at least `ms` milliseconds.
  Task<> delay(int ms);

  boost::asio::io_context& io() { return io_; }

 private:
  Task<> main_task();
  Task<> inbox_task();
  Task<> periodic_task();
  Task<> handle(Value data);

  boost::asio::io_context io_;
  int active_handlers_ = 0;
  bool periodic_done_ = false;
};

// Validation module: once every named thread is subscribed it runs validate_main once and ends.
class ThreadModule_Validate_Base : public ThreadModule_AsyncBase {
 public:
  ThreadModule_Validate_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop, const Options& o,
                             std::vector<std::string> threads);

 protected:
  Task<> period() override;
  virtual Task<> validate_main() = 0;

 private:
  std::vector<std::string> threads_;
  bool done_ = false;
};

}  // namespace mv
