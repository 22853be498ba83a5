// Offline gate crossings and laps of a processed data set: the crossings of a point from the
// distance of every position to it, the laps of a closed course (refined to 1 ms), and the
// segments of an A-to-B course.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/type_data.hpp"
#include "geo/geodesy.hpp"

namespace mv::tracks {

using TimeSegment = std::pair<double, double>;  // (t_start, t_end) on the "Time" axis
using TimeSegments = std::vector<TimeSegment>;

inline constexpr double DEFAULT_CROSSING_THRESHOLD = 25.0;  // metres
inline constexpr double DEFAULT_MIN_LAP_DURATION = 10.0;    // seconds

// Where the positions of a data set are.
struct PositionTraces {
  std::string group = "GPS_Position";
  std::string lat = "Lat";
  std::string lon = "Lon";
};

// Indexes of the strict local minima below the threshold, after dropping every sample equal
// to the one before it (a plateau counts once); first and last samples never count.
std::vector<std::size_t> location_crossing_indexes(std::span<const double> dist, double threshold);

// Times of the crossings of a point whose distance trace the group holds.
std::vector<double> FindLocationCrossings(data::Type_Data& Data, std::string_view GROUP,
                                          double threshold = DEFAULT_CROSSING_THRESHOLD,
                                          std::string_view TRACE_DIST = "RelDistance");

// Crossing times of point A (sorted), each refined on a 1 ms grid of the samples around it.
// Adds DIST_TRACE (distance to A) to the position group.
std::vector<double> find_refined_crossings(data::Type_Data& Data, geo::LatLon A, const PositionTraces& pos,
                                           std::string_view DIST_TRACE, double threshold = DEFAULT_CROSSING_THRESHOLD);

// Laps of a closed course through A: consecutive crossings at least min_duration apart.
TimeSegments FindLaps(data::Type_Data& Data, geo::LatLon A, const PositionTraces& pos = {},
                      double min_duration = DEFAULT_MIN_LAP_DURATION);

// Laps of FindLaps without those shorter than half or longer than twice the low median.
TimeSegments reject_outlier_laps(const TimeSegments& laps);
TimeSegments getSegments_RoundCourse(data::Type_Data& Data, geo::LatLon gate, const PositionTraces& pos = {});

// Segments of an A-to-B course: each A crossing directly followed by a B crossing.
TimeSegments pair_course_crossings(const std::vector<double>& a_times, const std::vector<double>& b_times);
TimeSegments getSegments_CourseAB(data::Type_Data& Data, geo::LatLon A, geo::LatLon B, const PositionTraces& pos = {},
                                  double threshold = DEFAULT_CROSSING_THRESHOLD);

}  // namespace mv::tracks
