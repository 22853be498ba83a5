#include "core/task_worker.hpp"

#include "core/syslog.hpp"

namespace mv {

TaskWorkerBase::~TaskWorkerBase() {
  // The job uses this object: a task still running when its owner goes is waited for.
  thread_.join_for(std::chrono::hours(24));
}

void TaskWorkerBase::doStart() {
  thread_.start([this] {
    try {
      run();
    } catch (const std::exception& e) {
      log(std::string("task failed: ") + e.what());
      setResult(Dict{{"error_msg", e.what()}});
      setState("error");
    }
  });
}

std::string TaskWorkerBase::getState() const {
  std::lock_guard lk(mu_);
  return state_;
}

void TaskWorkerBase::setState(const std::string& s) {
  std::lock_guard lk(mu_);
  state_ = s;
}

double TaskWorkerBase::getProgress() const {
  std::lock_guard lk(mu_);
  return progress_;
}

void TaskWorkerBase::setProgress(double p) {
  std::lock_guard lk(mu_);
  progress_ = p;
}

void TaskWorkerBase::setResult(const Value& dict) {
  if (!dict.is_dict()) return;
  std::lock_guard lk(mu_);
  for (const auto& [k, v] : dict.as_dict()) result_.as_dict().set(k, v);
}

Value TaskWorkerBase::getResult() const {
  std::lock_guard lk(mu_);
  return result_;
}

void TaskWorkerBase::log(const std::string& s) const { Log("[" + name_ + "] " + s, CONSOLE_COLOR_CYAN); }

}  // namespace mv
