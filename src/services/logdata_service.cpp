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
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The data set of a file chosen by its extension (any letter case); nothing for other kinds.
std::optional<data::Type_Data> load_by_extension(const fs::path& path, std::optional<std::int64_t> device_id,
                                                 const Progress& progress) {
  const std::string ext = lower(path.extension().string());
  if (ext == ".mat") return store::load_mat(path.string());
  if (ext == ".qdl") return formats::load_qdl(path, progress);
  if (ext == ".qel") return formats::load_qel(path, progress);
  if (ext == ".db") return formats::load_dbdata(path, device_id, progress);
  return std::nullopt;
}

Value f64_or_list(const std::vector<std::vector<double>>& seqs, bool as_list) {
  if (!as_list) return f64_array(seqs.empty() ? std::vector<double>{} : seqs.front());
  List out;
  for (const auto& s : seqs) out.push_back(f64_array(s));
  return Value(std::move(out));
}

Value text_or_null(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

}  // namespace

struct ThreadModule_Logdata::Request {
  const std::string& cmd;
  const Value& data;
  const Value& rqst_id;
  const Value& client_id;
};

ThreadModule_Logdata::ThreadModule_Logdata(DataBroadcaster& db, StopEvent& stop, Value client_id_target,
                                           std::string thread_name)
    : ThreadModule_Base(std::move(thread_name), db, stop), client_id_target_(std::move(client_id_target)) {
  TOPIC = "logdata";
  TOPICS_RX = {"logdata"};
}

void ThreadModule_Logdata::period() {
  if (!_enable_debug) return;
  Dict s{{"state", "idle"}, {"data", Value(LogData.getDataStructure())}};
  if (client_id_target_.is_null()) {
    publish_state(Value(std::move(s)));
    return;
  }
  s.set("client_id", client_id_target_);
  publish_state(Value(Dict{{thread_name(), Value(std::move(s))}}));
}

void ThreadModule_Logdata::answer(const Request& rq, const char* result, Value content) {
  publish_result(rq.cmd, result, std::move(content), rq.rqst_id, rq.client_id);
}

void ThreadModule_Logdata::answer_structure(const Request& rq) { answer(rq, "ok", Value(LogData.getDataStructure())); }

void ThreadModule_Logdata::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                        const Value& client_id) {
  // Each client talks only to its own instance: messages of other clients (and messages
  // without a client id) are dropped before any handling.
  if (!client_id_target_.is_null() && client_id != client_id_target_) return;
  const Request rq{cmd, data, rqst_id, client_id};
  // A new data set replaces one still loading in the background.
  if (cmd == "clear_data" || cmd.starts_with("load_data")) drop_pending_load();
  try {
    if (cmd == "clear_data") cmd_clear(rq);
    else if (cmd == "load_data_direct") cmd_load_direct(rq);
    else if (cmd == "load_data_filepath") cmd_load_filepath(rq);
    else if (cmd == "load_data_logfile") cmd_load_logfile(rq);
    else if (cmd == "list_logfile_data") answer_structure(rq);
    else if (cmd == "rqst_data") cmd_rqst_data(rq);
    else if (cmd == "rqst_data_plot") cmd_data_plot(rq);
    else if (cmd == "rqst_values") cmd_values(rq);
    else if (cmd == "rqst_stats") cmd_stats(rq);
    else if (cmd == "rqst_xy_plot") cmd_xy_plot(rq);
    else if (cmd == "open_diadem") cmd_open_diadem();
    else if (cmd == "modify_data") cmd_modify(rq);
    else if (cmd == "export_csv") cmd_export_csv(rq);
  } catch (const BadParam& e) {
    log(fmt::format("{}: {}", cmd, e.what()));
    answer(rq, "error", Value(Dict{{"error_msg", e.what()}}));
  } catch (const std::exception& e) {
    // A failing operation (a damaged file, a data function that cannot run) is reported to
    // the requester instead of leaving it waiting for its time-out.
    log(fmt::format("input data error in {}: {}", cmd, e.what()));
    answer(rq, "error", Value(Dict{{"error_msg", e.what()}}));
  }
}

