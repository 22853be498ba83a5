/*
 * Serves the multi-data-set commands, either for one target client or for all clients.
 * onTopicCMDIn filters by client, dispatches by command name to a cmd_ method, and turns any
 * std::exception into an error answer carrying its text. The load commands read a log through
 * load_log and append whole logs, manoeuvre segments or laps to LogDatas. The query commands then
 * answer for each held set in order, so list positions in requests and answers match LogDatas
 * indices. Distance-based charts and lap deltas share paths_ and delta_: lap_paths rebuilds each
 * set's time and distance path, and tracks::lap_delta fills delta_ from those paths.
 */
#include "services/logdata_multi_service.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/topic_vocabulary.hpp"
#include "data/crop_split.hpp"
#include "data/data_queries.hpp"
#include "data/time_shift.hpp"
#include "data/time_sync.hpp"
#include "logfiles/logfile.hpp"
#include "services/logdata_values.hpp"
#include "services/service_params.hpp"
#include "tracks/lap_finder.hpp"
#include "tracks/lap_frame.hpp"
#include "tracks/maneuver_split.hpp"
#include "tracks/track.hpp"

namespace mv {

namespace {

using namespace svc;

// NaN and infinities become null values in the answer.
Value number_or_null(double v) { return std::isfinite(v) ? Value(v) : Value(); }

// A start or end time: one value for every data set, or a list with one per data set (a list
// too short throws, which the command answers with an error).
std::optional<double> time_of(const Value& data, const char* key, std::size_t i) {
  const Value* v = param(data, key);
  if (!v) return std::nullopt;
  if (!v->is_list()) return opt_number(data, key);
  const List& l = v->as_list();
  // Example: with t_start [0, null, 5], set 0 starts at 0, set 1 has no start and set 2 starts at
  // 5; a fourth set throws.
  if (i >= l.size()) throw BadParam(key);
  if (l[i].is_null()) return std::nullopt;
  // An entry that is not a finite number throws rather than being ignored.
  if (!l[i].is_number() || !std::isfinite(l[i].as_double())) throw BadParam(key);
  return l[i].as_double();
}

}  // namespace

// Holds references to onTopicCMDIn's arguments, so it must not outlive that call.
struct ThreadModule_LogdataMulti::Request {
  const std::string& cmd;
  const Value& data;
  const Value& rqst_id;
  const Value& client_id;
};

// A null client_id_target makes the instance serve every client.
ThreadModule_LogdataMulti::ThreadModule_LogdataMulti(DataBroadcaster& db, StopEvent& stop, Value client_id_target,
                                                     std::string thread_name)
    : ThreadModule_Base(std::move(thread_name), db, stop), client_id_target_(std::move(client_id_target)) {
  TOPIC = TOPIC_LOGDATA_MULTI;
  TOPICS_RX = {TOPIC_LOGDATA_MULTI};
}

// State is published only while debug is enabled. With a target client, the state is tagged with
// its id and wrapped under the thread name.
void ThreadModule_LogdataMulti::period() {
  if (!_enable_debug) return;
  List structures;
  for (const auto& ld : LogDatas) structures.push_back(Value(ld.getDataStructure()));
  Dict s{{KEY_STATE, STATE_IDLE}, {KEY_DATA, Value(std::move(structures))}};
  if (client_id_target_.is_null()) {
    publish_state(Value(std::move(s)));
    return;
  }
  s.set(KEY_CLIENT_ID, client_id_target_);
  publish_state(Value(Dict{{thread_name(), Value(std::move(s))}}));
}

void ThreadModule_LogdataMulti::answer(const Request& rq, const char* result, Value content) {
  publish_result(rq.cmd, result, std::move(content), rq.rqst_id, rq.client_id);
}

void ThreadModule_LogdataMulti::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                             const Value& client_id) {
  // With a target set, commands from other clients are dropped without any answer.
  if (!client_id_target_.is_null() && client_id != client_id_target_) return;
  const Request rq{cmd, data, rqst_id, client_id};
  try {
    // A command that matches no branch gets no answer.
    if (cmd == CMD_CLEAR_DATA) {
      LogDatas.clear();
      answer(rq, RESULT_OK, Value(Dict{}));
    } else if (cmd == CMD_LOAD_DATA_LOGFILE) cmd_load_logfile(rq);
    else if (cmd == CMD_LOAD_DATA_MANEUVER) cmd_load_maneuver(rq);
    else if (cmd == CMD_LOAD_DATA_TRACK) cmd_load_track(rq);
    else if (cmd == CMD_LOAD_DATA_LAPS) cmd_load_laps(rq);
    else if (cmd == CMD_LIST_DATA_STRUCTURE) cmd_list_structure(rq);
    else if (cmd == CMD_LIST_LOGDATAS) cmd_list_logdatas(rq);
    else if (cmd == CMD_RQST_DATA_PLOT) cmd_data_plot(rq);
    else if (cmd == CMD_RQST_VALUES) cmd_values(rq);
    else if (cmd == CMD_RQST_LAP_DELTA) cmd_lap_delta(rq);
  } catch (const std::exception& e) {
    // Reported to the requester rather than leaving it waiting for its time-out.
    log(fmt::format("input data error in {}: {}", cmd, e.what()));
    // Ill-typed parameters thrown as BadParam from any cmd_ method end up here.
    answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, e.what()}}));
  }
}

