/*
 * Serves one data set per instance over the logdata command topic. onTopicCMDIn filters by client,
 * drops any background load when a clear or a new load arrives, and then dispatches by command
 * name to a cmd_ handler. Each handler reads its parameters, works on the held LogData and answers
 * through publish_result. Bad parameters and every other exception become an error result carrying
 * the message. A log given with first groups loads progressively: start_progressive stores a
 * PendingLoad, and each loop() pass reads one group, reports progress at most every 250 ms and at
 * the end swaps in the full data set.
 */
#include "services/logdata_service.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include <fmt/format.h>

#include "core/clock.hpp"
#include "core/options.hpp"
#include "core/syslog.hpp"
#include "core/topic_vocabulary.hpp"
#include "data/resample.hpp"
#include "formats/datahist_db.hpp"
#include "formats/qdl_load.hpp"
#include "formats/qel_load.hpp"
#include "logfiles/logfile.hpp"
#include "services/logdata_export.hpp"
#include "services/logdata_modify.hpp"
#include "services/logdata_values.hpp"
#include "services/service_params.hpp"
#include "store/datafile.hpp"
#include "store/desktop_open.hpp"
#include "store/logfile_layout.hpp"
#include "store/window_stats.hpp"
#include "store/xy_reduce.hpp"

namespace mv {

namespace {

namespace fs = std::filesystem;
using namespace svc;
using Progress = std::function<void(double)>;

// Progress of a file load reaches the client at most this often (the first report at once).
constexpr std::int64_t kProgressIntervalMs = 250;
// The module's usual wait for input between loop passes (ms).
constexpr int kLoopDelayMs = 10;

std::string lower(std::string s) {
  // Each byte is cast to unsigned char before tolower, because passing a negative char to tolower
  // is undefined.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The data set of a file chosen by its extension (any letter case); nothing for other kinds.
std::optional<data::Type_Data> load_by_extension(const fs::path& path, std::optional<std::int64_t> device_id,
                                                 const Progress& progress) {
  // Only the last extension counts: "log.QDL" loads as .qdl, while "log.mat.gz" has the extension
  // ".gz" and gives nothing.
  const std::string ext = lower(path.extension().string());
  // .mat files are loaded without the progress callback; only the other three kinds report
  // progress.
  if (ext == ".mat") return store::load_mat(path.string());
  if (ext == ".qdl") return formats::load_qdl(path, progress);
  if (ext == ".qel") return formats::load_qel(path, progress);
  if (ext == ".db") return formats::load_dbdata(path, device_id, progress);
  return std::nullopt;
}

Value f64_or_list(const std::vector<std::vector<double>>& seqs, bool as_list) {
  // With as_list false only the first sequence is sent, or an empty array when there is none; with
  // as_list true every sequence becomes its own array in a list.
  if (!as_list) return f64_array(seqs.empty() ? std::vector<double>{} : seqs.front());
  List out;
  for (const auto& s : seqs) out.push_back(f64_array(s));
  return Value(std::move(out));
}

Value text_or_null(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

}  // namespace

// Every member is a reference to an argument of one onTopicCMDIn call, so a Request must not
// outlive that call.
struct ThreadModule_Logdata::Request {
  const std::string& cmd;
  const Value& data;
  const Value& rqst_id;
  const Value& client_id;
};

ThreadModule_Logdata::ThreadModule_Logdata(DataBroadcaster& db, StopEvent& stop, Value client_id_target,
                                           std::string thread_name)
    : ThreadModule_Base(std::move(thread_name), db, stop), client_id_target_(std::move(client_id_target)) {
  TOPIC = TOPIC_LOGDATA;
  // The instance both publishes and listens on the logdata topic only.
  TOPICS_RX = {TOPIC_LOGDATA};
}

void ThreadModule_Logdata::period() {
  // Outside debug mode period() publishes nothing.
  if (!_enable_debug) return;
  Dict s{{KEY_STATE, STATE_IDLE}, {KEY_DATA, Value(LogData.getDataStructure())}};
  // The shared instance publishes the plain state; a per-client instance nests it under its thread
  // name and adds its client id.
  if (client_id_target_.is_null()) {
    publish_state(Value(std::move(s)));
    return;
  }
  s.set(KEY_CLIENT_ID, client_id_target_);
  publish_state(Value(Dict{{thread_name(), Value(std::move(s))}}));
}

void ThreadModule_Logdata::answer(const Request& rq, const char* result, Value content) {
  publish_result(rq.cmd, result, std::move(content), rq.rqst_id, rq.client_id);
}

void ThreadModule_Logdata::answer_structure(const Request& rq) {
  answer(rq, RESULT_OK, Value(LogData.getDataStructure()));
}

void ThreadModule_Logdata::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                        const Value& client_id) {
  // Each client talks only to its own instance: messages of other clients (and messages
  // without a client id) are dropped before any handling.
  if (!client_id_target_.is_null() && client_id != client_id_target_) return;
  const Request rq{cmd, data, rqst_id, client_id};
  // A new data set replaces one still loading in the background.
  if (cmd == CMD_CLEAR_DATA || cmd.starts_with("load_data")) drop_pending_load();
  try {
    // A command that matches no branch falls through and gets no answer.
    if (cmd == CMD_CLEAR_DATA) cmd_clear(rq);
    else if (cmd == CMD_LOAD_DATA_DIRECT) cmd_load_direct(rq);
    else if (cmd == CMD_LOAD_DATA_FILEPATH) cmd_load_filepath(rq);
    else if (cmd == CMD_LOAD_DATA_LOGFILE) cmd_load_logfile(rq);
    else if (cmd == CMD_LIST_DATA_STRUCTURE) answer_structure(rq);
    else if (cmd == CMD_RQST_DATA) cmd_rqst_data(rq);
    else if (cmd == CMD_RQST_DATA_PLOT) cmd_data_plot(rq);
    else if (cmd == CMD_RQST_VALUES) cmd_values(rq);
    else if (cmd == CMD_RQST_STATS) cmd_stats(rq);
    else if (cmd == CMD_RQST_XY_PLOT) cmd_xy_plot(rq);
    else if (cmd == CMD_OPEN_DIADEM) cmd_open_diadem();
    else if (cmd == CMD_MODIFY_DATA) cmd_modify(rq);
    else if (cmd == CMD_EXPORT_CSV) cmd_export_csv(rq);
  } catch (const BadParam& e) {
    // A parameter error is logged with the command name and returned to the requester as an error
    // result.
    log(fmt::format("{}: {}", cmd, e.what()));
    answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, e.what()}}));
  } catch (const std::exception& e) {
    // A failing operation (a damaged file, a data function that cannot run) is reported to
    // the requester instead of leaving it waiting for its time-out.
    log(fmt::format("input data error in {}: {}", cmd, e.what()));
    answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, e.what()}}));
  }
}

