/*
 * Serves the logfiles topic: each incoming command is matched against command_table and is either
 * answered at once by a read handler or turned into a Job and queued. Jobs run one at a time
 * through advance_jobs. A job runs its start function, then its steps one by one, each as a worker
 * task (a thread or a process), calling after_step as each task ends, and finally its finish
 * function. loop polls the running task, moves the queue forward and sends delay answers every
 * second to keep waiting requests open. An exception inside a job drops it and answers it with an
 * error.
 */
#include "services/logfiles_manager_service.hpp"

#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "core/clock.hpp"
#include "core/config.hpp"
#include "core/options.hpp"
#include "core/paths.hpp"
#include "core/setup_paths.hpp"
#include "core/topic_helpers.hpp"
#include "core/topic_vocabulary.hpp"
#include "samplegen.hpp"
#include "services/logfile_tasks.hpp"
#include "services/logfiles_manager_params.hpp"
#include "store/desktop_open.hpp"
#include "store/logfile_layout.hpp"
#include "store/plot_data.hpp"

namespace mv {

namespace fs = std::filesystem;

namespace {

// Date folder used by cmd_load_demo_day when the command names none.
constexpr const char* kDemoDatestring = "2024-06-01_demo";

// Row filter for CMD_EXPORT. Only a zip type picks the day-wide export row; any other export falls
// through to the per-log export row further down.
bool type_is_zip(const Value& d) { return d.get_string(KEY_TYPE) == FILE_TYPE_ZIP; }

// Runs a function of the program as a task of its own (thread variant only).
class FunctionTask : public TaskWorkerBase {
 public:
  FunctionTask(std::string name, std::function<void()> fn) : TaskWorkerBase(std::move(name)), fn_(std::move(fn)) {}

 protected:
  // The finished state and full progress are set only after fn returns.
  void run() override {
    setState(STATE_RUNNING);
    fn_();
    setProgress(1.0);
    setState(STATE_FINISHED);
  }

