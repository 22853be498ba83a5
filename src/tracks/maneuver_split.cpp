/*
 * Turns process parameters or a track into time segments of a data set, and cuts the data set into
 * one piece per segment. Maneuver_findSegments picks the search from "maneuver_type": crossings of
 * one or two gates, trigger samples, or a fixed time span. Maneuver_splitData works on a copy and
 * may first crop it to a given time span. It then crops out each segment, adds a progress trace
 * and removes the time offset. track_extract_laps builds the same parameters from a track's gates,
 * so it takes the same path as a parameter-driven split.
 */
#include "tracks/maneuver_split.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/crop_split.hpp"
#include "data/group_select.hpp"
#include "data/time_shift.hpp"
#include "data/trace_access.hpp"
#include "tracks/course_laps.hpp"
#include "tracks/gate_cross.hpp"

namespace mv::tracks {

namespace {

std::optional<double> param_number(const Dict& p, std::string_view key) {
  const Value* v = p.find(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->as_double();
}

std::optional<geo::LatLon> param_gate(const Dict& p, std::string_view key) {
  const Value* v = p.find(key);
  // A missing key yields no gate; otherwise gate_latlon decides whether the value is a usable
  // position.
  return v ? gate_latlon(*v) : std::nullopt;
}

List latlon_pair(const qGeoGate& g) { return List{g.lat, g.lon}; }

}  // namespace

TimeSegments FindLaps_byTrigger(data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                std::string_view TIME) {
  const data::Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains(TRACE) || !g->contains(TIME)) return {};
  // Only the samples present in both traces are read.
  const std::size_t n = std::min(g->find(TRACE)->size(), g->find(TIME)->size());
  const std::vector<double> trig = data::trace_vector(*g->find(TRACE), n);
  const std::vector<double> time = data::trace_vector(*g->find(TIME), n);
  std::vector<double> hits;
  for (std::size_t i = 0; i < n; ++i)
    if (trig[i] == 1.0) {
      console_line(fmt::format("Trigger at {}", time[i]));
      hits.push_back(time[i]);
    }
  TimeSegments out;
  // Example: hits at 3, 40 and 81 give the segments (3, 40) and (40, 81); fewer than two hits give
  // none.
  for (std::size_t k = 1; k < hits.size(); ++k) out.emplace_back(hits[k - 1], hits[k]);
  return out;
}

TimeSegments getSegments_RoundCourse_Trigger(data::Type_Data& Data) {
  return FindLaps_byTrigger(Data, "Sonic_Distance");
}

TimeSegments Maneuver_findSegments(data::Type_Data& Data, const Dict& params) {
  const Value* type_v = params.find("maneuver_type");
  if (!type_v || !type_v->is_string()) {
    console_line("Maneuver Type not set");
    return {};
  }
  const std::string& type = type_v->as_string();
  const auto a = param_gate(params, "maneuver_gate_a");
  const auto b = param_gate(params, "maneuver_gate_b");
  // These four types share one search, segments between crossings of gate A and gate B, and each
  // needs both gates.
  if (type == "straight" || type == "lanechange" || type == "corner_90deg" || type == "slalom") {
    console_line("Maneuver GPS Cross");
    if (!a || !b) return {};
    return getSegments_GPSCrossAB(Data, *a, *b);
  }
  if (type == "roundcourse") {
    console_line("Maneuver RoundCourse");
    if (!a) return {};
    TimeSegments s = getSegments_RoundCourse(Data, *a);
    console_line(fmt::format("Found {} Segments", s.size()));
    return s;
  }
  if (type == "roundcourse_trigger") return getSegments_RoundCourse_Trigger(Data);
  if (type == "course") {
    console_line("Maneuver Course");
    if (!a || !b) return {};
    return getSegments_CourseAB(Data, *a, *b);
  }
  if (type == "time_segment") {
    console_line("Maneuver Time Segment");
    const auto t0 = param_number(params, "maneuver_t_start");
    const auto t1 = param_number(params, "maneuver_t_end");
    if (!t0 || !t1) return {};
    return {{*t0 + 10.0, *t1}};
  }
  return {};
}

std::vector<data::Type_Data> Maneuver_splitData(const data::Type_Data& Data, const Dict& params) {
  if (!params.contains("maneuver_type")) {
    console_line("Maneuver Type not set");
    return {};
  }
  // The caller's data set stays untouched; every crop and added trace applies to this copy.
  data::Type_Data work = Data;
  const auto t0 = param_number(params, "maneuver_t_start");
  const auto t1 = param_number(params, "maneuver_t_end");
  // The time span narrows the data only when both ends are numbers; if that crop fails, the whole
  // split returns no data.
  if (t0 && t1) {
    auto cropped = data::Data_Crop_FromTo(work, {*t0, *t1});
    if (!cropped) return {};
    work = std::move(*cropped);
  }
  std::vector<data::Type_Data> out;
  for (const auto& seg : Maneuver_findSegments(work, params)) {
    auto cut = data::Data_Crop_FromTo(work, seg);
    // A segment whose crop fails or comes out empty is skipped, and the loop goes on with the next
    // one.
    if (!cut || cut->empty()) continue;
    if (cut->contains("GPS_Speed")) data::Data_AddProgressTrace(*cut, "GPS_Speed");
    data::Data_RemoveOffset_TimeTrace(*cut);
    out.push_back(std::move(*cut));
  }
  return out;
}

TimeSegments track_find_laps(const qTrack& track, data::Type_Data& Data) {
  const auto a = track.getGateA();
  if (!a) return {};
  // A track with gate B is an A-to-B course, otherwise a closed course through A; without gate A
  // there is nothing to find.
  if (const auto b = track.getGateB()) return getSegments_CourseAB(Data, a->latlon(), b->latlon());
  return getSegments_RoundCourse(Data, a->latlon());
}

std::vector<data::Type_Data> track_extract_laps(const qTrack& track, const data::Type_Data& Data) {
  const auto a = track.getGateA();
  if (!a) return {};
  // Same choice of course type as track_find_laps, written as parameters so that
  // Maneuver_splitData cuts the laps.
  Dict params{{"maneuver_type", "roundcourse"}, {"maneuver_gate_a", latlon_pair(*a)}};
  if (const auto b = track.getGateB()) {
    params.set("maneuver_type", "course");
    params.set("maneuver_gate_b", latlon_pair(*b));
  }
  return Maneuver_splitData(Data, params);
}

}  // namespace mv::tracks