void ThreadModule_Logdata::cmd_clear(const Request& rq) {
  LogData.clearData();
  answer(rq, "ok", Value(Dict{}));
}

void ThreadModule_Logdata::cmd_load_direct(const Request& rq) {
  const Value* v = param(rq.data, "data");
  std::string error;
  auto d = v ? data_from_value(*v, &error) : std::nullopt;
  if (!d) {
    log(fmt::format("load_data_direct: {}", v ? error : "no data"));
    throw BadParam("data");
  }
  LogData.addData(*d);
  answer_structure(rq);
}

void ThreadModule_Logdata::cmd_load_filepath(const Request& rq) {
  if (!opt().flag("desktop")) return;
  const fs::path path = req_text(rq.data, "file_path");
  std::optional<std::int64_t> device_id = opt_count(rq.data, "device_id");
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    answer(rq, "error", Value(Dict{{"error_msg", "File not found"}}));
    return;
  }
  // Loading blocks this thread; "delay" results keep the requester informed meanwhile.
  std::optional<std::int64_t> last;
  const Progress progress = [&](double fraction) {
    const std::int64_t now = mono_ms();
    if (last && now - *last < kProgressIntervalMs) return;
    last = now;
    publish_result(rq.cmd, "delay", Value(Dict{{"progress", fraction}}), rq.rqst_id, rq.client_id);
  };
  auto d = load_by_extension(path, device_id, progress);
  if (!d) {
    answer(rq, "error", Value(Dict{{"error_msg", "File type not supported"}}));
    return;
  }
  LogData.setData(std::move(*d));
  LogData.setName(path.filename().string());
  log(fmt::format("loaded {}", path.string()));
  answer_structure(rq);
}

void ThreadModule_Logdata::cmd_load_logfile(const Request& rq) {
  const std::string datestring = req_text(rq.data, "datestring");
  const std::string root = opt_text(rq.data, "path_logfiles").value_or(std::string{});
  const std::optional<std::int64_t> lognum = opt_count(rq.data, "lognum");
  if (!lognum) return cmd_load_eventlog(rq, datestring, root);
  const bool processed = opt_bool(rq.data, "use_processed", false);
  const bool with_event = opt_bool(rq.data, "load_event", false);
  const bool with_can = opt_bool(rq.data, "load_can", false);

  std::optional<logfiles::LogFile> lf;
  try {
    lf.emplace(datestring, *lognum, std::nullopt, root);
  } catch (const std::exception& e) {  // a date string that is no folder name
    log(fmt::format("load_data_logfile: {}", e.what()));
    answer(rq, "error", Value(Dict{}));
    return;
  }
  if (const Value* first = param(rq.data, "first_groups"); first && !with_event && !with_can) {
    bool is_list = false;
    const data::Names names = req_names(rq.data, "first_groups", is_list);
    const std::string path = processed ? lf->getFilepathOut() : lf->getFilepath();
    if (start_progressive(rq, path, fmt::format("{} #{}", datestring, *lognum), names, processed)) return;
  }
  auto ld = lf->getLogData(processed, with_event);
  if (!ld) {
    answer(rq, "error", Value(Dict{}));
    return;
  }
  if (with_can && lf->load_data_can() && lf->data_can() && !lf->data_can()->empty()) ld->addData(*lf->data_can());
  LogData = std::move(*ld);
  log(fmt::format("loaded {}", LogData.getName()));
  answer_structure(rq);
}

