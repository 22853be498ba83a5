/*
 * Serves one selected log per instance. A select command builds and loads a LogFile, and every
 * other command works on it: file details, structure, conversion and processing with progress,
 * chart data, values at given times and trace statistics. Each of the data commands reads the
 * log's data at request time through getLogData. Until a log is selected, only the select command
 * is handled. Conversion and processing run on the module's own thread through run_on_log, which
 * publishes a busy state and throttled "delay" progress results, then the refreshed file info with
 * ok or error.
 */
#include "services/logfile_service.hpp"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "core/clock.hpp"
#include "core/options.hpp"
#include "core/syslog.hpp"
#include "core/topic_helpers.hpp"
#include "core/topic_vocabulary.hpp"
#include "services/service_params.hpp"
#include "store/desktop_open.hpp"
#include "store/plot_data.hpp"

namespace mv {

namespace {

using namespace svc;

Value f32_array(const std::vector<float>& v) { return Value(NumArray::from(v)); }

// Chart answer: x one float32 array (one per y trace when the traces chose different
// positions), y one float32 array or, for a list request, a list of them.
Dict plot_content(const store::PlotData& pd, bool y_is_list) {
  Value x, y;
  // One x sequence goes out as one array, none as an empty array, and several as a list of arrays.
  if (pd.x.size() == 1) {
    x = f32_array(pd.x.front());
  } else if (pd.x.empty()) {
    x = f32_array({});
  } else {
    List xs;
    for (const auto& s : pd.x) xs.push_back(f32_array(s));
    x = Value(std::move(xs));
  }
  if (y_is_list) {
    List ys;
    for (const auto& s : pd.y) ys.push_back(f32_array(s));
    y = Value(std::move(ys));
  } else {
    // A request for a single name gets only the first y sequence, or an empty array when there is
    // none.
    y = f32_array(pd.y.empty() ? std::vector<float>{} : pd.y.front());
  }
  return Dict{{KEY_VALUES_X, std::move(x)}, {KEY_VALUES_Y, std::move(y)}};
}

// Numbers stay; NaN, infinities, texts and anything else become null.
Value numbers_or_null(const Value& list) {
  // A value that is not a list is returned unchanged, and nested lists are cleaned recursively:
  // [1, NaN, "a", [2.5, inf]] becomes [1, null, null, [2.5, null]].
  if (!list.is_list()) return list;
  List out;
  out.reserve(list.as_list().size());
  for (const Value& e : list.as_list()) {
    if (e.is_list()) out.push_back(numbers_or_null(e));
    else if (e.is_int() || (e.is_double() && std::isfinite(e.as_double()))) out.push_back(e);
    else out.emplace_back();
  }
  return Value(std::move(out));
}

Value no_logdata() { return Value(Dict{{KEY_ERROR_MSG, "No LogData found"}}); }

}  // namespace

struct ThreadModule_Logfile::Request {
  const std::string& cmd;
  const Value& data;
  const Value& rqst_id;
  const Value& client_id;
};

ThreadModule_Logfile::ThreadModule_Logfile(DataBroadcaster& db, StopEvent& stop, Value client_id_target,
                                           std::string thread_name)
    : ThreadModule_Base(std::move(thread_name), db, stop), client_id_target_(std::move(client_id_target)) {
  TOPIC = TOPIC_LOGFILE;
  TOPICS_RX = {TOPIC_LOGFILE};
}

void ThreadModule_Logfile::publish_service_state(const std::string& state) {
  Dict s{{KEY_STATE, state}};
  // The date string and log number are added only for a non-idle state while a log is held.
  if (state != STATE_IDLE && logfile_) {
    s.set(KEY_DATESTRING, logfile_->datestring());
    s.set(KEY_LOGNUM, logfile_->lognum());
  }
  // The shared instance publishes the plain state; a per-client instance nests it under its thread
  // name and adds its client id.
  if (client_id_target_.is_null()) {
    publish_state(Value(std::move(s)));
    return;
  }
  s.set(KEY_CLIENT_ID, client_id_target_);
  publish_state(Value(Dict{{thread_name(), Value(std::move(s))}}));
}

// Each period reports "selected" while a log is held, otherwise "idle".
void ThreadModule_Logfile::period() { publish_service_state(logfile_ ? STATE_SELECTED : STATE_IDLE); }

void ThreadModule_Logfile::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                        const Value& client_id) {
  // Each client talks only to its own instance: messages of other clients (and messages
  // without a client id) are dropped before any handling.
  if (!client_id_target_.is_null() && client_id != client_id_target_) return;
  const Request rq{cmd, data, rqst_id, client_id};
  try {
    if (cmd == CMD_SELECT_LOGFILE) return cmd_select_logfile(rq);
    // Before a selection every other command is dropped without an answer. The select command is
    // handled even while a log is held, and it replaces that log.
    if (!logfile_) return;  // nothing else is answered before a log is selected
    if (cmd == CMD_RQST_FILE_DETAILS) cmd_file_info(rq);
    else if (cmd == CMD_LIST_DATA_STRUCTURE) cmd_list_data(rq);
    else if (cmd == CMD_LOGFILE_CONVERT) cmd_convert(rq);
    else if (cmd == CMD_LOGFILE_PROCESS) cmd_process(rq);
    else if (cmd == CMD_RQST_DATA_PLOT) cmd_data_plot(rq);
    else if (cmd == CMD_RQST_VALUES) cmd_values(rq);
    else if (cmd == CMD_RQST_STATS) cmd_stats(rq);
    else if (cmd == CMD_OPEN_DIADEM) cmd_open_diadem();
  } catch (const BadParam& e) {
    // Only BadParam is turned into an error result here; other exceptions leave this method.
    log(fmt::format("{}: {}", cmd, e.what()));
    publish_result(cmd, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, e.what()}}), rqst_id, client_id);
  }
}

