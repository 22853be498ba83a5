/*
 * Runs named jobs from a process-wide registry, either on a thread owned by a TaskWorkerBase or in
 * a separate worker process. In thread mode the job reports through the object's own setters,
 * which mu_ guards. In process mode, start_process creates a SharedTaskBlock and spawns the worker
 * command with the block name, job name and JSON params. On the child side, run_task_worker_child
 * reports through SharedContext, which writes every change into the block. The getters go through
 * snapshot, which in process mode first reaps an ended child and prefers the block's contents over
 * the local fields.
 */
#include "core/task_worker.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "core/json.hpp"
#include "core/paths.hpp"
#include "core/process.hpp"
#include "core/shared_task_block.hpp"
#include "core/syslog.hpp"
#include "core/topic_vocabulary.hpp"

namespace mv {

namespace {
// Guards the registry returned by jobs().
std::mutex g_jobs_mu;
std::map<std::string, TaskJob>& jobs() {
  // A function-local static, built on first use, so registration from other static initialisers
  // finds it ready.
  static std::map<std::string, TaskJob> j;
  return j;
}

std::vector<std::string>& worker_command() {
  static std::vector<std::string> cmd;
  return cmd;
}

std::vector<std::string> default_worker_command() {
  std::filesystem::path dir = std::filesystem::path(PATH().FILE_MAIN).parent_path();
  // By default the worker is the morvane-tool program beside the main program file, given the
  // task-worker command.
  return {(dir / "morvane-tool").string(), "task-worker"};
}
}  // namespace

void register_task_job(const std::string& name, TaskJob job) {
  std::lock_guard lk(g_jobs_mu);
  // Registering a name again replaces its job.
  jobs()[name] = std::move(job);
}

const TaskJob* find_task_job(const std::string& name) {
  std::lock_guard lk(g_jobs_mu);
  auto it = jobs().find(name);
  // The returned pointer outlives the lock, since std::map nodes do not move on insertion.
  return it == jobs().end() ? nullptr : &it->second;
}

void TaskWorkerBase::set_worker_command(std::vector<std::string> argv_prefix) {
  // An empty prefix restores the default command at start.
  worker_command() = std::move(argv_prefix);
}

TaskWorkerBase::TaskWorkerBase(std::string name) : name_(std::move(name)) {}

TaskWorkerBase::TaskWorkerBase(std::string name, std::string job, Value params, bool multiprocess)
    : name_(std::move(name)), job_(std::move(job)), params_(std::move(params)), multiprocess_(multiprocess) {}

TaskWorkerBase::~TaskWorkerBase() {
  // The child is killed and waited for so it leaves no zombie behind.
  if (multiprocess_ && child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  // The job uses this object: a task thread still running when its owner goes is waited for.
  thread_.join_for(std::chrono::hours(24));
}

void TaskWorkerBase::run() {
  const TaskJob* job = find_task_job(job_);
  // In thread mode the lambda in doStart turns this exception into an error result.
  if (!job) throw std::runtime_error(fmt::format("unknown task job '{}'", job_));
  (*job)(*this, params_);
}

void TaskWorkerBase::doStart() {
  if (multiprocess_) {
    start_process();
    return;
  }
  // Exceptions become an error message in the result plus STATE_ERROR, instead of escaping the
  // thread.
  thread_.start([this] {
    try {
      run();
    } catch (const std::exception& e) {
      log(std::string("task failed: ") + e.what());
      setResult(Dict{{KEY_ERROR_MSG, e.what()}});
      setState(STATE_ERROR);
    }
  });
}

void TaskWorkerBase::start_process() {
  console_line(">>> USING MULTIPROCESS");
  shared_ = SharedTaskBlock::create();
  // The block starts out holding the local initial values before the child writes anything.
  shared_->write(state_, progress_, result_);
  std::vector<std::string> argv = worker_command().empty() ? default_worker_command() : worker_command();
  // E.g. the default gives morvane-tool task-worker --shm <name> --job <job> --params <json>.
  argv.insert(argv.end(), {"--shm", shared_->name(), "--job", job_, "--params", json_dump(params_)});
  pid_t pid = spawn_process(argv);
  if (pid < 0) {
    log(fmt::format("cannot start worker process {}: {}", argv[0], std::strerror(errno)));
    shared_->write(STATE_ERROR, 0.0, Dict{{KEY_ERROR_MSG, "cannot start worker process"}});
    return;
  }
  child_ = pid;
}

// Collects an ended child; a child that ended without reporting an end state is an error.
void TaskWorkerBase::reap_child(bool wait) const {
  if (child_ <= 0) return;
  int status = 0;
  // With WNOHANG a running child returns 0 and nothing changes.
  pid_t r = ::waitpid(child_, &status, wait ? 0 : WNOHANG);
  if (r != child_) return;
  // Cleared before reading, so later calls do not wait for the same child again.
  child_ = -1;
  std::string st;
  double pr = 0;
  Value res;
  shared_->read(st, pr, res);
  bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // A child that crashed or exited non-zero without reporting an error itself is marked
  // STATE_ERROR; its progress and result are kept.
  if (!clean && st != STATE_ERROR) {
    std::string why = WIFSIGNALED(status) ? fmt::format("worker process killed by signal {}", WTERMSIG(status))
                                          : fmt::format("worker process exited with status {}", WEXITSTATUS(status));
    log(why);
    // The reason is added only when the result is a mapping.
    if (res.is_dict()) res.as_dict().set(KEY_ERROR_MSG, why);
    shared_->write(STATE_ERROR, pr, res);
  }
}

bool TaskWorkerBase::isRunning() const {
  if (!multiprocess_) return thread_.is_alive();
  reap_child(false);
  return child_ > 0;
}

bool TaskWorkerBase::join_for(std::chrono::milliseconds timeout) {
  if (!multiprocess_) return thread_.join_for(timeout);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Polls every 5 ms; each poll also reaps the child once it ends.
  while (isRunning()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TaskWorkerBase::Snapshot TaskWorkerBase::snapshot() const {
  if (multiprocess_ && shared_) {
    reap_child(false);
    Snapshot s;
    // If no consistent read is possible, the local fields are returned instead.
    if (shared_->read(s.state, s.progress, s.result)) return s;
  }
  std::lock_guard lk(mu_);
  return {state_, progress_, result_};
}

std::string TaskWorkerBase::getState() const { return snapshot().state; }
double TaskWorkerBase::getProgress() const { return snapshot().progress; }
Value TaskWorkerBase::getResult() const { return snapshot().result; }

void TaskWorkerBase::setState(const std::string& s) {
  std::lock_guard lk(mu_);
  state_ = s;
}

void TaskWorkerBase::setProgress(double p) {
  std::lock_guard lk(mu_);
  progress_ = p;
}

void TaskWorkerBase::setResult(const Value& dict) {
  if (!dict.is_dict()) return;
  std::lock_guard lk(mu_);
  // Keys merge into the existing result; keys not given keep their values.
  for (const auto& [k, v] : dict.as_dict()) result_.as_dict().set(k, v);
}

void TaskWorkerBase::log(const std::string& s) const { Log("[" + name_ + "] " + s, CONSOLE_COLOR_CYAN); }

// ---- child side ----

namespace {
// Reports straight into the shared block.
class SharedContext : public TaskContext {
 public:
  // Each setter rewrites the whole block at once, so the parent sees every change.
  SharedContext(SharedTaskBlock& b, std::string name) : block_(b), name_(std::move(name)) {}
  void setState(const std::string& s) override {
    state_ = s;
    flush();
  }
  void setProgress(double p) override {
    progress_ = p;
    flush();
  }
  void setResult(const Value& dict) override {
    if (!dict.is_dict()) return;
    for (const auto& [k, v] : dict.as_dict()) result_.as_dict().set(k, v);
    flush();
  }
  void log(const std::string& s) const override { Log("[" + name_ + "] " + s, CONSOLE_COLOR_CYAN); }
  void flush() { block_.write(state_, progress_, result_); }

  // NOLINTBEGIN(readability-identifier-naming): public, the child's error path sets them directly
  std::string state_ = "init";
  double progress_ = 0.0;
  Value result_ = Dict{};
  // NOLINTEND(readability-identifier-naming)

 private:
  SharedTaskBlock& block_;
  std::string name_;
};
}  // namespace

// Returns 1 only when the block is missing; a failed job still returns 0, and the parent learns of
// the failure from the block's state.
int run_task_worker_child(const std::string& shm_name, const std::string& job, const Value& params) {
  auto block = SharedTaskBlock::open(shm_name);
  if (!block) {
    LogE(fmt::format("task worker: shared block {} not found", shm_name));
    return 1;
  }
  SharedContext ctx(*block, "task_" + job);
  const TaskJob* fn = find_task_job(job);
  try {
    if (!fn) throw std::runtime_error(fmt::format("unknown task job '{}'", job));
    (*fn)(ctx, params);
  } catch (const std::exception& e) {
    ctx.log(std::string("task failed: ") + e.what());
    // The fields are set directly and flushed once, giving the parent a single write with both the
    // error and the state.
    ctx.result_.as_dict().set(KEY_ERROR_MSG, e.what());
    ctx.state_ = STATE_ERROR;
    ctx.flush();
  }
  return 0;
}

}  // namespace mv
