// ThreadModule_LogdataMulti: holds several data sets side by side for one browser client
// (whole logs, optionally aligned in time; a log's manoeuvre segments; the laps of a track) and
// answers chart and value requests for all of them at once. Laps can also be compared by the
// distance driven since their start gate ("rqst_lap_delta", charts with "x_axis": "distance").
// The per-client manager makes one instance per client ("logdatamulti_N"); the single-client
// instance "logdatamulti" serves every client.
#pragma once

#include <string>
#include <vector>

#include "core/thread_module.hpp"
#include "store/logfile_data.hpp"
#include "tracks/lap_align.hpp"

namespace mv {

class ThreadModule_LogdataMulti : public ThreadModule_Base {
 public:
  static constexpr const char* THREAD_PREFIX = "logdatamulti_";

  ThreadModule_LogdataMulti(DataBroadcaster& db, StopEvent& stop, Value client_id_target = Value(),
                            std::string thread_name = "logdatamulti");

  const Value& client_id_target() const { return client_id_target_; }

  bool enable_edit = true;  // reserved

 protected:
  void period() override;
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;

 private:
  struct Request;
  static constexpr std::size_t kMaxLaps = 500;  // laps of one "load_data_laps"

  void answer(const Request& rq, const char* result, Value content);
  std::optional<store::LogFileData> load_log(const Request& rq, std::string* datestring, std::int64_t* lognum,
                                             Dict* params);

  void cmd_load_logfile(const Request& rq);
  void cmd_load_maneuver(const Request& rq);
  void cmd_load_track(const Request& rq);
  void cmd_load_laps(const Request& rq);
  void cmd_list_structure(const Request& rq);
  void cmd_list_logdatas(const Request& rq);
  void cmd_data_plot(const Request& rq);
  void cmd_values(const Request& rq);
  void cmd_lap_delta(const Request& rq);

  // Distance driven along each held data set's positions (see lap_align.hpp), into paths_.
  const std::vector<tracks::LapPath>& lap_paths(const Value& data);

  Value client_id_target_;
  std::vector<store::LogFileData> LogDatas;
  // Kept from one request to the next: a zoom asks again and again, and fresh memory for every
  // lap's distance and delta costs more than computing them.
  std::vector<tracks::LapPath> paths_;
  tracks::LapDelta delta_;
  std::vector<double> scratch_lat_, scratch_lon_, scratch_time_;
};

}  // namespace mv