void ThreadModule_Logdata::cmd_clear(const Request& rq) {
  LogData.clearData();
  answer(rq, RESULT_OK, Value(Dict{}));
}

void ThreadModule_Logdata::cmd_load_direct(const Request& rq) {
  // A missing "data" parameter and a malformed one both end in BadParam for KEY_DATA; only the log
  // line tells them apart, with the reason from data_from_value or "no data".
  const Value* v = param(rq.data, KEY_DATA);
  std::string error;
  auto d = v ? data_from_value(*v, &error) : std::nullopt;
  if (!d) {
    log(fmt::format("load_data_direct: {}", v ? error : "no data"));
    throw BadParam(KEY_DATA);
  }
  // The decoded groups go in through addData, whereas the file loads replace the data set with
  // setData.
  LogData.addData(*d);
  answer_structure(rq);
}

void ThreadModule_Logdata::cmd_load_filepath(const Request& rq) {
  // Outside desktop mode the request is ignored and gets no answer.
  if (!opt().flag("desktop")) return;
  const fs::path path = req_text(rq.data, KEY_FILE_PATH);
  std::optional<std::int64_t> device_id = opt_count(rq.data, KEY_DEVICE_ID);
  std::error_code ec;
  // The error_code overload keeps a path that cannot be examined from throwing; such a path
  // answers "File not found".
  if (!fs::is_regular_file(path, ec)) {
    answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, "File not found"}}));
    return;
  }
  // Loading blocks this thread; "delay" results keep the requester informed meanwhile.
  std::optional<std::int64_t> last;
  // The first call always publishes, because last is still empty. Later calls publish only once
  // 250 ms have passed since the last report: called every 10 ms, it reports at 0, 250 and 500 ms.
  const Progress progress = [&](double fraction) {
    const std::int64_t now = mono_ms();
    if (last && now - *last < kProgressIntervalMs) return;
    last = now;
    publish_result(rq.cmd, RESULT_DELAY, Value(Dict{{KEY_PROGRESS, fraction}}), rq.rqst_id, rq.client_id);
  };
  auto d = load_by_extension(path, device_id, progress);
  // An unknown extension and a loader that returns nothing both answer "File type not supported".
  if (!d) {
    answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, "File type not supported"}}));
    return;
  }
  // The data set is replaced first, then named after the file name without its folder.
  LogData.setData(std::move(*d));
  LogData.setName(path.filename().string());
  log(fmt::format("loaded {}", path.string()));
  answer_structure(rq);
}