void ThreadModule_Logdata::cmd_load_eventlog(const Request& rq, const std::string& datestring,
                                             const std::string& root) {
  const std::optional<std::int64_t> eventlognum = opt_count(rq.data, "eventlognum");
  if (!eventlognum) throw BadParam("lognum");
  data::Type_Data d;
  try {
    store::checked_component(datestring, "date string");
    d = store::LoadEventData(datestring, *eventlognum, true, std::nullopt, root);
  } catch (const std::exception& e) {  // a date string that is no folder name, a damaged file
    log(fmt::format("load_data_logfile: {}", e.what()));
  }
  if (d.empty()) {
    answer(rq, "error", Value(Dict{}));
    return;
  }
  LogData.setData(std::move(d));
  LogData.setName(fmt::format("{} Eventlog #{}", datestring, *eventlognum));
  answer_structure(rq);
}

void ThreadModule_Logdata::cmd_rqst_data(const Request& rq) {
  const std::string group = req_text(rq.data, "group");
  const std::string trace = req_text(rq.data, "trace");
  const Value* sub_id = param(rq.data, "rqst_sub_id");
  const data::Type_Trace* t = LogData.getTrace(group, trace);
  answer(rq, "ok",
         Value(Dict{{"rqst_sub_id", sub_id ? *sub_id : Value()},
                    {"group", group},
                    {"trace", trace},
                    {"data", Dict{{"values", t ? trace_to_value(*t) : Value()}}}}));
}

void ThreadModule_Logdata::cmd_data_plot(const Request& rq) {
  store::PlotRequest p;
  p.group = req_text(rq.data, "group");
  p.y_traces = req_names(rq.data, "trace_y", p.y_is_list);
  p.y_group = opt_text(rq.data, "group_y").value_or(std::string{});
  p.t_start = opt_number(rq.data, "t_start");
  p.t_end = opt_number(rq.data, "t_end");
  p.dt = opt_number(rq.data, "sample_dt");
  if (p.dt && *p.dt <= 0) throw BadParam("sample_dt");
  if (auto c = opt_count(rq.data, "sample_count")) p.sample_count = static_cast<std::size_t>(*c);
  if (auto c = opt_count(rq.data, "sample_count_limit")) p.sample_count_limit = static_cast<std::size_t>(*c);
  const std::int64_t mode = opt_count(rq.data, "sample_mode").value_or(store::SAMPLE_MODE_NEAREST);
  if (mode > store::SAMPLE_MODE_MINMAXAVG) throw BadParam("sample_mode");
  p.sample_mode = static_cast<int>(mode);

  // The group's "Time" is the default x and time trace; a group without it is not charted.
  const std::string time(data::DEFAULT_TIME_TRACE);
  if (!LogData.hasTrace(p.group, time)) {
    answer(rq, "error", Value(Dict{{"msg", "Group or Time Trace not found"}}));
    return;
  }
  p.x_trace = opt_text(rq.data, "trace_x").value_or(time);
  p.time_trace = opt_text(rq.data, "trace_time").value_or(time);

  const store::PlotData64 pd = LogData.getPlotData64(p);
  // One x sequence, or one per y trace when the min/max/avg reduction chose different positions.
  Value x = pd.x.size() > 1 ? f64_or_list(pd.x, true) : f64_or_list(pd.x, false);
  Dict arrays{{"values_x", std::move(x)}, {"values_y", f64_or_list(pd.y, p.y_is_list)}};
  answer(rq, "ok",
         Value(Dict{{"group", p.group},
                    {"group_y", p.y_group.empty() ? p.group : p.y_group},
                    {"trace_x", text_or_null(p.x_trace)},
                    {"trace_y", *param(rq.data, "trace_y")},
                    {"data", Value(std::move(arrays))}}));
}