// Returns nothing when the log cannot be opened or holds no data. Ill-typed parameters throw to
// onTopicCMDIn instead.
std::optional<store::LogFileData> ThreadModule_LogdataMulti::load_log(const Request& rq, std::string* datestring,
                                                                      std::int64_t* lognum, Dict* params) {
  *datestring = req_text(rq.data, KEY_DATESTRING);
  const auto num = opt_count(rq.data, KEY_LOGNUM);
  // The log number is required.
  if (!num) throw BadParam(KEY_LOGNUM);
  *lognum = *num;
  const std::string root = opt_text(rq.data, KEY_PATH_LOGFILES).value_or(std::string{});
  const bool processed = opt_bool(rq.data, KEY_USE_PROCESSED, true);
  const bool with_event = opt_bool(rq.data, KEY_LOAD_EVENT, false);
  const bool with_can = opt_bool(rq.data, KEY_LOAD_CAN, false);
  std::optional<logfiles::LogFile> lf;
  try {
    // Construction throws for a date string that names no folder; that is logged and answered as a
    // load failure.
    lf.emplace(*datestring, *lognum, std::nullopt, root);
  } catch (const std::exception& e) {  // a date string that is no folder name
    log(fmt::format("{}: {}", rq.cmd, e.what()));
    return std::nullopt;
  }
  // A copy of its own: the log's cached data set must not move when this one is shifted.
  auto ld = lf->getLogData(processed, with_event, true);
  if (!ld) return std::nullopt;
  // CAN data is merged only when it was asked for, loaded and non-empty.
  if (with_can && lf->load_data_can() && lf->data_can() && !lf->data_can()->empty()) ld->addData(*lf->data_can());
  // Hands the processing metadata to the caller; cmd_load_maneuver uses it as the default
  // manoeuvre description.
  if (params) *params = lf->get_ProcessParam().get_meta();
  return ld;
}