void ThreadModule_Logdata::cmd_load_logfile(const Request& rq) {
  const std::string datestring = req_text(rq.data, KEY_DATESTRING);
  const std::string root = opt_text(rq.data, KEY_PATH_LOGFILES).value_or(std::string{});
  const std::optional<std::int64_t> lognum = opt_count(rq.data, KEY_LOGNUM);
  // Without a log number the request is for a day's event log, which needs an event-log number
  // instead.
  if (!lognum) return cmd_load_eventlog(rq, datestring, root);
  const bool processed = opt_bool(rq.data, KEY_USE_PROCESSED, false);
  const bool with_event = opt_bool(rq.data, KEY_LOAD_EVENT, false);
  const bool with_can = opt_bool(rq.data, KEY_LOAD_CAN, false);

  std::optional<logfiles::LogFile> lf;
  try {
    lf.emplace(datestring, *lognum, std::nullopt, root);
  } catch (const std::exception& e) {  // a date string that is no folder name
    log(fmt::format("load_data_logfile: {}", e.what()));
    answer(rq, RESULT_ERROR, Value(Dict{}));
    return;
  }
  // The progressive path is taken only when first groups are given and neither event nor CAN data
  // is asked for. If start_progressive returns false, the plain load below answers instead.
  if (const Value* first = param(rq.data, KEY_FIRST_GROUPS); first && !with_event && !with_can) {
    bool is_list = false;
    const data::Names names = req_names(rq.data, KEY_FIRST_GROUPS, is_list);
    // A processed request reads the log's output file; any other request reads the raw log file.
    const std::string path = processed ? lf->getFilepathOut() : lf->getFilepath();
    // The name joins the date string and the log number, as "<datestring> #3".
    if (start_progressive(rq, path, fmt::format("{} #{}", datestring, *lognum), names, processed)) return;
  }
  auto ld = lf->getLogData(processed, with_event);
  if (!ld) {
    answer(rq, RESULT_ERROR, Value(Dict{}));
    return;
  }
  // CAN data is added only when it was asked for, has loaded and is not empty; a CAN load that
  // fails leaves the data set without it and does not fail the request.
  if (with_can && lf->load_data_can() && lf->data_can() && !lf->data_can()->empty()) ld->addData(*lf->data_can());
  // Assigning the whole LogFileData replaces the data set and its name together.
  LogData = std::move(*ld);
  log(fmt::format("loaded {}", LogData.getName()));
  answer_structure(rq);
}

