// TaskWorkerBase: one long job (conversion, processing, zipping) run beside a service's loop, so
// the service stays responsive. State text, progress and result are readable while it runs.
// This is the thread variant.
#pragma once

#include <mutex>
#include <string>

#include "core/app_thread.hpp"
#include "core/value.hpp"

namespace mv {

class TaskWorkerBase {
 public:
  explicit TaskWorkerBase(std::string name) : name_(std::move(name)) {}
  virtual ~TaskWorkerBase();

  void doStart();
  bool isRunning() const { return thread_.is_alive(); }
  // Waits for the job to end; false when it still runs after the time-out.
  bool join_for(std::chrono::milliseconds timeout) { return thread_.join_for(timeout); }

  std::string getState() const;
  void setState(const std::string& s);
  double getProgress() const;
  void setProgress(double p);
  // Merges the given keys into the result mapping.
  void setResult(const Value& dict);
  Value getResult() const;

  void log(const std::string& s) const;
  const std::string& name() const { return name_; }

 protected:
  // The job. An exception ends the task in state "error" with "error_msg" in the result.
  virtual void run() = 0;

 private:
  std::string name_;
  mutable std::mutex mu_;
  std::string state_ = "init";
  double progress_ = 0.0;
  Value result_ = Dict{};
  TimedThread thread_;
};

}  // namespace mv