 private:
  std::function<void()> fn_;
};

// Chart values as a plain list; what is not a number becomes null.
List values_list(const std::vector<std::vector<float>>& seqs) {
  // Only the first sequence is used, and an empty input gives an empty list. NaN and infinities
  // become null values.
  List out;
  if (seqs.empty()) return out;
  out.reserve(seqs.front().size());
  for (float v : seqs.front()) out.push_back(std::isfinite(v) ? Value(static_cast<double>(v)) : Value());
  return out;
}

// Null in the answer when the command named no log number.
Value lognum_value(const std::optional<std::int64_t>& n) { return n ? Value(*n) : Value(); }

}  // namespace

std::string ThreadModule_LogfilesManager::TaskOutcome::error_msg() const {
  std::string msg = result.get_string(KEY_ERROR_MSG);
  // A task that left no error message still gets one naming the state it ended in.
  return msg.empty() ? fmt::format("task ended in state '{}'", state) : msg;
}

ThreadModule_LogfilesManager::ThreadModule_LogfilesManager(DataBroadcaster& db, StopEvent& stop)
    : ThreadModule_LogfilesManager(db, stop, opt()) {}

// The desktop option turns on both the folder change and the DIAdem rows; the demo option turns
// off every row marked as modifying.
ThreadModule_LogfilesManager::ThreadModule_LogfilesManager(DataBroadcaster& db, StopEvent& stop, const Options& o)
    : ThreadModule_Base("logfileman", db, stop, o) {
  TOPIC = TOPIC_LOGFILES;
  _loop_delay = 10;
  _period_dt = 1000;
  enable_diadem = o.flag("desktop");
  enable_change_path = o.flag("desktop");
  enable_modify = !o.flag("demo");
  use_multiprocess = CONFIG().get_bool("CORE_USE_MULTIPROCESS");
  // The manager is rooted at the absolute logfiles folder. cmd_change_path rebuilds it the same
  // way after the folder is changed.
  LogfileMan = std::make_unique<logfiles::LogFileManager>(fs::absolute(PATH().DIR_LOGFILES).string());
}

ThreadModule_LogfilesManager::~ThreadModule_LogfilesManager() = default;

// Each row holds the command, whether it modifies files, whether it needs the desktop, the keys
// that must be present, an optional filter, and either a read handler answered at once or a job
// builder. The same command may appear on several rows with different keys; for example, an import
// with path and lognums goes to cmd_import_from_path, and one with file_path goes to
// cmd_import_files.
const std::vector<ThreadModule_LogfilesManager::CommandRow>& ThreadModule_LogfilesManager::command_table() {
  using S = ThreadModule_LogfilesManager;
  // In this order; the first row whose command, needs and required parameters match handles it.
  static const std::vector<CommandRow> rows = {
      {CMD_DEV1, false, false, {}, nullptr, &S::cmd_dev, nullptr},
      {CMD_DEV2, false, false, {}, nullptr, &S::cmd_dev, nullptr},
      {CMD_DEV3, false, false, {}, nullptr, &S::cmd_dev, nullptr},
      {CMD_CHANGE_PATH, false, true, {}, nullptr, nullptr, &S::cmd_change_path},
      {CMD_GET_LOGFILE_PATH, false, true, {}, nullptr, &S::cmd_get_logfile_path, nullptr},
      {CMD_LIST_FILES, false, false, {}, nullptr, &S::cmd_list_files, nullptr},
      {CMD_LIST_FILES_SD, false, false, {}, nullptr, &S::cmd_list_files_sd, nullptr},
      {CMD_IMPORT_LOGFILE, true, false, {KEY_PATH, KEY_LOGNUMS}, nullptr, nullptr, &S::cmd_import_from_path},
      {CMD_IMPORT_LOGFILE, true, false, {KEY_FILE_PATH}, nullptr, nullptr, &S::cmd_import_files},
      {CMD_UPLOAD_LOGFILE,
       true,
       false,
       {KEY_DATA, KEY_LOGNUM, KEY_FILE_TYPE},
       nullptr,
       nullptr,
       &S::cmd_upload_logfile},
      {CMD_UPLOAD_DATESTRING, true, false, {KEY_FILE_PATH}, nullptr, nullptr, &S::cmd_upload_datestring},
      {CMD_EXPORT, false, false, {KEY_TYPE, KEY_DATESTRING}, type_is_zip, nullptr, &S::cmd_export_zip},
      {CMD_CREATE_DATESTRING, true, false, {KEY_DATESTRING}, nullptr, nullptr, &S::cmd_create_datestring},
      {CMD_DELETE_DATESTRING, true, false, {KEY_DATESTRING}, nullptr, nullptr, &S::cmd_delete_datestring},
      {CMD_MOVE_LOGFILE,
       true,
       false,
       {KEY_DATESTRING, KEY_LOGNUM, KEY_DATESTRING_DST},
       nullptr,
       nullptr,
       &S::cmd_move_logfile},
      {CMD_RENAME_DATESTRING,
       true,
       false,
       {KEY_DATESTRING, KEY_DATESTRING_NEW},
       nullptr,
       nullptr,
       &S::cmd_rename_datestring},
      {CMD_RQST_CONTENT_INFO, false, false, {KEY_DATESTRING}, nullptr, &S::cmd_rqst_content_info, nullptr},
      {CMD_WRITE_CONTENT, true, false, {KEY_DATESTRING, KEY_TEXT}, nullptr, nullptr, &S::cmd_write_content},
      {CMD_DELETE_LOGFILE, true, false, {KEY_DATESTRING, KEY_LOGNUM}, nullptr, nullptr, &S::cmd_delete_logfile},
      {CMD_RQST_FILE_DETAILS, false, false, {KEY_DATESTRING, KEY_LOGNUM}, nullptr, &S::cmd_rqst_file_info, nullptr},
      {CMD_PROCESS_PARAM_UPDATE,
       true,
       false,
       {KEY_DATESTRING, KEY_LOGNUM, KEY_PROCESS_PARAM},
       nullptr,
       nullptr,
       &S::cmd_process_param_update},
      {CMD_LOGFILE_CONVERT, true, false, {KEY_DATESTRING, KEY_LOGNUM}, nullptr, nullptr, &S::cmd_logfile_tasks},
      {CMD_LOGFILE_PROCESS, true, false, {KEY_DATESTRING, KEY_LOGNUM}, nullptr, nullptr, &S::cmd_logfile_tasks},
      {CMD_RQST_DATA_PLOT,
       false,
       false,
       {KEY_DATESTRING, KEY_LOGNUM, KEY_GROUP, KEY_TRACE_Y},
       nullptr,
       &S::cmd_rqst_data_plot,
       nullptr},
      {CMD_EXPORT, false, false, {KEY_DATESTRING, KEY_LOGNUM, KEY_TYPE}, nullptr, nullptr, &S::cmd_export_log},
      {CMD_OPEN_DIADEM, false, true, {KEY_DATESTRING, KEY_LOGNUM}, nullptr, &S::cmd_open_diadem, nullptr},
      {CMD_LOAD_DEMO_DAY, true, false, {}, nullptr, nullptr, &S::cmd_load_demo_day},
      {CMD_LOG_LAPS, false, false, {KEY_DATESTRING, KEY_LOGNUM}, nullptr, &S::cmd_log_laps, nullptr},
      {CMD_TRACKS_LIST, false, false, {}, nullptr, &S::cmd_tracks_list, nullptr},
      {CMD_TRACK_SAVE, true, false, {KEY_TRACK}, nullptr, &S::cmd_track_save, nullptr},
      {CMD_TRACK_DELETE, true, false, {KEY_TRACK_ID}, nullptr, &S::cmd_track_delete, nullptr},
  };
  // The table is built once, on the first call, and shared by all later calls.
  return rows;
}

// ---------------------------------------------------------------------------------------------
// Dispatch, answers and the job queue

void ThreadModule_LogfilesManager::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                                const Value& client_id) {
  // Every command is handled here; "ping" is not answered.
  for (const CommandRow& row : command_table()) {
    if (row.cmd != cmd) continue;
    if (row.modify && !enable_modify) continue;
    // Both desktop flags come from the same option, so either one enables every desktop row.
    if (row.desktop && !(enable_change_path || enable_diadem)) continue;
    bool complete = true;
    // Only the presence of the keys is checked here; their values are checked by the handler,
    // which throws BadParam when one is bad.
    for (std::string_view key : row.required) complete = complete && data.has(key);
    if (!complete || (row.matches && !row.matches(data))) continue;

    Request rq{cmd, data, rqst_id, client_id};
    try {
      // A read handler answers by itself. A job builder may return null, in which case nothing is
      // queued.
      if (row.read) {
        (this->*row.read)(rq);
      } else if (JobPtr job = (this->*row.job)(rq)) {
        enqueue(std::move(job));
      }
    } catch (const lfm::BadParam& e) {
      logd(fmt::format("{}: {}", cmd, e.what()));
      answer(rq, RESULT_ERROR, Dict{{KEY_MSG, e.what()}});
    } catch (const std::exception& e) {
      log(fmt::format("input data error: {}: {}", e.what(), repr(topic_data_filter_for_print(data))));
      answer(rq, RESULT_ERROR, Dict{{KEY_MSG, e.what()}});
    }
    // Only the first matching row is tried, even when its handler throws.
    return;
  }
  // Unknown, incomplete or disabled commands get no answer at all, only a debug log.
  logd(fmt::format("no answer to '{}' (unknown, incomplete or not enabled)", cmd));
}