void ThreadModule_LogdataMulti::cmd_load_logfile(const Request& rq) {
  std::string datestring;
  std::int64_t lognum = 0;
  auto ld = load_log(rq, &datestring, &lognum, nullptr);
  if (!ld) return answer(rq, RESULT_ERROR, Value(Dict{}));
  // Default name: log 3 of a date gives "DATESTRING #3".
  ld->setName(opt_text(rq.data, KEY_NAME).value_or(fmt::format("{} #{}", datestring, lognum)));

  double shift = opt_number(rq.data, KEY_T_SHIFT).value_or(0.0);
  const std::string sync_type = opt_text(rq.data, KEY_SYNC_TYPE).value_or(std::string{});
  data::Type_Data& d = *ld->getData();
  // Shifts the set to start at zero; for example, a start of 12.5 gives a shift of −12.5. This
  // replaces any given t_shift.
  if (sync_type == SYNC_TYPE_BY_DATA_START) {
    const auto range = data::Data_getTimeStartEnd(d);
    shift = range.first ? -*range.first : 0.0;
  } else if (sync_type == SYNC_TYPE_BY_TIMESTAMP) {
    const Value* to = param(rq.data, KEY_SYNC_TO_DATA);
    const store::LogFileData* ref = nullptr;
    if (to && to->is_string()) {
      for (const auto& h : LogDatas)
        if (h.getName() == to->as_string()) {
          ref = &h;
          break;
        }
    } else if (to && to->is_int() && to->as_int() >= 0 && static_cast<std::size_t>(to->as_int()) < LogDatas.size()) {
      ref = &LogDatas[static_cast<std::size_t>(to->as_int())];
    }
    const std::string group = opt_text(rq.data, KEY_GROUP_SYNC).value_or("GPS_Time");
    const std::string trace = opt_text(rq.data, KEY_TRACE_SYNC).value_or("DaySeconds");
    // Both sets need the sync trace and "Time" in the sync group. Otherwise the missing trace is
    // only logged and the set loads unsynced.
    if (ref && (!ref->hasTrace(group, trace) || !ld->hasTrace(group, trace) || !ref->hasTrace(group, "Time") ||
                !ld->hasTrace(group, "Time"))) {
      log(fmt::format("missing Trace {}::{}", group, trace));
    } else if (ref) {
      data::SyncByTimestamp p;
      p.PARAM_GROUP_SYNC = group;
      p.PARAM_TRACE_SYNC = trace;
      // Shifts the new data set itself; the later shift adds the given t_shift.
      data::Datas_SyncTime_byTimestamp(*ref->getData(), d, p);
    }
  }
  if (shift != 0.0) data::Data_TimeShift(d, shift);
  log(fmt::format("loaded {}", ld->getName()));
  // The new set's index is the previous size of LogDatas.
  LogDatas.push_back(std::move(*ld));
  answer(rq, RESULT_OK, Value(Dict{}));
}

void ThreadModule_LogdataMulti::cmd_load_maneuver(const Request& rq) {
  std::string datestring;
  std::int64_t lognum = 0;
  Dict meta;
  auto ld = load_log(rq, &datestring, &lognum, &meta);
  if (!ld) return answer(rq, RESULT_ERROR, Value(Dict{}));
  const Value* given = param(rq.data, KEY_MANEUVER);
  // A given manoeuvre must be a map; without one, the log's metadata is used.
  if (given && !given->is_dict()) throw BadParam(KEY_MANEUVER);
  const std::vector<data::Type_Data> segments =
      tracks::Maneuver_splitData(*ld->getData(), given ? given->as_dict() : meta);
  if (segments.empty()) return answer(rq, RESULT_ERROR, Value(Dict{}));
  // Names restart at "Lap#0" on every load, so names can repeat across loads.
  for (std::size_t k = 0; k < segments.size(); ++k) LogDatas.emplace_back(segments[k], fmt::format("Lap#{}", k));
  answer(rq, RESULT_OK, Value(Dict{}));
}

