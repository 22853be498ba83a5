// ThreadModule_LogfilesManager ("logfileman", topic "logfiles"): serves the whole logfiles root
// to the browser: lists date folders and logs, imports logs (from a folder, uploaded files, a
// zipped date folder, a GPX file), creates, renames and deletes date folders, moves and deletes
// logs, reads and writes notes and process parameters, converts and processes logs, exports
// (zip, VBO, GPX), answers chart requests, writes a demo day, keeps the user's tracks and finds
// the laps of a log.
//
// Long work runs as task workers (services/logfile_tasks.hpp), one task at a time, in a thread
// or, with the setting CORE_USE_MULTIPROCESS, in a worker process, while this thread keeps
// answering. Commands that only read are answered at once. Every long command and every command
// that changes files becomes a job; jobs run one after the other in arrival order:
// - a job that has to wait is told its place at once and then once a second, as the result
//   "delay" with content {"queued": N} (N = 1: next);
// - while a job's task runs, its requester gets "delay" {} once a second, and the task's state
//   and progress are published as the service state {"state": "converting 2024-06-01#2",
//   "progress": 0.4} when the task starts, once a second and (without the suffix) at its end;
// - the job's final answer follows when its last task has ended.
// A client that goes away does not stop its job; the state reaches every client.
// A parameter of the wrong kind is answered "error" with {"msg": text}; a command that names no
// handled command, lacks a required parameter, or changes files in demo mode gets no answer.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/task_worker.hpp"
#include "core/thread_module.hpp"
#include "core/topic_vocabulary.hpp"
#include "logfiles/logfile_manager.hpp"
#include "tracks/tracks_manager.hpp"

namespace mv {

class ThreadModule_LogfilesManager : public ThreadModule_Base {
 public:
  static constexpr std::size_t kMaxQueuedJobs = 64;
  static constexpr std::int64_t kMaxPlotPoints = 100000;  // a chart never needs more

  ThreadModule_LogfilesManager(DataBroadcaster& db, StopEvent& stop);
  ThreadModule_LogfilesManager(DataBroadcaster& db, StopEvent& stop, const Options& o);
  ~ThreadModule_LogfilesManager() override;

  bool enable_diadem = false;       // "open_diadem" (desktop option)
  bool enable_change_path = false;  // "change_path", "get_logfile_path" (desktop option)
  bool enable_modify = true;        // off with the demo option: nothing that changes files
  bool use_multiprocess = false;    // tasks in worker processes (CORE_USE_MULTIPROCESS)

 protected:
  void loop() override;
  void period() override;
  void end() override;
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;

 private:
  struct Request {
    std::string cmd;
    Value data;
    Value rqst_id;
    Value client_id;
  };
  // What a finished task left behind.
  struct TaskOutcome {
    std::string state;
    double progress = 0.0;
    Value result;
    bool finished() const { return state == STATE_FINISHED; }
    std::string error_msg() const;
  };
  // One task of a job: a registered job by name, or a worker of its own (thread only).
  struct TaskStep {
    std::string job;
    Value params;
    std::string suffix;  // appended to the published state, e.g. "2024-06-01#2"
    std::function<std::unique_ptr<TaskWorkerBase>()> make;
  };
  struct Job {
    Request rq;
    // Runs on this thread when the job's turn comes: does quick work and answers, or adds tasks.
    std::function<void(Job&)> start;
    std::deque<TaskStep> steps;
    // After each task; may add further tasks.
    std::function<void(Job&, const TaskOutcome&)> after_step;
    // After the last task: the final answer.
    std::function<void(Job&)> finish;
    bool dropped = false;  // answered with an error; no further steps
  };
  using JobPtr = std::unique_ptr<Job>;
  using ReadHandler = void (ThreadModule_LogfilesManager::*)(const Request&);
  using JobHandler = JobPtr (ThreadModule_LogfilesManager::*)(const Request&);
  struct CommandRow {
    std::string_view cmd;
    bool modify;
    bool desktop;
    std::vector<std::string_view> required;
    bool (*matches)(const Value& data);  // further condition on the parameters, or nullptr
    ReadHandler read;                    // answered at once
    JobHandler job;                      // or run as a job
  };
  static const std::vector<CommandRow>& command_table();

  // ---- answers ----
  void answer(const Request& rq, const std::string& result, std::optional<Value> content = std::nullopt);
  void set_service_state(const std::string& s);
  TaskStep task(const char* job, const Dict& params, std::string suffix = {}) const;
  Dict task_params() const;
  JobPtr quick(const Request& rq, std::function<void(Job&)> work) const;

  // ---- jobs ----
  void enqueue(JobPtr job);
  void advance_jobs();
  void start_task(TaskStep step);
  void poll_task();
  void publish_task_state();
  void report_active();
  void report_queue();
  // Runs a part of a job; an error answers the requester ("error", {"msg"}) and drops the job.
  void guarded(Job& job, const std::function<void()>& fn);

  // ---- commands (logfiles_manager_service.cpp) ----
  void cmd_dev(const Request& rq);
  void cmd_get_logfile_path(const Request& rq);
  void cmd_list_files(const Request& rq);
  void cmd_list_files_sd(const Request& rq);
  void cmd_rqst_content_info(const Request& rq);
  void cmd_rqst_file_info(const Request& rq);
  void cmd_rqst_data_plot(const Request& rq);
  void cmd_open_diadem(const Request& rq);
  JobPtr cmd_change_path(const Request& rq);
  JobPtr cmd_create_datestring(const Request& rq);
  JobPtr cmd_delete_datestring(const Request& rq);
  JobPtr cmd_rename_datestring(const Request& rq);
  JobPtr cmd_move_logfile(const Request& rq);
  JobPtr cmd_delete_logfile(const Request& rq);
  JobPtr cmd_write_content(const Request& rq);
  JobPtr cmd_process_param_update(const Request& rq);
  JobPtr cmd_logfile_tasks(const Request& rq);  // "logfile_convert", "logfile_process"
  JobPtr cmd_export_log(const Request& rq);     // "export" vbo / gpx
  JobPtr cmd_load_demo_day(const Request& rq);
  // ---- imports and archives (logfiles_manager_imports.cpp) ----
  JobPtr cmd_import_from_path(const Request& rq);
  JobPtr cmd_import_files(const Request& rq);
  JobPtr cmd_upload_logfile(const Request& rq);
  JobPtr cmd_upload_datestring(const Request& rq);
  JobPtr cmd_export_zip(const Request& rq);
  // Adds one Task_Logfile per existing log, in order (nothing when neither flag is set).
  void add_logfile_tasks(Job& job, const std::string& datestring, const std::vector<std::int64_t>& lognums,
                         bool convert, bool process);
  // ---- tracks and laps (logfiles_manager_tracks.cpp) ----
  void cmd_log_laps(const Request& rq);
  void cmd_tracks_list(const Request& rq);
  void cmd_track_save(const Request& rq);
  void cmd_track_delete(const Request& rq);
  // The tracks store in the data folder, opened on first use.
  tracks::TracksManager& tracks_manager();

  std::unique_ptr<logfiles::LogFileManager> LogfileMan;
  std::unique_ptr<tracks::TracksManager> tracks_;
  std::string state_ = STATE_IDLE;

  JobPtr active_;
  std::deque<JobPtr> queue_;
  std::unique_ptr<TaskWorkerBase> task_;
  std::string task_suffix_;
  std::int64_t active_report_ms_ = 0;
  std::int64_t queue_report_ms_ = 0;
};

}  // namespace mv
