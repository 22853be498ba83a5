/*
 * Turns a course into laps. The segments come from the A-to-B finder or from the round-course
 * finder, each trap's crossing times are found separately, and lap_sectors cuts every segment at
 * the traps in order. laps_to_list numbers the laps from 1 and rounds all their times to the
 * millisecond for the JSON list. gate_latlon reads a gate position given either as a mapping or as
 * a list.
 */
#include "tracks/course_laps.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "geo/help_math.hpp"
#include "geo/vec3.hpp"

namespace mv::tracks {

namespace {

// Rounds half away from zero to three decimals; for example 12.34567 s becomes 12.346.
double ms_round(double t) { return std::round(t * 1000.0) / 1000.0; }

bool valid_latlon(double lat, double lon) {
  return geo::isValidNum(lat) && geo::isValidNum(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

}  // namespace

std::optional<geo::LatLon> gate_latlon(const Value& gate) {
  double lat = geo::NaN, lon = geo::NaN;
  // A value that is neither a mapping nor a two-element list leaves lat and lon as NaN, so
  // valid_latlon rejects it.
  if (gate.is_dict()) {
    const Value* la = gate.get("latitude");
    const Value* lo = gate.get("longitude");
    if (!la || !lo || !la->is_number() || !lo->is_number()) return std::nullopt;
    lat = la->as_double();
    lon = lo->as_double();
  } else if (gate.is_list() && gate.as_list().size() == 2) {
    const List& l = gate.as_list();
    if (!l[0].is_number() || !l[1].is_number()) return std::nullopt;
    lat = l[0].as_double();
    lon = l[1].as_double();
  }
  if (!valid_latlon(lat, lon)) return std::nullopt;
  return geo::LatLon{lat, lon};
}

std::vector<double> lap_sectors(const TimeSegment& lap, const std::vector<std::vector<double>>& trap_crossings) {
  if (trap_crossings.empty()) return {};
  // bounds starts at the lap start. Each trap takes its first crossing in list order that lies
  // strictly after the previous bound and strictly before the lap end. For a lap from 100 to 160
  // with trap crossings {90, 120} and {140}, the bounds are 100, 120, 140, 160 and the sectors are
  // 20, 20, 20. A single trap without such a crossing empties the whole result.
  std::vector<double> bounds{lap.first};
  for (const auto& times : trap_crossings) {
    const double after = bounds.back();
    auto it = std::find_if(times.begin(), times.end(), [&](double t) { return t > after && t < lap.second; });
    if (it == times.end()) return {};
    bounds.push_back(*it);
  }
  bounds.push_back(lap.second);
  std::vector<double> out;
  for (std::size_t k = 1; k < bounds.size(); ++k) out.push_back(bounds[k] - bounds[k - 1]);
  return out;
}

std::vector<Lap> find_course_laps(data::Type_Data& Data, const Course& course, const PositionTraces& pos) {
  const TimeSegments segments =
      course.b ? getSegments_CourseAB(Data, course.a, *course.b, pos) : getSegments_RoundCourse(Data, course.a, pos);
  std::vector<std::vector<double>> trap_crossings;
  for (std::size_t k = 0; k < course.traps.size(); ++k)
    trap_crossings.push_back(
        find_refined_crossings(Data, course.traps[k], pos, fmt::format("RelDistanceTrap{}", k + 1)));
  std::vector<Lap> laps;
  for (const auto& seg : segments) laps.push_back(Lap{seg.first, seg.second, lap_sectors(seg, trap_crossings)});
  return laps;
}

List laps_to_list(const std::vector<Lap>& laps) {
  List out;
  for (std::size_t k = 0; k < laps.size(); ++k) {
    const Lap& l = laps[k];
    // Lap numbers start at 1. "time" is the rounded difference of the raw ends, not the difference
    // of the two rounded values.
    Dict row{{"lap", static_cast<std::int64_t>(k + 1)},
             {"t_start", ms_round(l.t_start)},
             {"t_end", ms_round(l.t_end)},
             {"time", ms_round(l.t_end - l.t_start)}};
    // The "sectors" key is left out entirely when a lap has no split times.
    if (!l.sectors.empty()) {
      List s;
      for (double d : l.sectors) s.emplace_back(ms_round(d));
      row.set("sectors", Value(std::move(s)));
    }
    out.emplace_back(std::move(row));
  }
  return out;
}

}  // namespace mv::tracks