void ThreadModule_LogfilesManager::answer(const Request& rq, const std::string& result, std::optional<Value> content) {
  publish_result(rq.cmd, result, std::move(content), rq.rqst_id, rq.client_id);
}

void ThreadModule_LogfilesManager::set_service_state(const std::string& s) {
  state_ = s;
  // state_ is kept so that period can repeat it while no job is active.
  publish_state(Dict{{KEY_STATE, s}, {KEY_PROGRESS, Value()}});
}

Dict ThreadModule_LogfilesManager::task_params() const {
  // Keys every task receives: the logfiles folder, the DBC folder and the debug switch.
  return Dict{{KEY_PATH_LOGFILES, LogfileMan->path_logfiles()},
              {TASK_KEY_DIR_DBC, fs::absolute(PATH().DIR_DBC_FILES).lexically_normal().string()},
              {KEY_DEBUG, _enable_debug}};
}

ThreadModule_LogfilesManager::TaskStep ThreadModule_LogfilesManager::task(const char* job, const Dict& params,
                                                                          std::string suffix) const {
  Dict all = task_params();
  // Keys the caller gives override the shared ones of the same name.
  for (const auto& [k, v] : params) all.set(k, v);
  return TaskStep{job, Value(std::move(all)), std::move(suffix), {}};
}