void ThreadModule_Logfile::cmd_select_logfile(const Request& rq) {
  const std::string datestring = req_text(rq.data, KEY_DATESTRING);
  const Value* lognum = param(rq.data, KEY_LOGNUM);
  // The log number must be an integer of at least 0; a float or a text number is rejected.
  if (!lognum || !lognum->is_int() || lognum->as_int() < 0) throw BadParam(KEY_LOGNUM);
  const std::string root = opt_text(rq.data, KEY_PATH_LOGFILES).value_or(std::string{});

  // The previous log is released first, so a failed selection leaves no log selected and later
  // commands go unanswered.
  logfile_.reset();
  std::unique_ptr<logfiles::LogFile> lf;
  try {
    lf = std::make_unique<logfiles::LogFile>(datestring, lognum->as_int(), std::nullopt, root);
  } catch (const std::exception& e) {  // a date string that is no folder name
    log(fmt::format("select_logfile: {}", e.what()));
  }
  // A LogFile that could not be built, or whose exits() is false, answers an error with no
  // content.
  if (!lf || !lf->exits()) {
    publish_result(rq.cmd, RESULT_ERROR, std::nullopt, rq.rqst_id, rq.client_id);
    return;
  }
  lf->load();
  logfile_ = std::move(lf);
  log(fmt::format("selected {} #{}", datestring, lognum->as_int()));
  publish_result(rq.cmd, RESULT_OK, Value(logfile_->get_info()), rq.rqst_id, rq.client_id);
}

void ThreadModule_Logfile::cmd_file_info(const Request& rq) {
  Value info(logfile_->get_info());
  // The file info goes both to the client's subtopic and into the answer.
  publish(Dict{{SUBTOPIC_FILE_INFO, info}}, rq.client_id);
  publish_result(rq.cmd, RESULT_OK, Value(Dict{{SUBTOPIC_FILE_INFO, std::move(info)}}), rq.rqst_id, rq.client_id);
}