void ThreadModule_Logdata::cmd_load_eventlog(const Request& rq, const std::string& datestring,
                                             const std::string& root) {
  const std::optional<std::int64_t> eventlognum = opt_count(rq.data, KEY_EVENTLOGNUM);
  // Without either number the error names the log number.
  if (!eventlognum) throw BadParam(KEY_LOGNUM);
  data::Type_Data d;
  try {
    // The date string is checked before it is used as a path component. Any failure is only logged
    // and leaves d empty, which answers an error below.
    store::checked_component(datestring, "date string");
    d = store::LoadEventData(datestring, *eventlognum, true, std::nullopt, root);
  } catch (const std::exception& e) {  // a date string that is no folder name, a damaged file
    log(fmt::format("load_data_logfile: {}", e.what()));
  }
  if (d.empty()) {
    answer(rq, RESULT_ERROR, Value(Dict{}));
    return;
  }
  LogData.setData(std::move(d));
  LogData.setName(fmt::format("{} Eventlog #{}", datestring, *eventlognum));
  answer_structure(rq);
}

void ThreadModule_Logdata::cmd_rqst_data(const Request& rq) {
  const std::string group = req_text(rq.data, KEY_GROUP);
  const std::string trace = req_text(rq.data, KEY_TRACE);
  const Value* sub_id = param(rq.data, KEY_RQST_SUB_ID);
  // An unknown group or trace still answers ok, with null values; the sub id is echoed back, or
  // null when it was not sent.
  const data::Type_Trace* t = LogData.getTrace(group, trace);
  answer(rq, RESULT_OK,
         Value(Dict{{KEY_RQST_SUB_ID, sub_id ? *sub_id : Value()},
                    {KEY_GROUP, group},
                    {KEY_TRACE, trace},
                    {KEY_DATA, Dict{{KEY_VALUES, t ? trace_to_value(*t) : Value()}}}}));
}

void ThreadModule_Logdata::cmd_data_plot(const Request& rq) {
  store::PlotRequest p;
  p.group = req_text(rq.data, KEY_GROUP);
  p.y_traces = req_names(rq.data, KEY_TRACE_Y, p.y_is_list);
  p.y_group = opt_text(rq.data, KEY_GROUP_Y).value_or(std::string{});
  p.t_start = opt_number(rq.data, KEY_T_START);
  p.t_end = opt_number(rq.data, KEY_T_END);
  p.dt = opt_number(rq.data, KEY_SAMPLE_DT);
  // A step that is zero or negative is rejected; a missing one leaves dt unset.
  if (p.dt && *p.dt <= 0) throw BadParam(KEY_SAMPLE_DT);
  if (auto c = opt_count(rq.data, KEY_SAMPLE_COUNT)) p.sample_count = static_cast<std::size_t>(*c);
  if (auto c = opt_count(rq.data, KEY_SAMPLE_COUNT_LIMIT)) p.sample_count_limit = static_cast<std::size_t>(*c);
  // The default is nearest sampling; any mode above SAMPLE_MODE_MINMAXAVG is rejected.
  const std::int64_t mode = opt_count(rq.data, KEY_SAMPLE_MODE).value_or(store::SAMPLE_MODE_NEAREST);
  if (mode > store::SAMPLE_MODE_MINMAXAVG) throw BadParam(KEY_SAMPLE_MODE);
  p.sample_mode = static_cast<int>(mode);

  // The group's "Time" is the default x and time trace; a group without it is not charted.
  const std::string time(data::DEFAULT_TIME_TRACE);
  // Without the Time trace the answer is an error with KEY_MSG, even when another x trace was
  // requested.
  if (!LogData.hasTrace(p.group, time)) {
    answer(rq, RESULT_ERROR, Value(Dict{{KEY_MSG, "Group or Time Trace not found"}}));
    return;
  }
  // Both the x trace and the time trace default to the group's "Time".
  p.x_trace = opt_text(rq.data, KEY_TRACE_X).value_or(time);
  p.time_trace = opt_text(rq.data, KEY_TRACE_TIME).value_or(time);

  const store::PlotData64 pd = LogData.getPlotData64(p);
  // One x sequence, or one per y trace when the min/max/avg reduction chose different positions.
  Value x = pd.x.size() > 1 ? f64_or_list(pd.x, true) : f64_or_list(pd.x, false);
  // y is a list only when the request named its y traces as a list.
  Dict arrays{{KEY_VALUES_X, std::move(x)}, {KEY_VALUES_Y, f64_or_list(pd.y, p.y_is_list)}};
  answer(rq, RESULT_OK,
         Value(Dict{{KEY_GROUP, p.group},
                    {KEY_GROUP_Y, p.y_group.empty() ? p.group : p.y_group},
                    {KEY_TRACE_X, text_or_null(p.x_trace)},
                    {KEY_TRACE_Y, *param(rq.data, KEY_TRACE_Y)},
                    {KEY_DATA, Value(std::move(arrays))}}));
}