void ThreadModule_LogdataMulti::cmd_load_track(const Request& rq) {
  const Value* tp = param(rq.data, KEY_TRACK_PATH);
  // A text path is answered as an error; the load continues only with a map.
  if (!tp || (!tp->is_string() && !tp->is_dict())) return;  // neither a text nor a map: no answer
  if (tp->is_string()) return answer(rq, RESULT_ERROR, Value(Dict{}));
  std::string datestring;
  std::int64_t lognum = 0;
  auto ld = load_log(rq, &datestring, &lognum, nullptr);
  if (!ld) return answer(rq, RESULT_ERROR, Value(Dict{}));
  const tracks::qTrack track(tp->as_dict());
  const auto gate_a = track.getGateA();
  std::vector<data::Type_Data> laps = tracks::track_extract_laps(track, *ld->getData());
  // Without gate A, nothing is appended even when laps were found.
  if (laps.empty() || !gate_a) return answer(rq, RESULT_ERROR, Value(Dict{}));
  for (std::size_t k = 0; k < laps.size(); ++k) {
    tracks::Lap_Nav_toGateFrame(laps[k], geo::LatLon{gate_a->lat, gate_a->lon});
    // Example: lap 2 of log 7 gives "Lap#2 (DATESTRING#07)".
    LogDatas.emplace_back(std::move(laps[k]), fmt::format("Lap#{} ({}#{:02})", k, datestring, lognum));
  }
  answer(rq, RESULT_OK, Value(Dict{}));
}

void ThreadModule_LogdataMulti::cmd_load_laps(const Request& rq) {
  // Laps given by their windows on the log's "Time" (as "log_laps" of the logfiles manager
  // finds them), so the laps compared are exactly the laps listed for the log.
  const Value* given = param(rq.data, KEY_LAPS);
  // Between 1 and 500 windows.
  if (!given || !given->is_list() || given->as_list().empty() || given->as_list().size() > kMaxLaps)
    throw BadParam(KEY_LAPS);
  struct Window {
    std::int64_t lap;
    double t0, t1;
  };
  std::vector<Window> windows;
  for (const Value& l : given->as_list()) {
    const auto lap = opt_count(l, KEY_LAP);
    const auto t0 = opt_number(l, KEY_T_START);
    const auto t1 = opt_number(l, KEY_T_END);
    // Each window needs lap, t_start and t_end with t_end > t_start; a NaN also fails this
    // comparison.
    if (!lap || !t0 || !t1 || !(*t1 > *t0)) throw BadParam(KEY_LAPS);
    windows.push_back({*lap, *t0, *t1});
  }
  std::string datestring;
  std::int64_t lognum = 0;
  auto ld = load_log(rq, &datestring, &lognum, nullptr);
  if (!ld) return answer(rq, RESULT_ERROR, Value(Dict{}));
  // Laps are collected first, so a window that holds no data answers an error and appends none of
  // the laps.
  std::vector<store::LogFileData> cut;
  for (const Window& w : windows) {
    auto lap = data::Data_Crop_FromTo(*ld->getData(), {w.t0, w.t1});
    if (!lap || !data::Data_getTimeStartEnd(*lap).first)
      return answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, fmt::format("lap {} holds no data", w.lap)}}));
    // Each lap's time counts from its start line.
    data::Data_TimeShift(*lap, -w.t0);
    cut.emplace_back(std::move(*lap), fmt::format("Lap#{} ({}#{:02})", w.lap, datestring, lognum));
  }
  for (auto& l : cut) LogDatas.push_back(std::move(l));
  answer(rq, RESULT_OK, Value(Dict{{KEY_COUNT, static_cast<std::int64_t>(cut.size())}}));
}

void ThreadModule_LogdataMulti::cmd_list_structure(const Request& rq) {
  // Every group any data set has, in order of first appearance, with the trace list of the
  // last data set that has it.
  Dict merged;
  for (const auto& ld : LogDatas)
    for (const auto& [group, traces] : ld.getDataStructure()) merged.set(group, traces);
  answer(rq, RESULT_OK, Value(std::move(merged)));
}