// The work runs when the job becomes active, not when it is queued. Parameters read by the command
// handler before this call are checked at once, while checks inside work run in queue order.
ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::quick(const Request& rq,
                                                                         std::function<void(Job&)> work) const {
  auto job = std::make_unique<Job>();
  job->rq = rq;
  job->start = std::move(work);
  return job;
}

// A failure marks the job dropped, so advance_jobs and poll_task skip its remaining steps,
// after_step and finish. The error answer is sent here, once.
void ThreadModule_LogfilesManager::guarded(Job& job, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log(fmt::format("{} failed: {}", job.rq.cmd, e.what()));
    job.dropped = true;
    answer(job.rq, RESULT_ERROR, Dict{{KEY_MSG, e.what()}});
  }
}

void ThreadModule_LogfilesManager::enqueue(JobPtr job) {
  // A rejected job is answered with an error and is never queued.
  if (queue_.size() >= kMaxQueuedJobs) {
    answer(job->rq, RESULT_ERROR, Dict{{KEY_MSG, "too many commands waiting"}});
    return;
  }
  // This is computed before the push. With one job active and an empty queue, the new job waits
  // and is told it is at place 1 (the queue size after the push). Requests without an id are not
  // answered here.
  const bool waits = active_ || !queue_.empty();
  queue_.push_back(std::move(job));
  const Job& j = *queue_.back();
  if (waits && !j.rq.rqst_id.is_null())
    answer(j.rq, RESULT_DELAY, Dict{{KEY_QUEUED, static_cast<std::int64_t>(queue_.size())}});
  // When nothing is active, the job starts here, within the same call.
  advance_jobs();
}

void ThreadModule_LogfilesManager::advance_jobs() {
  // At most one task runs at a time. The loop ends when a task has been started or the queue is
  // empty.
  while (!task_) {
    if (!active_) {
      if (queue_.empty()) return;
      active_ = std::move(queue_.front());
      queue_.pop_front();
      active_report_ms_ = mono_ms();
      // start may add steps to the job, as cmd_logfile_tasks and cmd_load_demo_day do.
      if (active_->start) guarded(*active_, [this] { active_->start(*active_); });
    }
    if (!active_->dropped && !active_->steps.empty()) {
      TaskStep step = std::move(active_->steps.front());
      active_->steps.pop_front();
      guarded(*active_, [&] { start_task(std::move(step)); });
      // If start_task threw, task_ is still empty and the job is dropped, so the next pass skips
      // finish and frees the slot.
      if (task_) return;
      continue;
    }
    if (!active_->dropped && active_->finish) guarded(*active_, [this] { active_->finish(*active_); });
    active_.reset();
    // Idle is published only when no further job is waiting, and only if the state differs.
    if (queue_.empty() && state_ != STATE_IDLE) set_service_state(STATE_IDLE);
  }
}

void ThreadModule_LogfilesManager::start_task(TaskStep step) {
  // A step with its own factory builds its worker itself; otherwise a generic worker named "task_"
  // plus the job name runs it, as a process when CORE_USE_MULTIPROCESS is set.
  auto worker = step.make
                    ? step.make()
                    : std::make_unique<TaskWorkerBase>("task_" + step.job, step.job, step.params, use_multiprocess);
  // The worker is started before it is stored, so a doStart that throws leaves task_ empty.
  worker->doStart();
  task_ = std::move(worker);
  task_suffix_ = std::move(step.suffix);
  // The first state goes out at once, so even a short task shows.
  publish_task_state();
}

void ThreadModule_LogfilesManager::publish_task_state() {
  const std::string st = task_->getState();
  // The suffix names what the task works on. For example, a state s with the suffix "2024-06-01#3"
  // is shown as "s 2024-06-01#3".
  publish_state(
      Dict{{KEY_STATE, task_suffix_.empty() ? st : st + " " + task_suffix_}, {KEY_PROGRESS, task_->getProgress()}});
}

void ThreadModule_LogfilesManager::poll_task() {
  if (task_->isRunning()) return;
  // Waits at most ten seconds for the ended task to be joined.
  task_->join_for(std::chrono::seconds(10));
  TaskOutcome out{task_->getState(), task_->getProgress(), task_->getResult()};
  publish_state(Dict{{KEY_STATE, out.state}, {KEY_PROGRESS, out.progress}});
  if (!out.finished()) log(fmt::format("{} ended in '{}': {}", task_->name(), out.state, out.error_msg()));
  // task_ is cleared before after_step, so steps that after_step adds are started by the
  // advance_jobs call that follows in loop.
  task_.reset();
  if (active_ && !active_->dropped && active_->after_step)
    guarded(*active_, [&] { active_->after_step(*active_, out); });
}