void ThreadModule_Logdata::cmd_values(const Request& rq) {
  const std::string group = req_text(rq.data, KEY_GROUP);
  bool is_list = false;
  const data::Names traces = req_names(rq.data, KEY_TRACE, is_list);
  const std::vector<double> times = req_times(rq.data, KEY_VALUES_X);
  const std::string trace_x = opt_text(rq.data, KEY_TRACE_X).value_or(std::string(data::DEFAULT_TIME_TRACE));
  const std::int64_t mode = opt_count(rq.data, KEY_SAMPLE_MODE).value_or(store::SAMPLE_MODE_INTERPOLATE);
  if (mode > store::SAMPLE_MODE_MINMAXAVG) throw BadParam(KEY_SAMPLE_MODE);
  // Nearest sampling maps to order 0; interpolation and every other accepted mode map to order 1.
  const double order = mode == store::SAMPLE_MODE_NEAREST ? 0 : 1;

  std::vector<data::Type_Trace> values;
  // found stays true only if the x trace and every requested trace exist in the group, so one
  // missing trace fails the whole request.
  bool found = LogData.hasTrace(group, trace_x);
  for (const auto& t : traces) found = found && LogData.hasTrace(group, t);
  if (found) {
    try {
      values = data::Trace_getValues_byTimestamps(*LogData.getData(), group, traces, times, trace_x, order);
    } catch (const std::exception& e) {  // a text trace cannot be interpolated
      log(fmt::format("rqst_values: {}", e.what()));
      // A failed lookup is handled like a missing trace: the same error answer follows.
      found = false;
    }
  }
  if (!found) {
    console_line("RQST_VALUES failed");
    answer(rq, RESULT_ERROR, Value(Dict{}));
    return;
  }
  List ys;
  for (const auto& v : values) ys.push_back(f64_array(v.to_doubles()));
  // A request for a single name gets just the first array; a list request gets the whole list.
  Value y = is_list ? Value(std::move(ys)) : std::move(ys.front());
  answer(rq, RESULT_OK,
         Value(Dict{{KEY_GROUP, group},
                    {KEY_TRACE_X, trace_x},
                    {KEY_TRACE_Y, *param(rq.data, KEY_TRACE)},
                    {KEY_DATA, Dict{{KEY_VALUES_X, *param(rq.data, KEY_VALUES_X)}, {KEY_VALUES_Y, std::move(y)}}}}));
}

void ThreadModule_Logdata::cmd_stats(const Request& rq) {
  const std::optional<std::string> group = opt_text(rq.data, KEY_GROUP);
  const std::optional<std::string> trace = opt_text(rq.data, KEY_TRACE);
  // A time window (ours) narrows trace statistics to the samples whose time lies in it.
  const std::optional<double> t_start = opt_number(rq.data, KEY_T_START);
  const std::optional<double> t_end = opt_number(rq.data, KEY_T_END);
  Dict stats;
  // Window statistics need a group, a trace and at least one bound. A missing bound becomes an
  // infinity, so a request with only t_start = 5 covers every sample from time 5 on.
  if (group && trace && (t_start || t_end)) {
    stats = store::trace_window_stats(*LogData.getData(), *group, *trace,
                                      t_start.value_or(-std::numeric_limits<double>::infinity()),
                                      t_end.value_or(std::numeric_limits<double>::infinity()));
  } else if (group && trace) stats = LogData.getTraceStats(*group, *trace);
  else if (group) stats = LogData.getGroupStats(*group);
  else if (!trace) stats = LogData.getDataStats();
  Dict content{{KEY_GROUP, text_or_null(group)}, {KEY_TRACE, text_or_null(trace)}};
  if (stats.empty()) {
    answer(rq, RESULT_ERROR, Value(std::move(content)));
    return;
  }
  // The statistics keys are added after the group and trace names in the answer.
  for (const auto& [k, v] : stats) content.set(k, v);
  answer(rq, RESULT_OK, Value(std::move(content)));
  // Besides the answer, the statistics are published on the stats subtopic to the requesting
  // client.
  publish(Dict{{SUBTOPIC_STATS, Value(std::move(stats))}}, rq.client_id);
}