void ThreadModule_Logdata::cmd_values(const Request& rq) {
  const std::string group = req_text(rq.data, "group");
  bool is_list = false;
  const data::Names traces = req_names(rq.data, "trace", is_list);
  const std::vector<double> times = req_times(rq.data, "values_x");
  const std::string trace_x = opt_text(rq.data, "trace_x").value_or(std::string(data::DEFAULT_TIME_TRACE));
  const std::int64_t mode = opt_count(rq.data, "sample_mode").value_or(store::SAMPLE_MODE_INTERPOLATE);
  if (mode > store::SAMPLE_MODE_MINMAXAVG) throw BadParam("sample_mode");
  const double order = mode == store::SAMPLE_MODE_NEAREST ? 0 : 1;

  std::vector<data::Type_Trace> values;
  bool found = LogData.hasTrace(group, trace_x);
  for (const auto& t : traces) found = found && LogData.hasTrace(group, t);
  if (found) {
    try {
      values = data::Trace_getValues_byTimestamps(*LogData.getData(), group, traces, times, trace_x, order);
    } catch (const std::exception& e) {  // a text trace cannot be interpolated
      log(fmt::format("rqst_values: {}", e.what()));
      found = false;
    }
  }
  if (!found) {
    console_line("RQST_VALUES failed");
    answer(rq, "error", Value(Dict{}));
    return;
  }
  List ys;
  for (const auto& v : values) ys.push_back(f64_array(v.to_doubles()));
  Value y = is_list ? Value(std::move(ys)) : std::move(ys.front());
  answer(rq, "ok",
         Value(Dict{{"group", group},
                    {"trace_x", trace_x},
                    {"trace_y", *param(rq.data, "trace")},
                    {"data", Dict{{"values_x", *param(rq.data, "values_x")}, {"values_y", std::move(y)}}}}));
}

void ThreadModule_Logdata::cmd_stats(const Request& rq) {
  const std::optional<std::string> group = opt_text(rq.data, "group");
  const std::optional<std::string> trace = opt_text(rq.data, "trace");
  // A time window (ours) narrows trace statistics to the samples whose time lies in it.
  const std::optional<double> t_start = opt_number(rq.data, "t_start");
  const std::optional<double> t_end = opt_number(rq.data, "t_end");
  Dict stats;
  if (group && trace && (t_start || t_end)) {
    stats = store::trace_window_stats(*LogData.getData(), *group, *trace,
                                      t_start.value_or(-std::numeric_limits<double>::infinity()),
                                      t_end.value_or(std::numeric_limits<double>::infinity()));
  } else if (group && trace) stats = LogData.getTraceStats(*group, *trace);
  else if (group) stats = LogData.getGroupStats(*group);
  else if (!trace) stats = LogData.getDataStats();
  Dict content{{"group", text_or_null(group)}, {"trace", text_or_null(trace)}};
  if (stats.empty()) {
    answer(rq, "error", Value(std::move(content)));
    return;
  }
  for (const auto& [k, v] : stats) content.set(k, v);
  answer(rq, "ok", Value(std::move(content)));
  publish(Dict{{"stats", Value(std::move(stats))}}, rq.client_id);
}

void ThreadModule_Logdata::cmd_xy_plot(const Request& rq) {
  store::XYRequest p;
  p.group = req_text(rq.data, "group");
  p.x_trace = req_text(rq.data, "trace_x");
  p.y_trace = req_text(rq.data, "trace_y");
  p.y_group = opt_text(rq.data, "group_y").value_or(std::string{});
  p.t_start = opt_number(rq.data, "t_start");
  p.t_end = opt_number(rq.data, "t_end");
  if (auto c = opt_count(rq.data, "grid_x")) p.cols = static_cast<std::size_t>(std::min<std::int64_t>(*c, store::XY_GRID_MAX));
  if (auto c = opt_count(rq.data, "grid_y")) p.rows = static_cast<std::size_t>(std::min<std::int64_t>(*c, store::XY_GRID_MAX));
  const std::optional<store::XYReduced> xy = xy_plot_data(*LogData.getData(), p);
  Dict content{{"group", p.group},
               {"group_y", p.y_group.empty() ? p.group : p.y_group},
               {"trace_x", p.x_trace},
               {"trace_y", p.y_trace}};
  if (!xy) {
    content.set("msg", "Group or Trace not found");
    answer(rq, "error", Value(std::move(content)));
    return;
  }
  content.set("len", static_cast<std::int64_t>(xy->len));
  content.set("range", Dict{{"x_min", xy->x_min}, {"x_max", xy->x_max}, {"y_min", xy->y_min}, {"y_max", xy->y_max}});
  content.set("data", Dict{{"values_x", f64_array(xy->x)}, {"values_y", f64_array(xy->y)}, {"counts", f64_array(xy->count)}});
  answer(rq, "ok", Value(std::move(content)));
}

