// ThreadModule_Logdata: holds one data set for one browser client, whatever it came from (a
// log, a day's event log, a file on disk, data sent by the browser), and serves it for charts,
// tables and maps: structure, whole traces, chart data, values at given times, statistics and
// editing operations on traces. The per-client manager makes one instance per connected client
// ("logdata_N"); the single-client instance "logdata" serves every client.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/thread_module.hpp"
#include "services/logdata_progressive.hpp"
#include "store/logfile_data.hpp"

namespace mv {

class ThreadModule_Logdata : public ThreadModule_Base {
 public:
  // Thread-name prefix of the per-client instances.
  static constexpr const char* THREAD_PREFIX = "logdata_";

  // client_id_target null: serves every client (the single-client instance).
  ThreadModule_Logdata(DataBroadcaster& db, StopEvent& stop, Value client_id_target = Value(),
                       std::string thread_name = "logdata");

  const Value& client_id_target() const { return client_id_target_; }

  // "modify_data" is served only while this is true.
  bool enable_edit = true;

 protected:
  // In debug mode: {"state": "idle", "data": structure} every period.
  void period() override;
  // Reads the next group of a load in steps: progress to the requester, then the data set.
  void loop() override;
  void end() override;
  // Commands are not handed to the base, so "ping" gets no answer.
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;

 private:
  struct Request;  // one command being answered

  void answer(const Request& rq, const char* result, Value content);
  void answer_structure(const Request& rq);

  void cmd_clear(const Request& rq);
  void cmd_load_direct(const Request& rq);
  void cmd_load_filepath(const Request& rq);
  void cmd_load_logfile(const Request& rq);
  void cmd_load_eventlog(const Request& rq, const std::string& datestring, const std::string& root);
  void cmd_rqst_data(const Request& rq);
  void cmd_data_plot(const Request& rq);
  void cmd_values(const Request& rq);
  void cmd_stats(const Request& rq);
  void cmd_xy_plot(const Request& rq);
  void cmd_open_diadem();
  void cmd_modify(const Request& rq);
  // Chosen traces as a CSV file in the download area (a command of ours).
  void cmd_export_csv(const Request& rq);

  // A log given with "first_groups" is answered in two steps: "partial" with those groups, then
  // (after "delay" results with the progress) "ok" with the whole data set.
  bool start_progressive(const Request& rq, const std::string& path, const std::string& name,
                         const std::vector<std::string>& first, bool processed);
  void drop_pending_load();

  struct PendingLoad {
    std::unique_ptr<svc::StepwiseLoad> load;
    std::string cmd;
    Value rqst_id;
    Value client_id;
    std::int64_t last_report = 0;
  };
  std::optional<PendingLoad> pending_;

  Value client_id_target_;
  store::LogFileData LogData;
};

}  // namespace mv