// Once a second while a job runs: keeps its requester's request open and reports the task.
void ThreadModule_LogfilesManager::report_active() {
  if (!active_) return;
  const std::int64_t now = mono_ms();
  // At most one report per second; active_report_ms_ is reset each time a job is taken up.
  if (now - active_report_ms_ < 1000) return;
  active_report_ms_ = now;
  if (!active_->rq.rqst_id.is_null()) answer(active_->rq, RESULT_DELAY, Dict{});
  if (!task_) return;
  publish_task_state();
  log(fmt::format("waiting for {} ({})", task_->name(), task_->getState()));
}

// Tells each waiting requester its place in the queue, counting from 1, at most once a second.
void ThreadModule_LogfilesManager::report_queue() {
  if (queue_.empty()) return;
  const std::int64_t now = mono_ms();
  if (now - queue_report_ms_ < 1000) return;
  queue_report_ms_ = now;
  std::int64_t place = 0;
  for (const JobPtr& j : queue_) {
    ++place;
    if (!j->rq.rqst_id.is_null()) answer(j->rq, RESULT_DELAY, Dict{{KEY_QUEUED, place}});
  }
}

void ThreadModule_LogfilesManager::loop() {
  try {
    // Polling comes first, so a task that just ended frees the slot and the next step or job
    // starts in the same pass.
    if (task_) poll_task();
    if (!task_) advance_jobs();
    report_active();
    report_queue();
  } catch (const std::exception& e) {
    // The job bookkeeping must never end the service: the job in hand is given up.
    log(fmt::format("job error: {}", e.what()));
    // Only the active job is given up; the queue and any running task are left as they are.
    if (active_) {
      answer(active_->rq, RESULT_ERROR, Dict{{KEY_MSG, e.what()}});
      active_.reset();
    }
  }
}

void ThreadModule_LogfilesManager::period() {
  // While a task runs, its own state reports replace this one.
  if (!active_ && !task_) publish_state(Dict{{KEY_STATE, state_}, {KEY_PROGRESS, Value()}});
}

void ThreadModule_LogfilesManager::end() {
  if (task_ && task_->isRunning()) {
    // A worker process would outlive the program: it is stopped (its files are written
    // atomically, so nothing half-written stays). A task thread ends with the program.
    log(fmt::format("{} still running at the end{}", task_->name(), task_->multiprocess() ? " - stopped" : ""));
    // Resetting the worker stops its process; a thread worker is left running.
    if (task_->multiprocess()) task_.reset();
  }
  if (!queue_.empty()) log(fmt::format("{} commands were still waiting", queue_.size()));
  ThreadModule_Base::end();
}

void ThreadModule_LogfilesManager::add_logfile_tasks(Job& job, const std::string& datestring,
                                                     const std::vector<std::int64_t>& lognums, bool convert,
                                                     bool process) {
  // Adds one step per log number found, with convert and process set as given. A log that can't be
  // found is logged and skipped, and if neither convert nor process is asked for, nothing is
  // added.
  if (!convert && !process) return;
  for (std::int64_t n : lognums) {
    if (!LogfileMan->getLogfile(datestring, n)) {
      log(fmt::format("{} #{} not found - skipped", datestring, n));
      continue;
    }
    job.steps.push_back(task(
        TASK_JOB_LOGFILE,
        Dict{{KEY_DATESTRING, datestring}, {KEY_LOGNUM, n}, {TASK_KEY_CONVERT, convert}, {TASK_KEY_PROCESS, process}},
        fmt::format("{}#{}", datestring, n)));
  }
}

// ---------------------------------------------------------------------------------------------
// Commands answered at once

void ThreadModule_LogfilesManager::cmd_dev(const Request& rq) {
  log(fmt::format("{} data={}", rq.cmd, repr(topic_data_filter_for_print(rq.data))));
  answer(rq, RESULT_OK);
}

void ThreadModule_LogfilesManager::cmd_get_logfile_path(const Request& rq) {
  answer(rq, RESULT_OK, Dict{{KEY_PATH_LOGFILES, LogfileMan->path_logfiles()}});
}