void ThreadModule_Logdata::cmd_open_diadem() {
  // The viewer gets its own copy of the data set and runs on its own.
  data::Type_Data copy = *LogData.getData(true);
  store::OpenDiadem_Data(copy, std::nullopt, false);
}

void ThreadModule_Logdata::cmd_modify(const Request& rq) {
  if (!enable_edit) return;
  // The held data set is the instance's own (a loaded log's temporary LogFile is gone).
  auto d = LogData.getData();
  const std::string func = rq.data.get_string("data_func");
  if (auto error = modify_data(*d, rq.data)) {
    log(fmt::format("modify_data {}: {}", func, *error));
    answer(rq, "error", Value(Dict{{"error_msg", *error}}));
    return;
  }
  answer(rq, "ok", Value(Dict{{"data_structure", Value(LogData.getDataStructure())}}));
}

bool ThreadModule_Logdata::start_progressive(const Request& rq, const std::string& path, const std::string& name,
                                             const std::vector<std::string>& first, bool processed) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  auto head = svc::read_first_groups(path, first, processed);
  if (!head) return false;  // not readable by group: the plain load answers
  LogData = store::LogFileData(std::move(head->data), name);
  publish_result(rq.cmd, "partial", Value(LogData.getDataStructure()), rq.rqst_id, rq.client_id);
  pending_ = PendingLoad{std::make_unique<svc::StepwiseLoad>(path, std::move(head->groups), processed), rq.cmd,
                         rq.rqst_id, rq.client_id, mono_ms() - kProgressIntervalMs};
  log(fmt::format("loading {} group by group", name));
  _loop_delay = 0;  // the next group at once unless a request is waiting
  return true;
}

void ThreadModule_Logdata::drop_pending_load() {
  if (!pending_) return;
  PendingLoad p = std::move(*pending_);
  pending_.reset();
  _loop_delay = kLoopDelayMs;
  publish_result(p.cmd, "error", Value(Dict{{"error_msg", "replaced by another load"}}), p.rqst_id, p.client_id);
}

void ThreadModule_Logdata::loop() {
  if (!pending_) return;
  pending_->load->step();  // one group; requests that came meanwhile are answered before the next
  // Progress first (the first report at once), so even a quick load tells its requester.
  const std::int64_t now = mono_ms();
  if (now - pending_->last_report >= kProgressIntervalMs) {
    pending_->last_report = now;
    publish_result(pending_->cmd, "delay", Value(Dict{{"progress", pending_->load->progress()}}), pending_->rqst_id,
                   pending_->client_id);
  }
  if (!pending_->load->done()) return;
  PendingLoad p = std::move(*pending_);
  pending_.reset();
  _loop_delay = kLoopDelayMs;
  auto d = p.load->take();
  if (!d || d->empty()) {
    publish_result(p.cmd, "error", Value(Dict{}), p.rqst_id, p.client_id);
    return;
  }
  LogData.setData(std::move(*d));
  log(fmt::format("loaded {}", LogData.getName()));
  publish_result(p.cmd, "ok", Value(LogData.getDataStructure()), p.rqst_id, p.client_id);
}

void ThreadModule_Logdata::end() {
  pending_.reset();
  ThreadModule_Base::end();
}

void ThreadModule_Logdata::cmd_export_csv(const Request& rq) {
  bool ok = false;
  Value content = export_csv(*LogData.getData(), LogData.getName(), rq.data, &ok);
  if (!ok) log(fmt::format("export_csv: {}", content.get_string("error_msg")));
  answer(rq, ok ? "ok" : "error", std::move(content));
}

}  // namespace mv