void ThreadModule_Logfile::cmd_list_data(const Request& rq) {
  const bool processed = opt_bool(rq.data, KEY_USE_PROCESSED, false);
  // Event data is included whenever the request carries an event-log number, whatever its value.
  const bool with_event = rq.data.has(KEY_EVENTLOGNUM);
  auto ld = logfile_->getLogData(processed, with_event);
  if (!ld) {
    publish_result(rq.cmd, RESULT_ERROR, no_logdata(), rq.rqst_id, rq.client_id);
    return;
  }
  Value structure(ld->getDataStructure());
  publish(Dict{{SUBTOPIC_LOGDATA, structure}}, rq.client_id);
  publish_result(rq.cmd, RESULT_OK, Value(Dict{{SUBTOPIC_LOGDATA, std::move(structure)}}), rq.rqst_id, rq.client_id);
}

void ThreadModule_Logfile::cmd_convert(const Request& rq) {
  run_on_log(rq, STATE_CONVERTING, "conversion failed",
             [this](const std::function<void(double)>& progress) { return logfile_->convert(progress); });
}

void ThreadModule_Logfile::cmd_process(const Request& rq) {
  run_on_log(rq, STATE_PROCESSING, "processing failed", [this](const std::function<void(double)>& progress) {
    // Processing counts as successful when process() returns a non-null result; its status text is
    // dropped and only the fraction is passed on.
    return logfile_->process(std::nullopt, {}, [&](double f, const std::string&) { progress(f); }) != nullptr;
  });
}