void ThreadModule_LogfilesManager::cmd_list_files(const Request& rq) {
  const bool reload = lfm::flag(rq.data, KEY_DO_RELOAD, false);
  Dict map;
  for (const auto& [date, nums] : LogfileMan->getAllLogfiles(reload)) map.set(date, List(nums.begin(), nums.end()));
  // With a request id the listing is the answer; without one it is published under the files
  // subtopic to that client only. The other read commands below follow the same pattern.
  if (!rq.rqst_id.is_null()) answer(rq, RESULT_OK, Value(std::move(map)));
  else publish(Dict{{SUBTOPIC_LOGFILES, std::move(map)}}, rq.client_id);
}

void ThreadModule_LogfilesManager::cmd_list_files_sd(const Request& rq) {
  const logfiles::SdListing sd = LogfileMan->getAllLogfilesSD();
  Value lognums = List{};
  // With an empty SD path the log numbers are an empty list; otherwise they are a mapping keyed by
  // the number written as text.
  if (!sd.path.empty()) {
    Dict logs;
    for (const auto& [num, info] : sd.logs) logs.set(std::to_string(num), info);
    lognums = std::move(logs);
  }
  answer(rq, RESULT_OK, Dict{{KEY_PATH, sd.path}, {KEY_LOGNUMS, std::move(lognums)}});
}

void ThreadModule_LogfilesManager::cmd_rqst_content_info(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  // Without a log number, the text of the date folder itself is read.
  const auto lognum = lfm::lognum_opt(rq.data, KEY_LOGNUM);
  Dict content{
      {KEY_DATESTRING, date}, {KEY_LOGNUM, lognum_value(lognum)}, {KEY_TEXT, LogfileMan->getContentInfo(date, lognum)}};
  if (!rq.rqst_id.is_null()) answer(rq, RESULT_OK, Value(std::move(content)));
  else publish(Dict{{SUBTOPIC_CONTENT_INFO, std::move(content)}}, rq.client_id);
}

void ThreadModule_LogfilesManager::cmd_rqst_file_info(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  auto log = LogfileMan->getLogfile(date, lognum);
  // An unknown log is answered with an error and an empty mapping.
  if (!log) return answer(rq, RESULT_ERROR, Dict{});
  Dict info = log->get_info();
  if (!rq.rqst_id.is_null()) answer(rq, RESULT_OK, Value(std::move(info)));
  else publish(Dict{{SUBTOPIC_FILE_INFO, std::move(info)}}, rq.client_id);
}

void ThreadModule_LogfilesManager::cmd_rqst_data_plot(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  store::PlotRequest pr;
  pr.group = lfm::text(rq.data, KEY_GROUP);
  pr.y_traces = {lfm::text(rq.data, KEY_TRACE_Y)};
  pr.x_trace = lfm::text(rq.data, KEY_TRACE_X, "Time");
  pr.sample_mode = store::SAMPLE_MODE_INTERPOLATE;
  const bool processed = lfm::flag(rq.data, KEY_USE_PROCESSED, false);
  // A given sample count, at most kMaxPlotPoints, takes the place of any limit set below.
  if (auto n = lfm::count_opt(rq.data, KEY_SAMPLE_COUNT, kMaxPlotPoints))
    pr.sample_count = static_cast<std::size_t>(*n);
  pr.dt = lfm::positive_opt(rq.data, KEY_SAMPLE_DT);

  auto log = LogfileMan->getLogfile(date, lognum);
  auto lfd = log ? log->getLogData(processed) : std::nullopt;
  if (!lfd) return answer(rq, RESULT_ERROR, Dict{});
  // The answer never holds more than kMaxPlotPoints points, whatever spacing was asked for.
  if (pr.dt && !pr.sample_count) {
    const Dict stats = lfd->getGroupStats(pr.group);
    const Value* duration = stats.find(KEY_DURATION);
    if (duration && duration->is_number() && duration->as_double() / *pr.dt > static_cast<double>(kMaxPlotPoints))
      throw lfm::BadParam(fmt::format("'sample_dt' {} asks for more than {} points", *pr.dt, kMaxPlotPoints));
  }
  // With neither count nor spacing, only the upper limit is set.
  if (!pr.dt && !pr.sample_count) pr.sample_count_limit = static_cast<std::size_t>(kMaxPlotPoints);
  const store::PlotData pd = lfd->getPlotData(pr);
  answer(rq, RESULT_OK,
         Dict{{KEY_DATESTRING, date},
              {KEY_LOGNUM, lognum},
              {KEY_VALUES_X, values_list(pd.x)},
              {KEY_VALUES_Y, values_list(pd.y)}});
}