void ThreadModule_LogdataMulti::cmd_list_logdatas(const Request& rq) {
  List out;
  for (const auto& ld : LogDatas) {
    // Duration needs both ends; otherwise it is null.
    const auto [t0, t1] = data::Data_getTimeStartEnd(*ld.getData());
    const bool timed = t0 && t1;
    out.push_back(Value(Dict{{KEY_NAME, ld.getName()},
                             {KEY_T_START, t0 ? Value(*t0) : Value()},
                             {KEY_T_END, t1 ? Value(*t1) : Value()},
                             {KEY_DURATION, timed ? Value(*t1 - *t0) : Value()}}));
  }
  answer(rq, RESULT_OK, Value(std::move(out)));
}

// Gives one path per held set, at the same index. A set lacking Time, lat or lon in the position
// group keeps an empty path.
const std::vector<tracks::LapPath>& ThreadModule_LogdataMulti::lap_paths(const Value& data) {
  const tracks::PositionTraces pos{opt_text(data, KEY_GROUP_POS).value_or("GPS_Position"),
                                   opt_text(data, KEY_TRACE_LAT).value_or("Lat"),
                                   opt_text(data, KEY_TRACE_LON).value_or("Lon")};
  std::vector<tracks::LapPath>& paths = paths_;
  // Reuses earlier vectors: clear keeps their capacity for the next request.
  paths.resize(LogDatas.size());
  for (std::size_t i = 0; i < LogDatas.size(); ++i) {
    tracks::LapPath& lap = paths[i];
    lap.time.clear();
    lap.distance.clear();
    const auto* t = LogDatas[i].getTrace(pos.group, "Time");
    const auto* lat = LogDatas[i].getTrace(pos.group, pos.lat);
    const auto* lon = LogDatas[i].getTrace(pos.group, pos.lon);
    if (!t || !lat || !lon) continue;
    // Times are copied out before the scratch buffers are reused. Lat and lon use separate
    // buffers, so both spans stay valid for path_distance.
    const std::span<const double> times = t->doubles(scratch_time_);
    lap.time.assign(times.begin(), times.end());
    tracks::path_distance(lat->doubles(scratch_lat_), lon->doubles(scratch_lon_), lap.distance);
    // Position fixes come a fraction of their interval after the lap's start and before its
    // end: the lap's time span is extended at the speed of its first and last fix.
    const auto [t0, t1] = data::Data_getTimeStartEnd(*LogDatas[i].getData());
    // Extension needs both data ends and at least two fixes.
    if (t0 && t1 && lap.time.size() >= 2) tracks::extend_to_span(lap, *t0, *t1);
  }
  return paths;
}

