// ThreadModule_Logfile: holds one selected log for one browser client and answers questions
// about it (info record, data structure, chart data, values at given times, trace statistics);
// it also converts or processes that log and opens it in DIAdem. The per-client manager makes
// one instance per connected client ("logfile_N"); the single-client instance "logfile" serves
// every client.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/thread_module.hpp"
#include "logfiles/logfile.hpp"

namespace mv {

class ThreadModule_Logfile : public ThreadModule_Base {
 public:
  // Thread-name prefix of the per-client instances.
  static constexpr const char* THREAD_PREFIX = "logfile_";

  // client_id_target null: serves every client (the single-client instance).
  ThreadModule_Logfile(DataBroadcaster& db, StopEvent& stop, Value client_id_target = Value(),
                       std::string thread_name = "logfile");

  const Value& client_id_target() const { return client_id_target_; }

  // Reserved; no command depends on it.
  bool enable_edit = true;

 protected:
  void period() override;
  // Commands are not handed to the base, so "ping" gets no answer.
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;

 private:
  struct Request;  // one command being answered

  void cmd_select_logfile(const Request& rq);
  void cmd_file_info(const Request& rq);
  void cmd_list_data(const Request& rq);
  void cmd_convert(const Request& rq);
  void cmd_process(const Request& rq);
  // Converting or processing the selected log on this thread, with "delay" progress at most
  // once a second and the info record in the answer.
  void run_on_log(const Request& rq, const std::string& state, const std::string& failure,
                  const std::function<bool(const std::function<void(double)>&)>& work);
  void cmd_data_plot(const Request& rq);
  void cmd_values(const Request& rq);
  void cmd_stats(const Request& rq);
  void cmd_open_diadem();

  // {"state": S} plus the selected log, and "client_id" for a per-client instance; published
  // under the thread name for a per-client instance, directly for the single-client one.
  void publish_service_state(const std::string& state);

  Value client_id_target_;
  std::unique_ptr<logfiles::LogFile> logfile_;
};

}  // namespace mv