void ThreadModule_Logdata::cmd_xy_plot(const Request& rq) {
  store::XYRequest p;
  p.group = req_text(rq.data, KEY_GROUP);
  p.x_trace = req_text(rq.data, KEY_TRACE_X);
  p.y_trace = req_text(rq.data, KEY_TRACE_Y);
  p.y_group = opt_text(rq.data, KEY_GROUP_Y).value_or(std::string{});
  p.t_start = opt_number(rq.data, KEY_T_START);
  p.t_end = opt_number(rq.data, KEY_T_END);
  // Each grid size is capped at XY_GRID_MAX; a size left unset keeps XYRequest's default.
  if (auto c = opt_count(rq.data, KEY_GRID_X))
    p.cols = static_cast<std::size_t>(std::min<std::int64_t>(*c, store::XY_GRID_MAX));
  if (auto c = opt_count(rq.data, KEY_GRID_Y))
    p.rows = static_cast<std::size_t>(std::min<std::int64_t>(*c, store::XY_GRID_MAX));
  const std::optional<store::XYReduced> xy = xy_plot_data(*LogData.getData(), p);
  Dict content{{KEY_GROUP, p.group},
               {KEY_GROUP_Y, p.y_group.empty() ? p.group : p.y_group},
               {KEY_TRACE_X, p.x_trace},
               {KEY_TRACE_Y, p.y_trace}};
  // Nothing from xy_plot_data is answered as "Group or Trace not found", with the requested names
  // still echoed.
  if (!xy) {
    content.set(KEY_MSG, "Group or Trace not found");
    answer(rq, RESULT_ERROR, Value(std::move(content)));
    return;
  }
  // A successful answer carries the length, the value ranges of both axes and, per cell, the x and
  // y positions and the sample counts.
  content.set(KEY_LENGTH, static_cast<std::int64_t>(xy->len));
  content.set(KEY_RANGE,
              Dict{{KEY_X_MIN, xy->x_min}, {KEY_X_MAX, xy->x_max}, {KEY_Y_MIN, xy->y_min}, {KEY_Y_MAX, xy->y_max}});
  content.set(
      KEY_DATA,
      Dict{{KEY_VALUES_X, f64_array(xy->x)}, {KEY_VALUES_Y, f64_array(xy->y)}, {KEY_COUNTS, f64_array(xy->count)}});
  answer(rq, RESULT_OK, Value(std::move(content)));
}

void ThreadModule_Logdata::cmd_open_diadem() {
  // The viewer gets its own copy of the data set and runs on its own.
  data::Type_Data copy = *LogData.getData(true);
  store::OpenDiadem_Data(copy, std::nullopt, false);
}

void ThreadModule_Logdata::cmd_modify(const Request& rq) {
  // With editing off the request is ignored and gets no answer.
  if (!enable_edit) return;
  // The held data set is the instance's own (a loaded log's temporary LogFile is gone).
  auto d = LogData.getData();
  const std::string func = rq.data.get_string(KEY_DATA_FUNC);
  // modify_data edits the held data set in place through this handle; a returned text means it
  // failed and is the error message.
  if (auto error = modify_data(*d, rq.data)) {
    log(fmt::format("modify_data {}: {}", func, *error));
    answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, *error}}));
    return;
  }
  // The new structure goes out under the data-structure subtopic key, not as the bare structure
  // that the loads answer with.
  answer(rq, RESULT_OK, Value(Dict{{SUBTOPIC_DATA_STRUCTURE, Value(LogData.getDataStructure())}}));
}