void ThreadModule_LogfilesManager::cmd_open_diadem(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  auto log = LogfileMan->getLogfile(date, lognum);
  if (!log) return;
  // With an event log number, only that event log file is opened, and only if it exists as a
  // regular file.
  if (auto e = lfm::lognum_opt(rq.data, KEY_EVENTLOGNUM)) {
    const std::string path = store::getEventLog_Path(date, *e, LogfileMan->path_logfiles());
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) store::OpenDiadem(path, std::nullopt, false);
    return;
  }
  const bool load_can = lfm::flag(rq.data, KEY_LOAD_CAN, false);
  auto lfd =
      log->getLogData(lfm::flag(rq.data, KEY_USE_PROCESSED, false), lfm::flag(rq.data, KEY_LOAD_EVENT, false), true);
  if (!lfd) return;
  // CAN data is added only when asked for and when it loads.
  if (load_can && log->load_data_can() && log->data_can()) lfd->addData(*log->data_can());
  store::OpenDiadem_Data(*lfd->getData(), std::nullopt, false);
}

// ---------------------------------------------------------------------------------------------
// Commands run as jobs

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_change_path(const Request& rq) {
  auto job = std::make_unique<Job>();
  job->rq = rq;
  // The folder dialog runs in a helper process that may wait for the user for minutes.
  job->steps.push_back(TaskStep{"change_path", Value(), {}, [] {
                                  return std::make_unique<FunctionTask>("task_change_path",
                                                                        [] { Setup_ChangeLogfilesPath_FromBackend(); });
                                }});
  // The manager is rebuilt so that later commands see the newly chosen folder.
  job->finish = [this](Job& j) {
    LogfileMan = std::make_unique<logfiles::LogFileManager>(fs::absolute(PATH().DIR_LOGFILES).string());
    answer(j.rq, RESULT_OK);
  };
  return job;
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_create_datestring(const Request& rq) {
  const std::string date = lfm::text(rq.data, KEY_DATESTRING);
  return quick(rq, [this, date](Job& j) {
    const bool ok = LogfileMan->createDatestring(date);
    toast(ok ? "New Datestring Created" : "Create of new Datestring failed", "Logfiles");
    answer(j.rq, ok ? RESULT_OK : RESULT_ERROR);
  });
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_delete_datestring(const Request& rq) {
  // The date is checked here, before queueing, so bad input is answered at once. The handlers up
  // to cmd_move_logfile share this pattern, and their jobs answer with the manager's success or
  // failure.
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  return quick(rq, [this, date](Job& j) {
    answer(j.rq, LogfileMan->deleteDatestring(date) ? RESULT_OK : RESULT_ERROR, Dict{});
  });
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_rename_datestring(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::string date_new = lfm::datestring(rq.data, KEY_DATESTRING_NEW);
  return quick(rq, [this, date, date_new](Job& j) {
    answer(j.rq, LogfileMan->renameDatestring(date, date_new) ? RESULT_OK : RESULT_ERROR, Dict{});
  });
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_move_logfile(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  const std::string dst = lfm::datestring(rq.data, KEY_DATESTRING_DST);
  return quick(rq, [this, date, lognum, dst](Job& j) {
    answer(j.rq, LogfileMan->moveLogfile(date, lognum, dst) ? RESULT_OK : RESULT_ERROR, Dict{});
  });
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_delete_logfile(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  return quick(rq, [this, date, lognum](Job& j) {
    answer(j.rq, LogfileMan->deleteLogfile(date, lognum) ? RESULT_OK : RESULT_ERROR, Dict{});
  });
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_write_content(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::string text = lfm::text(rq.data, KEY_TEXT);
  const auto lognum = lfm::lognum_opt(rq.data, KEY_LOGNUM);
  return quick(rq, [this, date, text, lognum](Job& j) {
    // These checks run when the job is taken up; a BadParam thrown here goes through guarded and
    // is answered as an error.
    if (!LogfileMan->hasDatestring(date)) throw lfm::BadParam(fmt::format("date folder {} not found", date));
    if (lognum) {
      // The notes of a log live in its sub folder, which a log gets only when processed.
      if (!LogfileMan->getLogfile(date, *lognum))
        throw lfm::BadParam(fmt::format("log {} #{} not found", date, *lognum));
      store::CreateLogFileSubfolder(date, *lognum, LogfileMan->path_logfiles());
    }
    LogfileMan->setContentInfo(text, date, lognum);
    answer(j.rq, RESULT_OK, Dict{{KEY_DATESTRING, date}, {KEY_LOGNUM, lognum_value(lognum)}});
  });
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_process_param_update(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  const Value* params = rq.data.get(KEY_PROCESS_PARAM);
  // The mapping is copied into the job, so the command data need not outlive the request.
  if (!params || !params->is_dict()) throw lfm::BadParam("'process_param' must be a mapping");
  return quick(rq, [this, date, lognum, update = params->as_dict()](Job& j) {
    auto log = LogfileMan->getLogfile(date, lognum);
    if (!log) return answer(j.rq, RESULT_ERROR, Dict{});
    store::ProcessParam& pp = log->get_ProcessParam();
    pp.get_meta();  // loads the stored parameters first
    pp.update(update);
    toast("Parameter Updated", "Process Param");
    answer(j.rq, RESULT_OK, Value(pp.load()));
  });
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_logfile_tasks(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::vector<std::int64_t> nums = lfm::lognums(rq.data, KEY_LOGNUM);
  // A job either converts or processes, never both.
  const bool convert = rq.cmd == CMD_LOGFILE_CONVERT;
  auto job = quick(rq, [this, date, nums, convert](Job& j) { add_logfile_tasks(j, date, nums, convert, !convert); });
  // The manager reloads once after all steps, even when some logs were skipped.
  job->finish = [this](Job& j) {
    LogfileMan->Reload();
    answer(j.rq, RESULT_OK);
  };
  return job;
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_load_demo_day(const Request& rq) {
  Value with_default = rq.data;
  // An absent or null date becomes the demo date.
  if (!with_default.has(KEY_DATESTRING) || with_default[KEY_DATESTRING].is_null())
    with_default[KEY_DATESTRING] = kDemoDatestring;
  const std::string date = lfm::datestring(with_default, KEY_DATESTRING);
  samplegen::Options so;
  so.out = "unused";
  so.date = date;
  try {
    // samplegen's own date rules are checked before queueing; its error becomes a BadParam
    // answered at once.
    samplegen::validate(so);
  } catch (const samplegen::SamplegenError& e) {
    throw lfm::BadParam(e.what());
  }
  // Shared by after_step and finish, it holds the outcome of the generation task only.
  auto outcome = std::make_shared<TaskOutcome>();
  auto job = quick(rq, [this, date](Job& j) {
    // The existence check runs when the job is taken up, so a folder created by an earlier queued
    // command also counts.
    if (LogfileMan->hasDatestring(date)) throw lfm::BadParam(fmt::format("date folder {} exists already", date));
    j.steps.push_back(task(TASK_JOB_DEMO_DAY,
                           Dict{{KEY_DATESTRING, date},
                                {TASK_KEY_TMP_DIR, fs::absolute(PATH().DIR_TMP_LOCAL).lexically_normal().string()}},
                           date));
  });
  // The generated day is converted and processed at once, so it opens like a finished day.
  job->after_step = [this, outcome, date](Job& j, const TaskOutcome& out) {
    // after_step also runs after each conversion step added below; the empty state marks the first
    // call, so only the generation outcome is stored.
    if (outcome->state.empty()) {
      *outcome = out;
      if (!out.finished()) return;
      LogfileMan->Reload();
      // Adds a convert-and-process step for every log of the new day, which advance_jobs runs
      // next.
      add_logfile_tasks(j, date, LogfileMan->getAllLogfiles_byDatestring(date), true, true);
    }
  };
  job->finish = [this, outcome, date](Job& j) {
    LogfileMan->Reload();
    // The answer depends on the generation task alone, not on the steps that convert and process
    // its logs.
    if (outcome->finished()) return answer(j.rq, RESULT_OK, Dict{{KEY_DATESTRING, date}});
    answer(j.rq, RESULT_ERROR, Dict{{KEY_MSG, outcome->error_msg()}});
  };
  return job;
}

}  // namespace mv
