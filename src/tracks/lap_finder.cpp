/*
 * Finds when a track passes near a gate point and turns those times into laps or A-to-B segments.
 * find_refined_crossings writes a distance-to-point trace into the position group and takes its
 * local minima below the threshold through location_crossing_indexes. It then refines each minimum
 * with refine_crossing, which resamples the samples around it to 1 ms in a scratch data set.
 * FindLaps pairs consecutive refined crossings into laps, and reject_outlier_laps filters those
 * laps by the median duration. pair_course_crossings merges the crossings of two gates into
 * A-then-B segments.
 */
#include "tracks/lap_finder.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "core/performance_timer.hpp"
#include "core/syslog.hpp"
#include "data/resample.hpp"
#include "data/trace_access.hpp"
#include "processing/gps_geo_ops.hpp"

namespace mv::tracks {

using data::Type_Data;
using data::Type_Group;

namespace {

// At this step a 10 s window becomes about 10,000 samples, which is why the window length is
// capped below.
constexpr double kRefineStep = 0.001;  // seconds
constexpr std::string_view kRefineGroup = "tmp2";
constexpr double kMaxRefineSpan = 10.0;  // seconds

std::vector<double> numbers(const Type_Group& g, std::string_view group, std::string_view trace, std::string_view op) {
  const data::Type_Trace& t = data::trace_or_throw(g, group, trace, op);
  return data::trace_vector(t, t.size());
}

// The crossing time of A within the samples lo..hi of the position group, found on a 1 ms
// grid; nullopt when the finer grid shows no crossing.
std::optional<double> refine_crossing(const Type_Group& g, const PositionTraces& pos, std::size_t lo, std::size_t hi,
                                      geo::LatLon A, double threshold) {
  // A window that is no span, or one across a long GPS gap (millions of 1 ms samples), keeps
  // the coarse time.
  const data::Type_Trace& time = *g.find(data::DEFAULT_TIME_TRACE);
  const double span = time.number(hi) - time.number(lo);
  // The negated test also rejects a NaN span, since every comparison with NaN is false.
  if (!(span > 0.0 && span <= kMaxRefineSpan)) return std::nullopt;
  Type_Group window;
  for (std::string_view name :
       {std::string_view(data::DEFAULT_TIME_TRACE), std::string_view(pos.lat), std::string_view(pos.lon)})
    window.set(name, g.find(name)->slice(lo, hi + 1));
  // A scratch data set keeps the caller's data set free of the temporary group.
  Type_Data scratch;
  scratch.set(kRefineGroup, std::move(window));
  try {
    // A resample that fails or throws returns nullopt, and the caller then keeps the coarse sample
    // time.
    if (!data::Group_Resample(scratch, kRefineGroup, kRefineStep)) return std::nullopt;
  } catch (const data::DataError&) {
    return std::nullopt;
  }
  // Distances in the plane at A: the arccosine of the spherical distance is too coarse below a
  // metre (its rounding moves the minimum by tens of milliseconds).
  const Type_Group& fine = *scratch.find(kRefineGroup);
  const std::vector<double> lat = numbers(fine, kRefineGroup, pos.lat, "FindLaps");
  const std::vector<double> lon = numbers(fine, kRefineGroup, pos.lon, "FindLaps");
  std::vector<double> dist(std::min(lat.size(), lon.size()));
  for (std::size_t i = 0; i < dist.size(); ++i) {
    const geo::PlaneXY p = geo::project_latlon_2_plane({lat[i], lon[i]}, A);
    dist[i] = std::hypot(p.x, p.y);
  }
  // Same minimum search as the coarse pass, here on the fine distances; if the window holds more
  // than one minimum, the first is taken.
  const auto idx = location_crossing_indexes(dist, threshold);
  if (idx.empty()) return std::nullopt;
  return fine.find(data::DEFAULT_TIME_TRACE)->number(idx.front());
}

}  // namespace

// Example: dist 5, 3, 3, 4, 2, 6 with a larger threshold keeps indexes 0, 1, 3, 4, 5 (index 2
// repeats index 1), so the values are 5, 3, 4, 2, 6 and the result is 1 and 4. A plateau reports
// its first index.
std::vector<std::size_t> location_crossing_indexes(std::span<const double> dist, double threshold) {
  // Samples left after dropping repeats, by their index in dist.
  std::vector<std::size_t> kept;
  kept.reserve(dist.size());
  for (std::size_t i = 0; i < dist.size(); ++i)
    if (i == 0 || dist[i] != dist[i - 1]) kept.push_back(i);
  std::vector<std::size_t> out;
  // k runs over the interior kept samples only; fewer than three kept samples give an empty
  // result.
  for (std::size_t k = 1; k + 1 < kept.size(); ++k) {
    const double d = dist[kept[k]];
    if (d < dist[kept[k - 1]] && d < dist[kept[k + 1]] && d < threshold) out.push_back(kept[k]);
  }
  return out;
}

std::vector<double> FindLocationCrossings(Type_Data& Data, std::string_view GROUP, double threshold,
                                          std::string_view TRACE_DIST) {
  const Type_Group& g = data::group_or_throw(Data, GROUP, "FindLocationCrossings");
  const std::vector<double> dist = numbers(g, GROUP, TRACE_DIST, "FindLocationCrossings");
  const std::vector<double> time = numbers(g, GROUP, data::DEFAULT_TIME_TRACE, "FindLocationCrossings");
  std::vector<double> out;
  for (std::size_t i : location_crossing_indexes(dist, threshold))
    if (i < time.size()) out.push_back(time[i]);
  return out;
}

std::vector<double> find_refined_crossings(Type_Data& Data, geo::LatLon A, const PositionTraces& pos,
                                           std::string_view DIST_TRACE, double threshold) {
  // The distance trace is written into Data here, before the group is looked up and read below.
  processing::Trace_Create_Dist_to_Point(Data, pos.group, pos.lat, pos.lon, {A.lat, A.lon}, DIST_TRACE, true);
  const Type_Group& g = *Data.find(pos.group);
  const std::vector<double> dist = numbers(g, pos.group, DIST_TRACE, "FindLaps");
  const std::vector<double> time = numbers(g, pos.group, data::DEFAULT_TIME_TRACE, "FindLaps");
  std::vector<double> out;
  for (std::size_t i : location_crossing_indexes(dist, threshold)) {
    if (i >= time.size()) continue;
    // i is never 0, because the first sample never counts, so lo = i - 1 stays in range; hi is
    // clamped to the last sample.
    const std::size_t lo = i - 1, hi = std::min(i + 1, time.size() - 1);
    out.push_back(refine_crossing(g, pos, lo, hi, A, threshold).value_or(time[i]));
  }
  // Sorted so that callers pairing consecutive times get them in ascending order.
  std::sort(out.begin(), out.end());
  return out;
}

TimeSegments FindLaps(Type_Data& Data, geo::LatLon A, const PositionTraces& pos, double min_duration) {
  PerformanceTimer timer;
  const std::vector<double> crossings = find_refined_crossings(Data, A, pos, "RelDistance");
  timer.step("FindLaps crossings");
  TimeSegments laps;
  // Example: crossings 0, 5 and 70 with min_duration 10 give only (5, 70); a pair that is too
  // short is dropped, not merged with its neighbour.
  for (std::size_t k = 1; k < crossings.size(); ++k)
    if (crossings[k] - crossings[k - 1] >= min_duration) laps.emplace_back(crossings[k - 1], crossings[k]);
  timer.step("FindLaps laps");
  timer.print();
  return laps;
}

TimeSegments reject_outlier_laps(const TimeSegments& laps) {
  if (laps.empty()) return {};
  std::vector<double> durations;
  for (const auto& [a, b] : laps) durations.push_back(b - a);
  std::sort(durations.begin(), durations.end());
  // Example: durations 60, 62 and 100 give the median 62, so laps under 31 s or over 124 s are
  // rejected.
  const double median = durations[(durations.size() - 1) / 2];  // the low median
  TimeSegments out;
  for (const auto& lap : laps) {
    const double d = lap.second - lap.first;
    if (d < 0.5 * median) console_line(fmt::format("lap rejected {} s - too short", d));
    else if (d > 2.0 * median) console_line(fmt::format("lap rejected {} s - too long", d));
    else out.push_back(lap);
  }
  return out;
}

TimeSegments getSegments_RoundCourse(Type_Data& Data, geo::LatLon gate, const PositionTraces& pos) {
  return reject_outlier_laps(FindLaps(Data, gate, pos));
}

TimeSegments pair_course_crossings(const std::vector<double>& a_times, const std::vector<double>& b_times) {
  std::vector<std::pair<double, bool>> merged;  // (time, is A)
  merged.reserve(a_times.size() + b_times.size());
  for (double t : a_times) merged.emplace_back(t, true);
  for (double t : b_times) merged.emplace_back(t, false);
  // stable_sort keeps an A before a B at equal times, because the A times were inserted first, so
  // an A and a B at the same instant still form a segment.
  std::stable_sort(merged.begin(), merged.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  TimeSegments out;
  // Only an A directly followed by a B counts: A 10, A 50, B 80 gives (50, 80), and a B with no A
  // before it starts nothing.
  for (std::size_t k = 1; k < merged.size(); ++k)
    if (merged[k - 1].second && !merged[k].second) out.emplace_back(merged[k - 1].first, merged[k].first);
  return out;
}

TimeSegments getSegments_CourseAB(Type_Data& Data, geo::LatLon A, geo::LatLon B, const PositionTraces& pos,
                                  double threshold) {
  const std::vector<double> a = find_refined_crossings(Data, A, pos, "RelDistanceA", threshold);
  const std::vector<double> b = find_refined_crossings(Data, B, pos, "RelDistanceB", threshold);
  return pair_course_crossings(a, b);
}

}  // namespace mv::tracks
