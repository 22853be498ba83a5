// TaskWorkerBase: one long job (conversion, processing, import) run beside a service's loop, so
// the service stays responsive. State text, progress and result are readable while it runs.
//
// Two ways to run:
// - thread variant: the job runs on a thread of this process;
// - process variant (setting CORE_USE_MULTIPROCESS): the job runs in a child process started by
//   exec of our own worker command ("morvane-tool task-worker"); state, progress and result live
//   in a shared-memory block both processes map. A crashing child ends the task in "error".
// A job that should be able to run in either variant is registered by name (register_task_job)
// and takes its parameters as a Value, so the child can rebuild it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/app_thread.hpp"
#include "core/value.hpp"

namespace mv {

// What a running job may report.
class TaskContext {
 public:
  virtual ~TaskContext() = default;
  virtual void setState(const std::string& s) = 0;
  virtual void setProgress(double p) = 0;
  // Merges the given keys into the result mapping.
  virtual void setResult(const Value& dict) = 0;
  virtual void log(const std::string& s) const = 0;
};

using TaskJob = std::function<void(TaskContext& ctx, const Value& params)>;

void register_task_job(const std::string& name, TaskJob job);
const TaskJob* find_task_job(const std::string& name);

class SharedTaskBlock;

class TaskWorkerBase : public TaskContext {
 public:
  // Thread variant running the virtual run().
  explicit TaskWorkerBase(std::string name);
  // Runs the registered job with these parameters, in a child process when `multiprocess`.
  TaskWorkerBase(std::string name, std::string job, Value params, bool multiprocess);
  ~TaskWorkerBase() override;

  void doStart();
  bool isRunning() const;
  // Waits for the job to end; false when it still runs after the time-out.
  bool join_for(std::chrono::milliseconds timeout);

  std::string getState() const;
  void setState(const std::string& s) override;
  double getProgress() const;
  void setProgress(double p) override;
  void setResult(const Value& dict) override;
  Value getResult() const;

  void log(const std::string& s) const override;
  const std::string& name() const { return name_; }
  bool multiprocess() const { return multiprocess_; }

  // The worker command of the process variant: the program's own "morvane-tool task-worker"
  // beside the running executable unless set (tests).
  static void set_worker_command(std::vector<std::string> argv_prefix);

 protected:
  // The job of the thread variant. An exception ends the task in "error" with "error_msg".
  virtual void run();

 private:
  struct Snapshot {
    std::string state;
    double progress = 0.0;
    Value result;
  };
  // State, progress and result as the job last reported them (from the shared block when the
  // job runs in a worker process).
  Snapshot snapshot() const;
  void start_process();
  void reap_child(bool wait) const;

  std::string name_;
  std::string job_;
  Value params_;
  bool multiprocess_ = false;

  mutable std::mutex mu_;
  std::string state_ = "init";
  double progress_ = 0.0;
  Value result_ = Dict{};
  TimedThread thread_;

  std::unique_ptr<SharedTaskBlock> shared_;
  mutable pid_t child_ = -1;
};

// Child side of the process variant: runs `job` with `params`, reporting into the shared block
// named `shm_name`. Returns the process exit status.
int run_task_worker_child(const std::string& shm_name, const std::string& job, const Value& params);

}  // namespace mv