void ThreadModule_Logfile::run_on_log(const Request& rq, const std::string& state, const std::string& failure,
                                      const std::function<bool(const std::function<void(double)>&)>& work) {
  // The busy state is published before the work starts, so clients see it for the whole run.
  publish_service_state(state);
  bool ok = false;
  std::string error;
  // The work runs on this thread: "delay" results keep a waiting client alive meanwhile.
  std::int64_t last = mono_ms();
  try {
    ok = work([&](double fraction) {
      if (mono_ms() - last < 1000) return;
      last = mono_ms();
      publish_result(rq.cmd, RESULT_DELAY, Value(Dict{{KEY_PROGRESS, fraction}}), rq.rqst_id, rq.client_id);
    });
    // A false return reports the given failure text; an exception reports its own message instead.
    if (!ok) error = failure;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The idle state and fresh file info are published whether the work succeeded or not.
  publish_service_state(STATE_IDLE);
  Dict content{{SUBTOPIC_FILE_INFO, Value(logfile_->get_info())}};
  publish(Dict{{SUBTOPIC_FILE_INFO, *content.find(SUBTOPIC_FILE_INFO)}}, rq.client_id);
  if (!ok) {
    log(fmt::format("{} failed: {}", rq.cmd, error));
    content.set(KEY_ERROR_MSG, error);
  }
  publish_result(rq.cmd, ok ? RESULT_OK : RESULT_ERROR, Value(std::move(content)), rq.rqst_id, rq.client_id);
}

void ThreadModule_Logfile::cmd_data_plot(const Request& rq) {
  store::PlotRequest p;
  p.group = req_text(rq.data, KEY_GROUP);
  p.y_traces = req_names(rq.data, KEY_TRACE_Y, p.y_is_list);
  // "trace_x" null: the sample index.
  if (const Value* x = rq.data.get(KEY_TRACE_X); x && x->is_null()) p.x_trace.reset();
  else p.x_trace = opt_text(rq.data, KEY_TRACE_X).value_or(std::string(data::DEFAULT_TIME_TRACE));
  p.y_group = opt_text(rq.data, KEY_GROUP_Y).value_or(std::string{});
  p.t_start = opt_number(rq.data, KEY_T_START);
  p.t_end = opt_number(rq.data, KEY_T_END);
  p.dt = opt_number(rq.data, KEY_SAMPLE_DT);
  if (auto c = opt_count(rq.data, KEY_SAMPLE_COUNT)) p.sample_count = static_cast<std::size_t>(*c);
  // Chart data here is always interpolated; the request cannot choose a mode.
  p.sample_mode = store::SAMPLE_MODE_INTERPOLATE;
  const bool processed = opt_bool(rq.data, KEY_USE_PROCESSED, false);

  auto ld = logfile_->getLogData(processed);
  if (!ld) {
    publish_result(rq.cmd, RESULT_ERROR, no_logdata(), rq.rqst_id, rq.client_id);
    return;
  }
  // The chart arrays go out as float32.
  publish_result(rq.cmd, RESULT_OK, Value(plot_content(ld->getPlotData(p), p.y_is_list)), rq.rqst_id, rq.client_id);
}

void ThreadModule_Logfile::cmd_values(const Request& rq) {
  const std::string group = req_text(rq.data, KEY_GROUP);
  bool is_list = false;
  const data::Names traces = req_names(rq.data, KEY_TRACE, is_list);
  const std::vector<double> times = req_times(rq.data, KEY_VALUES_X);
  const std::string trace_x = opt_text(rq.data, KEY_TRACE_X).value_or(std::string(data::DEFAULT_TIME_TRACE));
  const bool processed = opt_bool(rq.data, KEY_USE_PROCESSED, false);

  auto ld = logfile_->getLogData(processed);
  if (!ld) {
    publish_result(rq.cmd, RESULT_ERROR, no_logdata(), rq.rqst_id, rq.client_id);
    return;
  }
  Value values;
  try {
    // Values are read only when the x trace exists. A missing x trace or an exception leaves
    // values null, which answers an error with no content.
    if (ld->hasTrace(group, trace_x)) {
      // A list request gets values for every trace; a request for a single name gets values for
      // the first name only.
      values = is_list ? ld->getValues_byTimestamps(times, group, traces, trace_x)
                       : ld->getValues_byTimestamps(times, group, traces.front(), trace_x);
    }
  } catch (const std::exception& e) {  // a text trace cannot be interpolated
    log(fmt::format("rqst_values: {}", e.what()));
  }
  if (values.is_null()) {
    console_line("RQST_VALUES failed");
    publish_result(rq.cmd, RESULT_ERROR, std::nullopt, rq.rqst_id, rq.client_id);
    return;
  }
  publish_result(rq.cmd, RESULT_OK,
                 Value(Dict{{KEY_VALUES_X, *param(rq.data, KEY_VALUES_X)}, {KEY_VALUES_Y, numbers_or_null(values)}}),
                 rq.rqst_id, rq.client_id);
}

void ThreadModule_Logfile::cmd_stats(const Request& rq) {
  const std::string group = req_text(rq.data, KEY_GROUP);
  const std::string trace = req_text(rq.data, KEY_TRACE);
  const bool processed = opt_bool(rq.data, KEY_USE_PROCESSED, false);
  auto ld = logfile_->getLogData(processed);
  if (!ld) {
    publish_result(rq.cmd, RESULT_ERROR, no_logdata(), rq.rqst_id, rq.client_id);
    return;
  }
  // The answer names the log and the trace, followed by every statistic of the trace.
  Dict content{{KEY_DATESTRING, logfile_->datestring()},
               {KEY_LOGNUM, logfile_->lognum()},
               {KEY_GROUP, group},
               {KEY_TRACE, trace}};
  for (auto& [k, v] : ld->getTraceStats(group, trace)) content.set(k, std::move(v));
  publish_result(rq.cmd, RESULT_OK, Value(std::move(content)), rq.rqst_id, rq.client_id);
}

void ThreadModule_Logfile::cmd_open_diadem() {
  // Outside desktop mode the request is ignored and gets no answer.
  if (!opt().flag("desktop")) return;
  // Both files when both exist; the viewer runs on its own.
  for (const std::string& path : {logfile_->getFilepathOut(), logfile_->getFilepath()}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) store::OpenDiadem(path, std::nullopt, false);
  }
}

}  // namespace mv