void ThreadModule_LogdataMulti::cmd_data_plot(const Request& rq) {
  store::PlotRequest base;
  base.group = req_text(rq.data, KEY_GROUP);
  base.y_traces = req_names(rq.data, KEY_TRACE_Y, base.y_is_list);
  base.y_group = opt_text(rq.data, KEY_GROUP_Y).value_or(std::string{});
  base.dt = opt_number(rq.data, KEY_SAMPLE_DT);
  // A given sample step must be positive.
  if (base.dt && *base.dt <= 0) throw BadParam(KEY_SAMPLE_DT);
  if (auto c = opt_count(rq.data, KEY_SAMPLE_COUNT)) base.sample_count = static_cast<std::size_t>(*c);
  if (auto c = opt_count(rq.data, KEY_SAMPLE_COUNT_LIMIT)) base.sample_count_limit = static_cast<std::size_t>(*c);
  const std::int64_t mode = opt_count(rq.data, KEY_SAMPLE_MODE).value_or(store::SAMPLE_MODE_NEAREST);
  // Modes above SAMPLE_MODE_MINMAXAVG are refused.
  if (mode > store::SAMPLE_MODE_MINMAXAVG) throw BadParam(KEY_SAMPLE_MODE);
  base.sample_mode = static_cast<int>(mode);
  base.x_trace = opt_text(rq.data, KEY_TRACE_X).value_or(std::string(data::DEFAULT_TIME_TRACE));
  // The time trace defaults to the x trace.
  base.time_trace = opt_text(rq.data, KEY_TRACE_TIME).value_or(*base.x_trace);

  // Distance axis: x is the distance driven since the lap start, scaled to the reference lap;
  // "d_start"/"d_end" window every lap on that distance.
  const std::string x_axis = opt_text(rq.data, KEY_X_AXIS).value_or("time");
  if (x_axis != "time" && x_axis != "distance") throw BadParam(KEY_X_AXIS);
  const bool by_distance = x_axis == "distance";
  const std::vector<tracks::LapPath>& paths = paths_;
  tracks::LapDelta& scales = delta_;
  if (by_distance) {
    // Data is fetched against Time and its x values mapped to distance afterwards.
    base.x_trace = base.time_trace = std::string(data::DEFAULT_TIME_TRACE);
    lap_paths(rq.data);
    tracks::LapDeltaRequest lr;
    if (auto r = opt_count(rq.data, KEY_REFERENCE)) lr.reference = static_cast<std::size_t>(*r);
    // The largest step makes lap_delta's grid as coarse as possible; only the per-lap scales and
    // the reference length are used here.
    lr.step = std::numeric_limits<double>::max();
    tracks::lap_delta(paths, lr, scales);
  }
  const std::optional<double> d_start = by_distance ? opt_number(rq.data, KEY_D_START) : std::nullopt;
  const std::optional<double> d_end = by_distance ? opt_number(rq.data, KEY_D_END) : std::nullopt;

  List series;
  for (std::size_t i = 0; i < LogDatas.size(); ++i) {
    store::PlotRequest p = base;
    p.t_start = time_of(rq.data, KEY_T_START, i);
    p.t_end = time_of(rq.data, KEY_T_END, i);
    store::PlotData64 pd;
    // Only laps with a finite scale get a series; in distance mode every other set gets empty
    // arrays.
    const bool has_distance = by_distance && i < scales.scale.size() && std::isfinite(scales.scale[i]);
    if (!by_distance || has_distance) {
      if (has_distance && (d_start || d_end)) {
        // Example: d_end is absent and the reference length is 1200, so the window is 0..1200.
        const std::vector<double> window{d_start.value_or(0.0), d_end.value_or(scales.length)};
        const auto t = tracks::time_at_distance(paths[i], window, scales.scale[i]);
        const double t0 = paths[i].time.front();
        p.t_start = t0 + t[0];
        // An end distance with no finite time falls back to the path's last time.
        p.t_end = std::isfinite(t[1]) ? t0 + t[1] : paths[i].time.back();
      }
      pd = LogDatas[i].getPlotData64(p);
      // Each sampled time becomes that lap's scaled distance.
      if (has_distance)
        for (auto& x : pd.x) x = tracks::distance_at_time(paths[i], x, scales.scale[i]);
    }
    // A single series sends only its first array, or an empty one.
    const auto arr = [](const std::vector<std::vector<double>>& s, bool list) {
      if (!list) return f64_array(s.empty() ? std::vector<double>{} : s.front());
      List l;
      for (const auto& v : s) l.push_back(f64_array(v));
      return Value(std::move(l));
    };
    series.push_back(
        Value(Dict{{KEY_VALUES_X, arr(pd.x, pd.x.size() > 1)}, {KEY_VALUES_Y, arr(pd.y, base.y_is_list)}}));
  }
  answer(rq, RESULT_OK,
         Value(Dict{{KEY_GROUP, base.group},
                    {KEY_GROUP_Y, base.y_group.empty() ? base.group : base.y_group},
                    {KEY_TRACE_X, by_distance ? Value("distance") : Value(*base.x_trace)},
                    {KEY_TRACE_Y, *param(rq.data, KEY_TRACE_Y)},
                    {KEY_DATA, Value(std::move(series))}}));
}