bool ThreadModule_Logdata::start_progressive(const Request& rq, const std::string& path, const std::string& name,
                                             const std::vector<std::string>& first, bool processed) {
  std::error_code ec;
  // A missing file returns false, so the caller's plain load answers the error.
  if (!fs::is_regular_file(path, ec)) return false;
  auto head = svc::read_first_groups(path, first, processed);
  if (!head) return false;  // not readable by group: the plain load answers
  // The first groups become the held data set at once, under the log's name, and the requester
  // gets their structure as a "partial" result.
  LogData = store::LogFileData(std::move(head->data), name);
  publish_result(rq.cmd, RESULT_PARTIAL, Value(LogData.getDataStructure()), rq.rqst_id, rq.client_id);
  pending_ = PendingLoad{std::make_unique<svc::StepwiseLoad>(path, std::move(head->groups), processed), rq.cmd,
                         rq.rqst_id, rq.client_id, mono_ms() - kProgressIntervalMs};
  log(fmt::format("loading {} group by group", name));
  _loop_delay = 0;  // the next group at once unless a request is waiting
  return true;
}

void ThreadModule_Logdata::drop_pending_load() {
  if (!pending_) return;
  // The load is moved out and cleared before publishing, so no pending state is left when the
  // error goes out.
  PendingLoad p = std::move(*pending_);
  pending_.reset();
  // The normal wait between loop passes is restored once no load is pending.
  _loop_delay = kLoopDelayMs;
  publish_result(p.cmd, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, "replaced by another load"}}), p.rqst_id, p.client_id);
}

void ThreadModule_Logdata::loop() {
  if (!pending_) return;
  pending_->load->step();  // one group; requests that came meanwhile are answered before the next
  // Progress first (the first report at once), so even a quick load tells its requester.
  const std::int64_t now = mono_ms();
  // Reports are throttled to one every 250 ms however fast the steps run.
  if (now - pending_->last_report >= kProgressIntervalMs) {
    pending_->last_report = now;
    publish_result(pending_->cmd, RESULT_DELAY, Value(Dict{{KEY_PROGRESS, pending_->load->progress()}}),
                   pending_->rqst_id, pending_->client_id);
  }
  // Until the last group, loop() returns here and the next pass reads the next group.
  if (!pending_->load->done()) return;
  PendingLoad p = std::move(*pending_);
  pending_.reset();
  _loop_delay = kLoopDelayMs;
  auto d = p.load->take();
  // A failed load or an empty result answers an error; the data set from the first groups stays
  // held.
  if (!d || d->empty()) {
    publish_result(p.cmd, RESULT_ERROR, Value(Dict{}), p.rqst_id, p.client_id);
    return;
  }
  // setData replaces only the data, so the name given in start_progressive is kept and shows in
  // the log line.
  LogData.setData(std::move(*d));
  log(fmt::format("loaded {}", LogData.getName()));
  publish_result(p.cmd, RESULT_OK, Value(LogData.getDataStructure()), p.rqst_id, p.client_id);
}

void ThreadModule_Logdata::end() {
  // An unfinished load is dropped without an answer before the base class ends.
  pending_.reset();
  ThreadModule_Base::end();
}

void ThreadModule_Logdata::cmd_export_csv(const Request& rq) {
  bool ok = false;
  // export_csv reports success through ok; on failure its content carries the error message, which
  // is also logged.
  Value content = export_csv(*LogData.getData(), LogData.getName(), rq.data, &ok);
  if (!ok) log(fmt::format("export_csv: {}", content.get_string(KEY_ERROR_MSG)));
  answer(rq, ok ? RESULT_OK : RESULT_ERROR, std::move(content));
}

}  // namespace mv
