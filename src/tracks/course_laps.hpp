// The laps of a course (gate A, optional gate B, optional traps) in a processed data set,
// with the split times at the traps, and their JSON form shared by the tool and the
// browser commands: [{"lap", "t_start", "t_end", "time", "sectors"?}].
#pragma once

#include <optional>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"
#include "geo/geodesy.hpp"
#include "tracks/lap_finder.hpp"

namespace mv::tracks {

struct Course {
  geo::LatLon a;
  std::optional<geo::LatLon> b;    // A-to-B course; without it a closed loop through A
  std::vector<geo::LatLon> traps;  // intermediate gates, in driving order
};

struct Lap {
  double t_start = 0.0;
  double t_end = 0.0;
  std::vector<double> sectors;  // split durations at the traps; empty when not all were passed
};

// (latitude, longitude) of a gate given as a mapping with "latitude" and "longitude" or as a
// [lat, lon] list; nullopt unless both are valid numbers within range.
std::optional<geo::LatLon> gate_latlon(const Value& gate);

// Splits each lap at the first crossing of each trap inside it, in trap order.
std::vector<double> lap_sectors(const TimeSegment& lap, const std::vector<std::vector<double>>& trap_crossings);

// Segments of the A-to-B course, or the laps of the closed course (outliers rejected), with
// their sectors.
std::vector<Lap> find_course_laps(data::Type_Data& Data, const Course& course, const PositionTraces& pos = {});

// Times in seconds rounded to the millisecond.
List laps_to_list(const std::vector<Lap>& laps);

}  // namespace mv::tracks