void ThreadModule_LogdataMulti::cmd_values(const Request& rq) {
  const std::string group = req_text(rq.data, KEY_GROUP);
  const std::string trace = req_text(rq.data, KEY_TRACE);
  const std::string trace_x = opt_text(rq.data, KEY_TRACE_X).value_or(std::string(data::DEFAULT_TIME_TRACE));
  const Value* vx = param(rq.data, KEY_VALUES_X);
  if (!vx || !vx->is_list()) throw BadParam(KEY_VALUES_X);
  const List& lists = vx->as_list();
  // One x list is needed per held set, in LogDatas order.
  if (lists.size() != LogDatas.size())
    return answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR, "values x has incorrect length"}}));
  const Value* sub_id = param(rq.data, KEY_RQST_SUB_ID);
  List out;
  for (std::size_t i = 0; i < LogDatas.size(); ++i) {
    // Each list is wrapped in a dict so req_times can check it like a parameter.
    const std::vector<double> times = req_times(Value(Dict{{KEY_VALUES_X, lists[i]}}), KEY_VALUES_X);
    List ys;
    const store::LogFileData& ld = LogDatas[i];
    // A set lacking either trace answers nulls.
    if (ld.hasTrace(group, trace) && ld.hasTrace(group, trace_x)) {
      const Value v = ld.getValues_byTimestamps(times, group, trace, trace_x, store::SAMPLE_MODE_INTERPOLATE);
      if (v.is_list())
        for (const Value& e : v.as_list()) ys.push_back(e.is_number() ? number_or_null(e.as_double()) : Value());
    }
    // A result of the wrong length is replaced by nulls, so every y list matches its x list.
    if (ys.size() != times.size()) ys.assign(times.size(), Value());
    out.push_back(Value(Dict{{KEY_VALUES_X, lists[i]}, {KEY_VALUES_Y, Value(std::move(ys))}}));
  }
  answer(rq, RESULT_OK,
         Value(Dict{{KEY_RQST_SUB_ID, sub_id ? *sub_id : Value()},
                    {KEY_GROUP, group},
                    {KEY_TRACE_X, trace_x},
                    {KEY_TRACE_Y, trace},
                    {KEY_DATA, Value(std::move(out))}}));
}

void ThreadModule_LogdataMulti::cmd_lap_delta(const Request& rq) {
  tracks::LapDeltaRequest lr;
  if (auto r = opt_count(rq.data, KEY_REFERENCE)) lr.reference = static_cast<std::size_t>(*r);
  lr.step = opt_number(rq.data, KEY_STEP).value_or(1.0);
  // The step must be at least 0.01; a NaN also fails.
  if (!(lr.step >= 0.01)) throw BadParam(KEY_STEP);
  lr.d_start = opt_number(rq.data, KEY_D_START);
  lr.d_end = opt_number(rq.data, KEY_D_END);
  const std::vector<tracks::LapPath>& paths = lap_paths(rq.data);
  tracks::LapDelta& res = delta_;
  tracks::lap_delta(paths, lr, res);
  // An empty distance grid means no set had positions.
  if (res.distance.empty()) return answer(rq, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, "no lap with positions"}}));
  List laps;
  for (std::size_t i = 0; i < LogDatas.size(); ++i)
    laps.push_back(Value(Dict{{KEY_NAME, LogDatas[i].getName()},
                              {KEY_LAP_TIME, paths[i].duration() > 0 ? Value(paths[i].duration()) : Value()},
                              {KEY_PATH_LENGTH, paths[i].length() > 0 ? Value(paths[i].length()) : Value()},
                              {KEY_VALUES_Y, f64_array(res.delta[i])}}));
  answer(rq, RESULT_OK,
         Value(Dict{{KEY_REFERENCE, static_cast<std::int64_t>(res.reference)},
                    {KEY_PATH_LENGTH, res.length},
                    {KEY_DISTANCE, f64_array(res.distance)},
                    {KEY_REF_TIME, f64_array(res.ref_time)},
                    {KEY_DATA, Value(std::move(laps))}}));
}

}  // namespace mv
