// Threads owned by the application object: thread modules and plain thread functions share this
// interface so start-up and shutdown treat them alike.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace mv {

class DataBroadcaster;
class StateVector;

// The stop event: set once from any thread, read by all; never cleared.
class StopEvent {
 public:
  void set();
  bool is_set() const { return flag_.load(std::memory_order_acquire); }
  // Waits until set or the time-out passed; true when set.
  bool wait_for(std::chrono::milliseconds timeout) const;

 private:
  std::atomic<bool> flag_{false};
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
};

class AppThread {
 public:
  virtual ~AppThread() = default;
  virtual const std::string& thread_name() const = 0;
  virtual void start() = 0;
  // Waits for the thread to end; false when it still runs after the time-out (then abandoned).
  virtual bool join_for(std::chrono::milliseconds timeout) = 0;
  virtual bool is_alive() const = 0;
};

// A std::thread running a body, joinable with a time-out.
class TimedThread {
 public:
  ~TimedThread();
  void start(std::function<void()> body);
  bool join_for(std::chrono::milliseconds timeout);
  bool is_alive() const;

 private:
  struct Done {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
  };
  std::thread thread_;
  std::shared_ptr<Done> done_ = std::make_shared<Done>();
  bool started_ = false;
};

// A plain thread function with the arguments (thread name, broadcaster, stop event, state vector).
class FunctionThread : public AppThread {
 public:
  using Body = std::function<void(const std::string&, DataBroadcaster&, StopEvent&, StateVector&)>;
  FunctionThread(std::string name, Body body, DataBroadcaster& db, StopEvent& stop, StateVector& sv)
      : name_(std::move(name)), body_(std::move(body)), db_(db), stop_(stop), sv_(sv) {}

  const std::string& thread_name() const override { return name_; }
  void start() override;
  bool join_for(std::chrono::milliseconds timeout) override { return thread_.join_for(timeout); }
  bool is_alive() const override { return thread_.is_alive(); }

 private:
  std::string name_;
  Body body_;
  DataBroadcaster& db_;
  StopEvent& stop_;
  StateVector& sv_;
  TimedThread thread_;
};

}  // namespace mv
